// The main client's core requests (on the main host unless said otherwise):
//   /qem/pri/qem_login2005.asp?code=&a=&v=    member login: filler, scrambled member text, "#",
//                                             catalogue stamp and the 8-digit list number
//   /qem/adv/user_login.asp?code=&a=&v=       the agent edition's login (service code in <AG>)
//   /qem/pri/jpg/qem_listtest2006.jpg         catalogue: bare zlib stream of stamp + pieces
//   /qem/pri/jpg/qem_listtest2006agent.jpg    the agent edition's catalogue
//   /qem/pri/qem_donelist2005.asp?id=&v=      done list "<D><T>id@yy-mm-dd@paid@used@print@note@</T></D>..."
//   /qem/pri/qem_readytoquery.asp?code=       result query: paid flag and note flag ("10")
//   /qem/pri/item/2006/<id>.jpg               item file: bare zlib stream
//   /qem/dll/dl/qem<index>_res.jpg            picture pack: wrapped download file
//   /group/private/xw/error_record.asp?...    error records of the assistant host (logged)
//   /group/private/xw/byebye.asp?id=          assistant leave (empty answer)
//   /qem/pri/qem_exit.asp                     program end: ends the session's login
//   /i/...                                    pictures of the pages
#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "service/ClientContext.h"
#include "service/Pages.h"
#include "service/MazePages.h"
#include "service/ReportPages.h"
#include "service/SecondLineTestPages.h"
#include "service/SecondLineRunPages.h"
#include "service/SecondLineMemberPages.h"
#include "service/ResultRecord.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace service {

namespace {

constexpr int kLoginLockTries = 5;
constexpr qint64 kLoginLockSeconds = 15 * 60;

// The characters the client skips before the member text: as many as the stamp has, none of
// them a blank or "#".
QString filler(qsizetype length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return text;
}

// The list number of a login: year and month, then a counter of the month's logins.
QString listNumber(ClientContext& context, const QDateTime& now)
{
    const QString month = now.toString(QStringLiteral("yyMM"));
    const qint64 n = context.store().nextCounter(QStringLiteral("nt") + month) % 10000;
    return month + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

QString memberText(const MemberRecord& m)
{
    QString text = QStringLiteral("%1#%2#%3#%4#").arg(m.index).arg(m.balance).arg(m.wallet, m.period);
    if (!m.assistantNumber.isEmpty())
        text += m.assistantNumber + QLatin1Char('#') + m.assistantText + QLatin1Char('#');
    else
        text += QLatin1Char('#');
    text += QStringLiteral("%1$%2").arg(m.assistantSub).arg(m.assignedTests);
    return text;
}

void login(Call& call, ClientContext& context, bool agentForm)
{
    const QString record = ClientContext::code(call);
    const QString name = tagValue(record, QStringLiteral("NM")).trimmed().toLower();
    const QString password = tagValue(record, QStringLiteral("PW"));
    const QString stamp = context.data().stamp();
    Store& store = context.store();
    // The clock is read once: reading the local time takes a lock every worker shares.
    const QDateTime now = ClientContext::now();
    const qint64 nowSecs = now.toSecsSinceEpoch();

    // Refusals are numbers: 0 wrong name or password, 2 too many failed tries, 3 an account of
    // another edition or a wrong service code.
    QString refusal;
    std::optional<MemberRecord> member;
    const int failures = name.isEmpty() ? 0 : store.loginFailures(name, nowSecs - kLoginLockSeconds);
    if (name.isEmpty()) {
        refusal = QStringLiteral("0");
    } else if (failures >= kLoginLockTries) {
        refusal = QStringLiteral("2");
    } else {
        member = store.memberByName(name);
        if (!member || !store.checkPassword(member->index, password)) {
            store.recordLoginFailure(name, nowSecs);
            refusal = QStringLiteral("0");
        } else if (agentForm != (member->edition == QLatin1String("agent")) ||
                   (agentForm && tagValue(record, QStringLiteral("AG")).trimmed() != member->agentCode)) {
            store.recordLoginFailure(name, nowSecs);
            refusal = QStringLiteral("3");
        }
    }
    if (!refusal.isEmpty()) {
        call.answer(filler(stamp.size()) + common::CyptSimple(refusal) + QLatin1Char('#') + stamp + QStringLiteral("00000000"));
        return;
    }
    // Failures older than the window never count again: only recent ones need clearing, and a
    // login without any spares the database a write.
    if (failures > 0)
        store.clearLoginFailures(name);
    context.signIn(call, *member);
    const QString number = listNumber(context, now);
    call.setSessionValue(QStringLiteral("nt"), number);
    call.answer(filler(stamp.size()) + common::CyptSimple(memberText(*member)) + QLatin1Char('#') + stamp + number);
}

void catalogue(Call& call, ClientContext& context, bool agentForm)
{
    call.answerBytes(context.catalogueFile(agentForm), QStringLiteral("image/jpeg"));
}

void doneList(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> member = context.member(call);
    // Only the member's own list: another index gets the answer of an empty list.
    if (!member || call.query(QStringLiteral("id")).trimmed() != QString::number(member->index)) {
        call.answer(QString());
        return;
    }
    QString text;
    for (const DoneRow& row : context.store().doneRows(member->index))
        text += QStringLiteral("<D><T>%1@%2@%3@%4@%5@%6@</T></D>")
                    .arg(row.testId)
                    .arg(row.date)
                    .arg(row.paid)
                    .arg(row.used)
                    .arg(row.printFee)
                    .arg(row.noteWritten);
    call.answer(text);
}

void readyToQuery(Call& call, ClientContext& context)
{
    const QString record = ClientContext::code(call);
    const qsizetype dot = record.indexOf(QLatin1Char('.'));
    const std::optional<MemberRecord> member = context.member(call);
    bool ok = false;
    const int testId = record.mid(dot + 1).toInt(&ok);
    if (!member || dot < 0 || !ok || record.left(dot) != QString::number(member->index)) {
        call.answer(QString());
        return;
    }
    const std::optional<DoneRow> row = context.store().doneRow(member->index, testId);
    if (!row || row->used != 1) {
        call.answer(QString());
        return;
    }
    call.answer(QString(row->paid > 0 ? QLatin1Char('1') : QLatin1Char('0')) +
                (row->noteWritten ? QLatin1Char('1') : QLatin1Char('0')));
}

// The item file as the client gets it: the header names the test library the service serves.
void itemFile(Call& call, ClientContext& context)
{
    static const QRegularExpression name(QStringLiteral("^/qem/pri/item/2006/(\\d{1,9})\\.jpg$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(call.path());
    const QString text = m.hasMatch() ? context.data().itemFileText(m.captured(1).toInt()) : QString();
    if (text.isEmpty()) {
        call.notFound();
        return;
    }
    QString served = text;
    const std::optional<ManifestEntry> library = call.server().manifestEntry(QStringLiteral("qem2010.dll"));
    if (library) {
        std::optional<ItemFile> file = ItemFile::parse(text);
        if (file) {
            file->header[2] = library->answerVersion;
            file->header[3] = QString::number(library->wrappedBytes);
            served = file->compose();
        }
    }
    call.answerBytes(common::deflateZlib(served.toLatin1()), QStringLiteral("image/jpeg"));
}

void picturePack(Call& call, ClientContext& context, int index)
{
    const QByteArray pack = context.data().pack(index);
    if (pack.isEmpty()) {
        call.notFound();
        return;
    }
    call.answerBytes(common::wrapForDownload(pack), QStringLiteral("image/jpeg"));
}

void errorReport(Call& call, ClientContext& context, const QString& page)
{
    ErrorReportRow r;
    r.page = page;
    r.func = call.query(QStringLiteral("func"));
    r.number = call.query(QStringLiteral("errnum"));
    r.description = call.query(QStringLiteral("errdes"));
    r.details = call.query(QStringLiteral("details"));
    r.name = call.query(QStringLiteral("name"));
    r.version = call.query(QStringLiteral("ver"));
    r.at = ClientContext::nowText();
    context.store().addErrorReport(r);
    call.answer(QString());
}

void staticFile(Call& call, ClientContext& context)
{
    const QByteArray bytes = context.data().staticFile(call.path());
    if (bytes.isEmpty()) {
        call.notFound();
        return;
    }
    const QString lower = call.path().toLower();
    call.answerBytes(bytes, lower.endsWith(QLatin1String(".gif"))   ? QStringLiteral("image/gif")
                            : lower.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png")
                            : lower.endsWith(QLatin1String(".css")) ? QStringLiteral("text/css; charset=utf-8")
                                                                    : QStringLiteral("image/jpeg"));
}

} // namespace

void registerLoginPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    const auto page = [&](const char* path, std::function<void(Call&, ClientContext&)> handler) {
        server.addPage(QLatin1String(path), [context, handler](Call& call) { handler(call, *context); });
    };
    page("/qem/pri/qem_login2005.asp", [](Call& c, ClientContext& x) { login(c, x, false); });
    page("/qem/adv/user_login.asp", [](Call& c, ClientContext& x) { login(c, x, true); });
    page("/qem/pri/jpg/qem_listtest2006.jpg", [](Call& c, ClientContext& x) { catalogue(c, x, false); });
    page("/qem/pri/jpg/qem_listtest2006agent.jpg", [](Call& c, ClientContext& x) { catalogue(c, x, true); });
    page("/qem/pri/qem_donelist2005.asp", doneList);
    page("/qem/pri/qem_readytoquery.asp", readyToQuery);
    page("/group/private/xw/error_record.asp",
         [](Call& c, ClientContext& x) { errorReport(c, x, QStringLiteral("error_record.asp")); });
    page("/group/private/xw/byebye.asp", [](Call& c, ClientContext&) { c.answer(QString()); });
    page("/qem/pri/qem_exit.asp", [](Call& c, ClientContext& x) {
        x.signOut(c);
        c.answer(QString());
    });
    server.addPrefix(QStringLiteral("/qem/pri/item/2006/"), [context](Call& call) { itemFile(call, *context); });
    server.addPrefix(QStringLiteral("/i/"), [context](Call& call) { staticFile(call, *context); });
    // The chat pages' style sheets.
    server.addPrefix(QStringLiteral("/in/css/"), [context](Call& call) { staticFile(call, *context); });
    // The picture packs lie beside the components; each is a page of its own, so the
    // components' own downloads stay with the manifest.
    for (const SampleTest& t : context->data().tests())
        if (t.pack > 0)
            server.addPage(QStringLiteral("/qem/dll/dl/qem%1_res.jpg").arg(t.pack),
                           [context, index = t.pack](Call& call) { picturePack(call, *context, index); });
}

void registerClientPages(Server& server)
{
    auto context = std::make_shared<ClientContext>(server.options());
    if (!context->isReady())
        qWarning("qem-service: the member pages have no storage: %s", qPrintable(context->problem()));
    registerLoginPages(server, context);
    registerAccountPages(server, context);
    registerResultPages(server, context);
    registerAgentPages(server, context);
    registerPartnerPages(server, context);
    registerSisterPages(server, context);
    registerAssistantLoginPages(server, context);
    registerMazePages(server, context);
    registerSecondLineTestPages(server, context);
    registerAssistantWebPages(server, context);
    registerReportPages(server);
    registerSecondLineRunPages(server, context);
    registerSecondLineMemberPages(server, context);
}

} // namespace service
