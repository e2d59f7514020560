// A test's road on the service: introduction and pre-test questions, result and log uploads,
// the report with its print version, saved reports and the feedback pages.
//   /qem/pri/about/qem_<id>.asp, /qem/about/<id>.asp   introduction ("KorvaneOrlith")
//   /qem/pri/ask/pri_<id>.asp                           pre-test questions, posted to
//   /qem/pri/qem_ask_ok.asp                             which starts the item download
//   /qem/pri/qem_savetomdb.asp?l=n&code=piece           result pieces: "OK"; commit "?l=0": a number
//   /qem/adv/agent_savetomdb.asp?l=n&code=piece         the agent edition's result upload, the same
//   /qem/pri/log/savelog2007.asp?l=n&code=piece         answer-log pieces: "OK"; commit "?id=&l=0": "OK."
//   /qem/adv/agent_savemore.asp?l=n&code=piece          agent log pieces: "OK"; commit "?outindex=&l=0": the number
//   /qem/pri/log/savelog.asp?id=&code=text              progress log of a broken-off test: "OK."
//   /qem/pri/qem_web_exp.asp?id=[&p=1], /qem/query/<id>.asp   report ("KorvaneOrlith", "No."),
//                                                       print version ("Item Response")
//   /qem/pri/qem_pri_exp_save.asp?id=&nm=               save page (link "filesave.asp")
//   /qem/pri/qem_pri_exp_open.asp                       open page (link "fileopen.asp")
//   /qem/pri/filesave.asp?id=                           the member's report as a "*.qem" file
//   /qem/pri/fileopen.asp                               shows a posted "*.qem" file to its owner only
//   /qem/paper/gp.<id>.asp, /qem/pri/qem_noted.asp?nm=, /qem/pri/qem_addnote.asp?id=&note=
//                                                       feedback pages; the last marks the note written
#include "common/HtmlCleaner.h"
#include "common/Scrambler.h"
#include "service/ClientContext.h"
#include "service/ReportFile.h"
#include "service/ResultRecord.h"

#include <QRegularExpression>

#include <httplib.h>

namespace service {

namespace {

using Values = ClientContext::Values;

// The kinds under which the store keeps uploaded pieces. Together with the session id they keep a
// result, an answer log and an agent log apart, so a commit of one takes up just its own pieces.
const QString kResultPieces = QStringLiteral("result");
const QString kLogPieces = QStringLiteral("log");
const QString kAgentLogPieces = QStringLiteral("agentlog");

// The test id in a path such as "/qem/pri/about/qem_301.asp" after the given prefix.
int idAfter(const QString& path, const QString& prefix)
{
    // The prefix may stand anywhere in the path and in any letter case; what follows it must be
    // the number and ".asp" with nothing after. "/qem/pri/about/qem_301.asp" gives 301,
    // "qem_301x.asp" gives 0, the value for no usable id.
    const qsizetype at = path.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at < 0)
        return 0;
    // Nine digits at most, so that the number fits an int.
    static const QRegularExpression number(QStringLiteral("^(\\d{1,9})\\.asp$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(path.mid(at + prefix.size()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// ---------------------------------------------------------------------------------------------
// Uploads in pieces

void putPiece(Call& call, ClientContext& context, const QString& kind)
{
    // Pieces are filed under the session id, so a request without a session has nowhere to put
    // them. A missing or non-numeric "l" leaves ok false and is refused with the same answer as a
    // missing login.
    const QString session = call.existingSession();
    bool ok = false;
    const int number = call.query(QStringLiteral("l")).toInt(&ok);
    if (session.isEmpty() || !context.member(call) || !ok || number < 1) {
        call.answer(QStringLiteral("NOLOGIN"));
        return;
    }
    // The client numbers every attempt from 1 again.
    if (number == 1)
        context.store().clearPieces(session, kind);
    // Piece 1 has emptied the list before this point. Without that, a broken attempt of five
    // pieces followed by a new one of three would leave pieces 4 and 5 to be joined to the new
    // text.
    context.store().putPiece(session, kind, number, call.query(QStringLiteral("code")));
    call.answer(QStringLiteral("OK"));
}

// The pieces of a session joined, when they run from 1 without a gap; they are used up.
std::optional<QString> takePieces(Call& call, ClientContext& context, const QString& kind)
{
    const QString session = call.existingSession();
    if (session.isEmpty())
        return std::nullopt;
    // The pieces are read and then cleared before they are checked, so a refused commit uses them
    // up too and the client has to send them again from piece 1.
    const QMap<int, QString> pieces = context.store().pieces(session, kind);
    context.store().clearPieces(session, kind);
    // The map's keys are distinct and sorted, and putPiece admits no number below 1, so a first
    // key of 1 and a last key equal to the count rule out a gap. Keys 1, 2, 4 fail: the last is 4,
    // the count 3.
    if (pieces.isEmpty() || pieces.firstKey() != 1 || pieces.lastKey() != pieces.size())
        return std::nullopt;
    QString text;
    for (const QString& piece : pieces)
        text += piece;
    return text;
}

// Whether a record's list number is one a login gave: year and month, then the month's
// counter, 8 digits. A client writes it as a plain number, so one of a year before 2010 comes
// without its leading zero.
bool issuedListNumber(const QString& number)
{
    if (number.isEmpty() || number.size() > 8)
        return false;
    // Padding restores the lost zero before the month is cut out: "9120045" becomes "09120045"
    // with month 12 and passes, "9130045" gives month 13 and fails. Text that is no number
    // converts to 0 and fails as well.
    const int month = number.rightJustified(8, QLatin1Char('0')).mid(2, 2).toInt();
    return month >= 1 && month <= 12;
}

// Reads, checks and scores a record; the stored row, or nullopt when it is not acceptable.
std::optional<ResultRow> checkedResult(const QString& record, const MemberRecord& member, const SampleData& data,
                                       const SampleTest** testOut)
{
    // The record has to name the signed-in member itself. The index is compared as text, so it
    // must be written exactly as QString::number writes it, while the name may differ in outer
    // blanks and letter case.
    const std::optional<ResultRecord> r = ResultRecord::parse(record);
    if (!r || r->userIndex != QString::number(member.index) || r->userName.trimmed().toLower() != member.name ||
        !issuedListNumber(r->listNumber))
        return std::nullopt;
    const SampleTest* test = data.test(r->testId);
    if (!test)
        return std::nullopt;
    // The item keys serve twice: they help decide which answers are allowed here and they score
    // the answers below.
    const QList<int> keys = data.itemKeys(test->id);
    const std::optional<QList<int>> answers = splitAnswers(r->answers, test->itemCount, allowedAnswers(*test, keys));
    const std::optional<QList<qint64>> times = splitTimes(r->times, test->itemCount);
    // The record's theta value is checked just for tests scored by theta; for other tests an
    // unreadable one does not refuse the record.
    if (!answers || !times || (test->scoring == QLatin1String("theta") && !thetaOf(r->theta)))
        return std::nullopt;
    ResultRow row;
    row.member = member.index;
    row.testId = test->id;
    // 0 marks a result without an agent order. commitResult relies on this to tell whether the
    // record suits the page it was posted to.
    row.order = r->agent ? r->outIndex : 0;
    row.record = record;
    // The lists are written again from the parsed numbers, so the stored columns have one plain
    // comma-separated form that reportBody can split, while row.record keeps the text as it came.
    QStringList a, t;
    for (int v : *answers)
        a << QString::number(v);
    for (qint64 v : *times)
        t << QString::number(v);
    row.answers = a.join(QLatin1Char(','));
    row.times = t.join(QLatin1Char(','));
    row.theta = r->theta;
    row.score = scoreText(scoreResult(*test, keys, *answers, r->theta));
    row.received = ClientContext::nowText();
    // An agent record must also carry the service code of the member who uploads it. testOut is
    // set after this last check, so it stays untouched when nullopt is returned.
    if (r->agent && r->serviceCode.trimmed() != member.agentCode)
        return std::nullopt;
    *testOut = test;
    return row;
}

// Ends a result upload: joins the pieces, descrambles them, has checkedResult read and score the
// record, and stores the row. Every refusal answers "FAIL" without a reason, success answers the
// row's number.
void commitResult(Call& call, ClientContext& context, bool agentForm)
{
    const std::optional<MemberRecord> member = context.member(call);
    // Taken before the member and edition are looked at, so a commit refused for those reasons
    // also empties the session's result pieces.
    const std::optional<QString> scrambled = takePieces(call, context, kResultPieces);
    // The agent page serves members of the agent edition alone, and the other page everybody else.
    if (!member || !scrambled || (agentForm != (member->edition == QLatin1String("agent")))) {
        call.answer(QStringLiteral("FAIL"));
        return;
    }
    const QString record = common::DeCyptSimple(*scrambled);
    const SampleTest* test = nullptr;
    const std::optional<ResultRow> row = checkedResult(record, *member, context.data(), &test);
    // The record must fit the page as well: the agent form needs an order number above 0, the
    // plain form a row without one. An agent record with order 0 is therefore refused on the agent
    // page.
    if (!row || (row->order > 0) != agentForm) {
        call.answer(QStringLiteral("FAIL"));
        return;
    }
    // checkedResult set test together with the row, so it is not null here.
    const Store::StoreOutcome outcome =
        context.store().storeResult(*row, test->charged != 0, member->developer, ClientContext::today());
    // A duplicate is answered with a number just like a new row, so a client that repeats a commit
    // the store already knows still sees success.
    if (outcome.acceptance == Store::Acceptance::Stored || outcome.acceptance == Store::Acceptance::Duplicate)
        call.answer(QString::number(outcome.id));
    else
        call.answer(QStringLiteral("FAIL"));
}

// "l=0" commits, everything else is treated as a piece; a missing or malformed "l" thus ends in
// putPiece, which refuses it.
void upload(Call& call, ClientContext& context, bool agentForm)
{
    if (call.query(QStringLiteral("l")) == QLatin1String("0"))
        commitResult(call, context, agentForm);
    else
        putPiece(call, context, kResultPieces);
}

// Works like upload, but for the answer log: the joined text is stored as received, neither
// descrambled nor parsed.
void logUpload(Call& call, ClientContext& context)
{
    if (call.query(QStringLiteral("l")) != QLatin1String("0")) {
        putPiece(call, context, kLogPieces);
        return;
    }
    const std::optional<MemberRecord> member = context.member(call);
    // Clears the stored pieces even when the test id turns out to be unknown, so that commit
    // cannot simply be repeated with a corrected id.
    const std::optional<QString> log = takePieces(call, context, kLogPieces);
    const SampleTest* test = context.data().test(call.query(QStringLiteral("id")).toInt());
    if (!member || !log || !test) {
        call.answer(QStringLiteral("FAIL"));
        return;
    }
    context.store().addLog(member->index, test->id, QStringLiteral("answer"), *log, ClientContext::nowText());
    call.answer(QStringLiteral("OK."));
}

// The agent's counterpart of logUpload. The commit names an order instead of a test, and the test
// id is taken from the order row.
void agentLogUpload(Call& call, ClientContext& context)
{
    if (call.query(QStringLiteral("l")) != QLatin1String("0")) {
        putPiece(call, context, kAgentLogPieces);
        return;
    }
    const std::optional<MemberRecord> member = context.member(call);
    const std::optional<QString> log = takePieces(call, context, kAgentLogPieces);
    bool ok = false;
    const qint64 oi = call.query(QStringLiteral("outindex")).toLongLong(&ok);
    // The order is looked up only if "outindex" was a number; otherwise it stays empty and the
    // commit is refused.
    const std::optional<OrderRow> order = ok ? context.store().order(oi) : std::nullopt;
    // The order must belong to the signed-in agent, or one agent could attach a log to the order
    // of another.
    if (!member || !log || !order || order->agent != member->index) {
        call.answer(QStringLiteral("FAIL"));
        return;
    }
    context.store().addLog(member->index, order->testId, QStringLiteral("agent"), *log, ClientContext::nowText());
    call.answer(QString::number(oi));
}

// The log arrives whole in one request, so no pieces and no commit are involved. The text is
// stored unchecked and may be empty.
void progressLog(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> member = context.member(call);
    const SampleTest* test = context.data().test(call.query(QStringLiteral("id")).toInt());
    if (!member || !test) {
        call.answer(QStringLiteral("FAIL"));
        return;
    }
    context.store().addLog(member->index, test->id, QStringLiteral("progress"), call.query(QStringLiteral("code")),
                           ClientContext::nowText());
    call.answer(QStringLiteral("OK."));
}

// ---------------------------------------------------------------------------------------------
// Introduction

void aboutPage(Call& call, ClientContext& context, int id)
{
    // An id of 0 from idAfter takes the same way as an unknown test: if the data has no such test,
    // the visitor gets the page for a missing one.
    const SampleTest* t = context.data().test(id);
    if (!t) {
        context.answerPage(call, QStringLiteral("main/about_missing.htm"), QStringLiteral("KorvaneOrlith 心理测验"));
        return;
    }
    // Name and description are plain text and are escaped before they enter the page. The price
    // has its decimals fixed in the pattern: a price of 5 reads "5.00 元", and a test that is not
    // charged reads "免费".
    context.answerPage(call, QStringLiteral("main/about.htm"), t->name,
                       {{QStringLiteral("id"), QString::number(t->id)},
                        {QStringLiteral("test"), ClientContext::escape(t->name)},
                        {QStringLiteral("items"), QString::number(t->itemCount)},
                        {QStringLiteral("price"), t->charged ? QStringLiteral("%1.00 元").arg(t->priceYuan()) : QStringLiteral("免费")},
                        {QStringLiteral("description"), ClientContext::escape(t->description)}});
}

// Shows the questions page for the test in the path; its form data comes back to askDone, which
// reads the test id from a field instead of the path.
void askPage(Call& call, ClientContext& context)
{
    const int id = idAfter(call.path(), QStringLiteral("/qem/pri/ask/pri_"));
    const SampleTest* t = context.data().test(id);
    if (!t) {
        context.answerPage(call, QStringLiteral("main/about_missing.htm"), QStringLiteral("KorvaneOrlith 心理测验"));
        return;
    }
    context.answerPage(call, QStringLiteral("main/ask.htm"), t->name,
                       {{QStringLiteral("id"), QString::number(t->id)}, {QStringLiteral("test"), ClientContext::escape(t->name)}});
}

void askDone(Call& call, ClientContext& context)
{
    // The answers are kept in the session as one value per test, for test 301 under "ask301" as
    // gender, slash, age. Without a session or with an unknown id nothing is kept, yet the same
    // page is shown.
    const int id = ClientContext::field(call, QStringLiteral("id")).toInt();
    if (!call.existingSession().isEmpty() && context.data().test(id))
        call.setSessionValue(QStringLiteral("ask%1").arg(id),
                             ClientContext::field(call, QStringLiteral("gender")) + QLatin1Char('/') + ClientContext::field(call, QStringLiteral("age")));
    context.answerPage(call, QStringLiteral("main/ask_ok.htm"), QStringLiteral("KorvaneOrlith 测验准备"));
}

// ---------------------------------------------------------------------------------------------
// Report

struct Report {
    // Borrowed from the sample data, which must outlive the report; the result row beside it is a
    // copy.
    const SampleTest* test = nullptr;
    ResultRow result;
};

// Needs both a known test and a stored result of this member. With several results the store's
// latest one is used, so the page and a saved file show the newest state.
std::optional<Report> reportOf(ClientContext& context, const MemberRecord& member, int testId)
{
    const SampleTest* t = context.data().test(testId);
    if (!t)
        return std::nullopt;
    const std::optional<ResultRow> r = context.store().latestResult(member.index, testId);
    if (!r)
        return std::nullopt;
    return Report{t, *r};
}

// The report body: the same for the page, its print version and a saved file.
QString reportBody(ClientContext& context, const MemberRecord& member, const Report& report, bool print)
{
    // The scale rows are rebuilt from the score text that checkedResult stored, so a later change
    // of the scoring does not alter an old report's values. Theta scores are shown with two
    // decimals (0.456 as 0.46), others rounded to whole numbers.
    QString scales;
    for (const ScaleScore& s : parseScoreText(report.result.score)) {
        // Each score with what its scale measures and how to read it.
        scales += QStringLiteral("<tr><td>%1</td><td align=right>%2</td><td>%3</td></tr>\n")
                      .arg(ClientContext::escape(s.name),
                           QString::number(s.value, 'f', report.test->scoring == QLatin1String("theta") ? 2 : 0),
                           ClientContext::escape(scaleAbout(*report.test, s.name)));
    }
    // Stays empty unless the print version is asked for, so the marker in the template is then
    // replaced by nothing.
    QString responses;
    if (print) {
        const QStringList answers = report.result.answers.split(QLatin1Char(','));
        const QStringList times = report.result.times.split(QLatin1Char(','));
        // Answers decide the number of rows, counted from 1 for the reader. Should the list of
        // times be shorter, the cell is left blank instead of reading past its end.
        for (qsizetype i = 0; i < answers.size(); ++i)
            responses += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3</td></tr>\n")
                             .arg(i + 1)
                             .arg(answers[i], i < times.size() ? times[i] : QString());
    }
    // Texts are escaped before they are put in; the two row blocks are markup built above and go
    // in as they are. The report number is padded to six digits, so id 42 reads 000042.
    return context.data()
        .pageTemplate(print ? QStringLiteral("report/print_body.htm") : QStringLiteral("report/body.htm"))
        .replace(QStringLiteral("{{test}}"), ClientContext::escape(report.test->name))
        .replace(QStringLiteral("{{name}}"), ClientContext::escape(member.name))
        .replace(QStringLiteral("{{date}}"), ClientContext::escape(report.result.received))
        .replace(QStringLiteral("{{number}}"), QStringLiteral("%1").arg(report.result.id, 6, 10, QLatin1Char('0')))
        .replace(QStringLiteral("{{scales}}"), scales)
        .replace(QStringLiteral("{{responses}}"), responses);
}

// A visitor without a login, an unknown test and a test without a result all get the waiting page,
// so the answer does not tell these cases apart.
void reportPage(Call& call, ClientContext& context, int testId, bool print)
{
    const std::optional<MemberRecord> member = context.member(call);
    const std::optional<Report> report = member ? reportOf(context, *member, testId) : std::nullopt;
    if (!report) {
        context.answerPage(call, QStringLiteral("report/wait.htm"), QStringLiteral("KorvaneOrlith 测验结果报告"));
        return;
    }
    // Remembered for notePage, which falls back on this test when the request's name matches none.
    // It is set after the report is found, so a waiting page leaves the earlier value alone.
    call.setSessionValue(QStringLiteral("reportTest"), QString::number(testId));
    context.answerPage(call, QStringLiteral("report/page.htm"), report->test->name,
                       {{QStringLiteral("body"), reportBody(context, *member, *report, print)}});
}

// For an unknown test the page still appears, with id 0 and the name from the request, which is
// escaped because the client chose it.
void savePage(Call& call, ClientContext& context)
{
    const SampleTest* t = context.data().test(call.query(QStringLiteral("id")).toInt());
    context.answerPage(call, QStringLiteral("report/save.htm"), QStringLiteral("结果保存"),
                       {{QStringLiteral("id"), QString::number(t ? t->id : 0)},
                        {QStringLiteral("test"), ClientContext::escape(t ? t->name : call.query(QStringLiteral("nm")))}});
}

void saveFile(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> member = context.member(call);
    const std::optional<Report> report =
        member ? reportOf(context, *member, call.query(QStringLiteral("id")).toInt()) : std::nullopt;
    if (!report) {
        // The status marks the answer as a failure, so that the waiting page is not taken for a
        // report file.
        call.setStatus(404);
        context.answerPage(call, QStringLiteral("report/wait.htm"), QStringLiteral("结果保存"));
        return;
    }
    // The file name holds the test's number, not its name, so no character in it needs quoting in
    // the header.
    call.response().set_header("Content-Disposition",
                               QStringLiteral("attachment; filename=\"report%1.qem\"").arg(report->test->id).toStdString());
    // The owner text is login name and index joined, "ann7" for member ann with index 7. openFile
    // builds the same text for its comparison, so the two must change together, and files already
    // saved depend on it. The body is the one without the responses.
    call.answerBytes(ReportFile::encode(reportBody(context, *member, *report, false), member->name + QString::number(member->index)),
                     QStringLiteral("application/octet-stream"));
}

void openFile(Call& call, ClientContext& context)
{
    QByteArray bytes;
    // A browser form sends the file as a multipart field, whose name does not matter here: the
    // first file entry is taken. Multipart data without a file leaves bytes empty and leads to the
    // form again.
    if (call.request().is_multipart_form_data()) {
        if (!call.request().files.empty())
            bytes = QByteArray::fromStdString(call.request().files.begin()->second.content);
    } else {
        // Other requests carry the file as the plain body.
        bytes = call.body();
    }
    if (bytes.isEmpty()) {
        context.answerPage(call, QStringLiteral("report/open.htm"), QStringLiteral("导入"));
        return;
    }
    const std::optional<MemberRecord> member = context.member(call);
    // The result is empty when the bytes hold no complete line. Even decoded text proves nothing
    // yet; the owner comparison below decides.
    const std::optional<ReportFile> file = ReportFile::decode(bytes);
    // The service opens a saved report for the member who saved it, and for nobody else.
    if (!member || !file || !file->belongsTo(member->name + QString::number(member->index))) {
        // One page answers a missing login, an unreadable file and another member's file alike.
        context.answerPage(call, QStringLiteral("report/open_refused.htm"), QStringLiteral("导入"));
        return;
    }
    // The page comes from a file the member chose: it is cleaned, and the answer forbids
    // whatever cleaning might still miss (scripts, plug-ins, frames, forms, a new base).
    call.response().set_header("Content-Security-Policy",
                               "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; base-uri 'none'; "
                               "form-action 'none'; frame-ancestors 'none'; frame-src 'none'; object-src 'none'; "
                               "script-src 'none'");
    // The body is markup, so it is cleaned, not escaped, which would show the reader its tags. The
    // header above has to be set on this same response to cover the page.
    context.answerPage(call, QStringLiteral("report/page.htm"), QStringLiteral("导入"),
                       {{QStringLiteral("body"), common::cleanHtml(file->page)}});
}

// ---------------------------------------------------------------------------------------------
// Feedback

void paperPage(Call& call, ClientContext& context)
{
    // An unknown id still gives the page, just with empty name and description.
    const int id = idAfter(call.path(), QStringLiteral("/qem/paper/gp."));
    const SampleTest* t = context.data().test(id);
    context.answerPage(call, QStringLiteral("report/paper.htm"), QStringLiteral("相关资源"),
                       {{QStringLiteral("test"), ClientContext::escape(t ? t->name : QString())},
                        {QStringLiteral("description"), ClientContext::escape(t ? t->description : QString())}});
}

void notePage(Call& call, ClientContext& context)
{
    // The test is sought by its exact name. The loop runs on after a hit, so of several tests with
    // one name the last is taken.
    const QString name = call.query(QStringLiteral("nm"));
    const SampleTest* t = nullptr;
    for (const SampleTest& candidate : context.data().tests())
        if (candidate.name == name)
            t = &candidate;
    // Without a match the report last shown in this session decides. If there is none either, the
    // value converts to 0, and should no test have that id, the page shows id 0 and the name as
    // sent.
    if (!t)
        t = context.data().test(context.sessionValue(call, QStringLiteral("reportTest")).toInt());
    context.answerPage(call, QStringLiteral("report/noted.htm"), QStringLiteral("用户反馈"),
                       {{QStringLiteral("id"), QString::number(t ? t->id : 0)},
                        {QStringLiteral("test"), ClientContext::escape(t ? t->name : name)}});
}

void addNote(Call& call, ClientContext& context)
{
    // Without a login markNote is not called at all, and the visitor gets the same failure page as
    // when the store does not mark the note.
    const std::optional<MemberRecord> member = context.member(call);
    const int id = call.query(QStringLiteral("id")).toInt();
    // The note is cut to its first 2000 characters, which bounds what one request can store; a
    // longer one is shortened, not refused.
    const bool marked = member && context.store().markNote(member->index, id, call.query(QStringLiteral("note")).left(2000),
                                                           ClientContext::nowText());
    context.answerPage(call, marked ? QStringLiteral("report/note_done.htm") : QStringLiteral("report/note_failed.htm"),
                       QStringLiteral("用户反馈"));
}

} // namespace

// Binds the handlers above to their paths: fixed paths through page, paths that carry a test id
// through prefix.
void registerResultPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    const auto page = [&](const char* path, std::function<void(Call&, ClientContext&)> handler) {
        // The lambda holds its own copies of the shared pointer and the handler, because it runs
        // long after this function has returned.
        server.addPage(QLatin1String(path), [context, handler](Call& call) { handler(call, *context); });
    };
    const auto prefix = [&](const char* path, std::function<void(Call&, ClientContext&)> handler) {
        server.addPrefix(QLatin1String(path), [context, handler](Call& call) { handler(call, *context); });
    };

    // The text given to idAfter must equal the registered prefix; if they differed, the id would
    // come out as 0.
    prefix("/qem/pri/about/qem_", [](Call& c, ClientContext& x) { aboutPage(c, x, idAfter(c.path(), QStringLiteral("/qem/pri/about/qem_"))); });
    prefix("/qem/about/", [](Call& c, ClientContext& x) { aboutPage(c, x, idAfter(c.path(), QStringLiteral("/qem/about/"))); });
    prefix("/qem/pri/ask/pri_", askPage);
    page("/qem/pri/qem_ask_ok.asp", askDone);

    // Both result uploads share one function; the flag tells it which edition and which kind of
    // record the page accepts.
    page("/qem/pri/qem_savetomdb.asp", [](Call& c, ClientContext& x) { upload(c, x, false); });
    page("/qem/adv/agent_savetomdb.asp", [](Call& c, ClientContext& x) { upload(c, x, true); });
    page("/qem/pri/log/savelog2007.asp", logUpload);
    page("/qem/adv/agent_savemore.asp", agentLogUpload);
    page("/qem/pri/log/savelog.asp", progressLog);

    // This page alone can show the print version, by "p=1"; the query path below takes its id from
    // the path and shows the plain report.
    page("/qem/pri/qem_web_exp.asp", [](Call& c, ClientContext& x) {
        reportPage(c, x, c.query(QStringLiteral("id")).toInt(), c.query(QStringLiteral("p")) == QLatin1String("1"));
    });
    prefix("/qem/query/", [](Call& c, ClientContext& x) { reportPage(c, x, idAfter(c.path(), QStringLiteral("/qem/query/")), false); });
    page("/qem/pri/qem_pri_exp_save.asp", savePage);
    // Shows just the form; the chosen file is then handled by openFile.
    page("/qem/pri/qem_pri_exp_open.asp", [](Call& c, ClientContext& x) { x.answerPage(c, QStringLiteral("report/open.htm"), QStringLiteral("导入")); });
    page("/qem/pri/filesave.asp", saveFile);
    page("/qem/pri/fileopen.asp", openFile);

    prefix("/qem/paper/gp.", paperPage);
    page("/qem/pri/qem_noted.asp", notePage);
    page("/qem/pri/qem_addnote.asp", addNote);
}

} // namespace service
