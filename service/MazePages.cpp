// The second line's maze site, its sign-in, the community paper site and the book files:
//   /zub/zada2010/version_check.asp?ver=   the maze site's sign-in form ("mainpart", "txturemail",
//                                          "txturpw", "cmdlogin")
//   /zub/zada2010/start.asp?txturemail=&txturindex=   the member's start page: "mainpart", the
//                                          grid size reached ("mygrade") and the total ("myscore");
//                                          only for the member signed in on the session (the
//                                          service's login or the maze sign-in below): anyone
//                                          else goes to version_check.asp
//   /zub/zada2010/user_list.asp?mygrade=&myscore=     the table of the best members
//   /zub/zada2010/note_add.asp             (POST) a member's note, kept
//   /zub/zada2010/data_save.asp            (POST) one solved level of the session's member: the
//                                          fields kept in their order, the member's grid and total
//                                          moved on; answers a "body" with the page's buttons. A
//                                          save without a signed-in member, for another member, or
//                                          of a grid off the level table is refused (403)
//   /test/user/login.asp                   (POST txtemail, txtpw) the maze sign-in: "<URLOGIN>"
//                                          with INFO 1 and the member's tags ("name_" and "ID_"
//                                          prefixes), the session signed in for the maze; else
//                                          INFO 0
// What the pages keep (saves, papers, notes) is bounded: the newest entries, each within a size.
//   /paper/<where>                         a community paper; the request's body and browser
//                                          identity are kept; its links are of every kind
//   /book/<name>.jpg                       a book's library file, as the manifest lists it
#include "service/MazePages.h"

#include "service/ClientContext.h"
#include "service/Pages.h"

#include <QDir>
#include <QHash>
#include <QMutex>

#include <cmath>

namespace service {

namespace {

QMutex g_mutex;
QHash<const Server*, QList<QList<QPair<QString, QString>>>> g_saves;
QHash<const Server*, QList<PaperRequest>> g_papers;
QHash<const Server*, QStringList> g_notes;
// The grid size and total of each member, by e-mail.
QHash<const Server*, QHash<QString, QPair<int, double>>> g_progress;

// The newest entries kept of each kind, and the largest body a save or paper may bring.
constexpr qsizetype kKeptEntries = 500;
constexpr qsizetype kKeptBodyBytes = 256 * 1024;

template <typename T>
void keepBounded(QList<T>& list, T entry)
{
    list << std::move(entry);
    while (list.size() > kKeptEntries)
        list.removeFirst();
}

// The grids of the maze's levels: 15 to 80 by five, 82 to 100 by two, then one by one up to the
// largest the maze window builds.
constexpr int kLargestMazeGrid = 200;
bool isLevelGrid(int grid)
{
    if (grid >= 15 && grid <= 80)
        return grid % 5 == 0;
    if (grid > 80 && grid <= 100)
        return grid % 2 == 0;
    return grid > 100 && grid <= kLargestMazeGrid;
}

// The member the maze's pages act for: the one signed in on the session, by the service's login
// or by the maze's own sign-in.
std::optional<MemberRecord> mazeMember(Call& call, ClientContext& context)
{
    bool ok = false;
    const qint64 index = context.sessionValue(call, QStringLiteral("mazeMember")).toLongLong(&ok);
    return ok ? context.store().memberByIndex(index) : context.member(call);
}

void refuse(Call& call)
{
    call.setStatus(403);
    call.answer(QStringLiteral("<body><dl><dd class='info'>请先登录后再继续迷宫挑战赛。</dd></dl></body>"));
}

QString mazePage(const QString& inner)
{
    return QStringLiteral("<html><head><title>迷宫挑战赛</title></head><body><div id='mainpart'>") + inner +
           QStringLiteral("</div></body></html>");
}

QString signInForm()
{
    return QStringLiteral("<dl><dd class='title'>请登录后开始迷宫挑战赛</dd>"
                          "<dd>电子邮件：<input type='text' id='txturemail' /></dd>"
                          "<dd>密码：<input type='password' id='txturpw' /></dd>"
                          "<dd><input type='button' class='cmdsend' value='登录' id='cmdlogin' /></dd></dl>");
}

void startPage(Call& call, ClientContext& context)
{
    const QString email = call.query(QStringLiteral("txturemail")).trimmed().toLower();
    const std::optional<MemberRecord> m = mazeMember(call, context);
    if (!m || m->email.toLower() != email || QString::number(m->index) != call.query(QStringLiteral("txturindex")).trimmed()) {
        ClientContext::redirect(call, QStringLiteral("/zub/zada2010/version_check.asp?ver=") + call.query(QStringLiteral("ver")));
        return;
    }
    QPair<int, double> progress{0, 0};
    {
        QMutexLocker lock(&g_mutex);
        progress = g_progress[&call.server()].value(email, progress);
    }
    call.answer(mazePage(QStringLiteral("<dl><dd class='info'>") + ClientContext::escape(m->name) +
                         QStringLiteral("，欢迎回到迷宫挑战赛！</dd><dd>已到达：<span id='mygrade'>") + QString::number(progress.first) +
                         QStringLiteral("</span>　总分：<span id='myscore'>") + QString::number(progress.second) +
                         QStringLiteral("</span></dd><dd><input type='button' class='cmdsend' value='进入测试' id='cmdexample' />"
                                        "<input type='button' class='cmdsend' value='排行榜' id='cmduserlist' /></dd></dl>")));
}

void dataSave(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = mazeMember(call, context);
    if (!m || call.body().size() > kKeptBodyBytes) {
        refuse(call);
        return;
    }
    const QList<QPair<QString, QString>> fields = decodeFields(call.body(), true);
    QHash<QString, QString> byName;
    for (const auto& f : fields)
        byName.insert(f.first, f.second);
    // The save is the session member's own, of a level of the table, with a plain total.
    const QString email = byName.value(QStringLiteral("uremail")).trimmed().toLower();
    const QString index = byName.value(QStringLiteral("urindex")).trimmed();
    bool gridOk = false, totalOk = false;
    const int grid = byName.value(QStringLiteral("c_grid_count")).toInt(&gridOk);
    const double total = byName.value(QStringLiteral("allscore")).toDouble(&totalOk);
    if ((!email.isEmpty() && email != m->email.toLower()) || (!index.isEmpty() && index != QString::number(m->index)) || !gridOk ||
        !isLevelGrid(grid) || !totalOk || !std::isfinite(total) || total < 0) {
        refuse(call);
        return;
    }
    {
        QMutexLocker lock(&g_mutex);
        keepBounded(g_saves[&call.server()], fields);
        g_progress[&call.server()][m->email.toLower()] = {grid, total};
    }
    call.answer(QStringLiteral("<body><dl><dd class='info'>第") + ClientContext::escape(byName.value(QStringLiteral("c_grid_count"))) +
                QStringLiteral("格迷宫完成，得分 ") + ClientContext::escape(byName.value(QStringLiteral("pscore"))) +
                QStringLiteral("</dd></dl><dd><input type='button' class='cmdsend' value='下一关' id='cmdnext' />"
                               "<input type='button' class='cmdsend' value='排行榜' id='cmduserlist' />"
                               "<input type='button' class='cmdsend' value='退出测试' id='cmdexit' /></dd></body>"));
}

void mazeLogin(Call& call, ClientContext& context)
{
    const QString email = call.form(QStringLiteral("txtemail")).trimmed().toLower();
    const std::optional<MemberRecord> m = context.store().memberByEmail(email);
    if (email.isEmpty() || !m || !context.store().checkPassword(m->index, call.form(QStringLiteral("txtpw")))) {
        call.answer(QStringLiteral("<URLOGIN><INFO>0</INFO></URLOGIN>"));
        return;
    }
    // The session is signed in for the maze (under a new id, as for any login).
    call.renewSession();
    call.setSessionValue(QStringLiteral("mazeMember"), QString::number(m->index));
    // The sample members carry no sex or birth date: the stand-in gives each a fixed one.
    call.answer(QStringLiteral("<URLOGIN><INFO>1</INFO><EMAIL>") + m->email + QStringLiteral("</EMAIL><SEX>") +
                QString::number(m->index % 2 ? 1 : 2) + QStringLiteral("</SEX><YEAR>1988-06-15</YEAR><NAME>name_") + m->name +
                QStringLiteral("</NAME><ID>ID_") + QString::number(m->index) + QStringLiteral("</ID><MSGSHOW>欢迎您，") + m->name +
                QStringLiteral("！</MSGSHOW></URLOGIN>"));
}

void paper(Call& call)
{
    const QString where = call.path().mid(int(qstrlen("/paper/")));
    {
        QMutexLocker lock(&g_mutex);
        keepBounded(g_papers[&call.server()], PaperRequest{where, QString::fromLatin1(call.body().left(kKeptBodyBytes)),
                                                           call.header(QStringLiteral("User-Agent")), call.method()});
    }
    const QString base = QStringLiteral("http://") + call.host();
    call.answer(QStringLiteral("<html><head><title>互助文档</title></head><body><h3 id='papertitle'>互助文档 ") + ClientContext::escape(where) +
                QStringLiteral("</h3><p>这是社区成员写下的一篇互助文档。</p><ul>"
                               "<li><a id='lzub' href='") + base + QStringLiteral("/zub/zada2010/start.asp'>迷宫</a></li>"
                "<li><a id='linfo' href='") + base + QStringLiteral("/paper/info.asp'>说明</a></li>"
                "<li><a id='lanchor' href='") + base + QStringLiteral("/paper/next.asp#top'>顶部</a></li>"
                "<li><a id='lhtm' href='") + base + QStringLiteral("/paper/other.htm'>静态页</a></li>"
                "<li><a id='lnext' href='") + base + QStringLiteral("/paper/next.asp'>下一篇</a></li></ul></body></html>"));
}

} // namespace

QList<QList<QPair<QString, QString>>> mazeSaves(const Server& server)
{
    QMutexLocker lock(&g_mutex);
    return g_saves.value(&server);
}

QList<PaperRequest> paperRequests(const Server& server)
{
    QMutexLocker lock(&g_mutex);
    return g_papers.value(&server);
}

QStringList mazeNotes(const Server& server)
{
    QMutexLocker lock(&g_mutex);
    return g_notes.value(&server);
}

void registerMazePages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    {
        QMutexLocker lock(&g_mutex);
        g_saves.remove(&server);
        g_papers.remove(&server);
        g_notes.remove(&server);
        g_progress.remove(&server);
    }
    server.addPage(QStringLiteral("/zub/zada2010/version_check.asp"), [](Call& call) { call.answer(mazePage(signInForm())); });
    server.addPage(QStringLiteral("/zub/zada2010/start.asp"), [context](Call& call) { startPage(call, *context); });
    server.addPage(QStringLiteral("/zub/zada2010/user_list.asp"), [](Call& call) {
        call.answer(mazePage(QStringLiteral("<dl><dd class='title'>迷宫挑战赛排行榜</dd><dd>您的成绩：第") +
                             ClientContext::escape(call.query(QStringLiteral("mygrade"))) + QStringLiteral("关，") +
                             ClientContext::escape(call.query(QStringLiteral("myscore"))) +
                             QStringLiteral("分</dd><dd><input type='button' class='cmdsend' value='退出测试' id='cmdexit' /></dd></dl>")));
    });
    server.addPage(QStringLiteral("/zub/zada2010/note_add.asp"), [](Call& call) {
        {
            QMutexLocker lock(&g_mutex);
            keepBounded(g_notes[&call.server()], call.form(QStringLiteral("txtnote")).left(kKeptBodyBytes));
        }
        call.answer(QStringLiteral("OK."));
    });
    server.addPage(QStringLiteral("/zub/zada2010/data_save.asp"), [context](Call& call) { dataSave(call, *context); });
    server.addPage(QStringLiteral("/test/user/login.asp"), [context](Call& call) { mazeLogin(call, *context); });
    server.addPrefix(QStringLiteral("/paper/"), [](Call& call) { paper(call); });
    addServedFilesPrefix(server, QStringLiteral("/book/"));
}

} // namespace service
