// The second line's maze site, its sign-in, the community paper site and the book files:
//   /zub/zada2010/version_check.asp?ver=   the maze site's sign-in form ("mainpart", "txturemail",
//                                          "txturpw", "cmdlogin")
//   /zub/zada2010/start.asp?txturemail=&txturindex=   the member's start page: "mainpart", the
//                                          grid size reached ("mygrade") and the total ("myscore");
//                                          an unknown member goes to version_check.asp
//   /zub/zada2010/user_list.asp?mygrade=&myscore=     the table of the best members
//   /zub/zada2010/note_add.asp             (POST) a member's note, kept
//   /zub/zada2010/data_save.asp            (POST) one solved level: the fields kept in their order,
//                                          the member's grid and total moved on; answers a "body"
//                                          with the page's buttons
//   /test/user/login.asp                   (POST txtemail, txtpw) the maze sign-in: "<URLOGIN>"
//                                          with INFO 1 and the member's tags ("name_" and "ID_"
//                                          prefixes), else INFO 0
//   /paper/<where>                         a community paper; the request's body and browser
//                                          identity are kept; its links are of every kind
//   /book/<name>.jpg                       a book's library file, as the manifest lists it
#include "service/MazePages.h"

#include "service/ClientContext.h"
#include "service/Pages.h"

#include <QDir>
#include <QHash>
#include <QMutex>

namespace service {

namespace {

QMutex g_mutex;
QHash<const Server*, QList<QList<QPair<QString, QString>>>> g_saves;
QHash<const Server*, QList<PaperRequest>> g_papers;
QHash<const Server*, QStringList> g_notes;
// The grid size and total of each member, by e-mail.
QHash<const Server*, QHash<QString, QPair<int, double>>> g_progress;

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
    const std::optional<MemberRecord> m = email.isEmpty() ? std::nullopt : context.store().memberByEmail(email);
    if (!m || QString::number(m->index) != call.query(QStringLiteral("txturindex")).trimmed()) {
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

void dataSave(Call& call)
{
    const QList<QPair<QString, QString>> fields = decodeFields(call.body(), true);
    QHash<QString, QString> byName;
    for (const auto& f : fields)
        byName.insert(f.first, f.second);
    {
        QMutexLocker lock(&g_mutex);
        g_saves[&call.server()] << fields;
        const QString email = byName.value(QStringLiteral("uremail")).toLower();
        if (!email.isEmpty())
            g_progress[&call.server()][email] = {byName.value(QStringLiteral("c_grid_count")).toInt(),
                                                 byName.value(QStringLiteral("allscore")).toDouble()};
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
        g_papers[&call.server()] << PaperRequest{where, QString::fromLatin1(call.body()), call.header(QStringLiteral("User-Agent")),
                                                 call.method()};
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
            g_notes[&call.server()] << call.form(QStringLiteral("txtnote"));
        }
        call.answer(QStringLiteral("OK."));
    });
    server.addPage(QStringLiteral("/zub/zada2010/data_save.asp"), [](Call& call) { dataSave(call); });
    server.addPage(QStringLiteral("/test/user/login.asp"), [context](Call& call) { mazeLogin(call, *context); });
    server.addPrefix(QStringLiteral("/paper/"), [](Call& call) { paper(call); });
    addServedFilesPrefix(server, QStringLiteral("/book/"));
}

} // namespace service
