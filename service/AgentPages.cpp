// The agent edition's pages, for the agent signed in on the session:
//   /qem/adv/user_donelist.asp                      home: the agent's clients and their tests, with
//       links "/qem/adv/user_testinfo.asp?urid=&id=<OI>&st=&op=<letters>", "/cpw.asp",
//       "/close.asp", "/relogin.asp" and the printable reports
//   /qem/adv/user_testinfo.asp?urid=&id=<OI>        goes on to the test information page
//   /qem/adv/user_testinfo.asp?tid=&urid=&tname=    test information; "fee.gif" when the test waits
//   /qem/adv/exp/qem_web_<OI>.asp?pt=1&...          printable report of a client's test
//   /cpw.asp, /relogin.asp                          plain pages (the agent window acts on the links)
#include "platform/CodePage.h"
#include "service/ClientContext.h"
#include "service/ResultRecord.h"

#include <QRegularExpression>

namespace service {

namespace {

// Serves the agent edition's pages and shows an agent only the orders filed under that agent's own
// index. The home, test information and report handlers start with agentOf, which yields nothing
// when the context has no member for the call or the member's edition is not "agent". The home
// page links each order either to its test or to its report. A test link passes through testInfo
// twice: the first request notes the order in the session and redirects, the second reads it back
// and shows the page. registerAgentPages ties the handlers to their addresses.
std::optional<MemberRecord> agentOf(Call& call, ClientContext& context)
{
    std::optional<MemberRecord> m = context.member(call);
    if (m && m->edition != QLatin1String("agent"))
        return std::nullopt;
    return m;
}

// A value for an address: its code page 936 bytes percent-encoded.
QString addressValue(const QString& text)
{
    // Encoding works on the code page bytes, not on UTF-8, so 测 becomes %B2%E2. The result is
    // plain ASCII, which is why reading it as Latin-1 loses nothing.
    return QString::fromLatin1(platform::codepage::toGbk(text).toPercentEncoding());
}

void homePage(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> agent = agentOf(call, context);
    if (!agent) {
        context.answerPage(call, QStringLiteral("agent/login_needed.htm"), QStringLiteral("专业心理测评系统"));
        return;
    }
    QString rows;
    for (const OrderRow& o : context.store().orders(agent->index)) {
        // An order whose test is not in the data is left out of the list; the row below needs t
        // for its name and report link.
        const SampleTest* t = context.data().test(o.testId);
        if (!t)
            continue;
        QString action;
        // Status 0 means the test still waits and gets a start link; any other status gets a
        // report link. The report address carries the order number in its file name, and
        // agentReport reads it from there, not from the query.
        if (o.status == 0)
            action = QStringLiteral("<a href=\"/qem/adv/user_testinfo.asp?urid=%1&id=%2&st=%3&op=%4\">开始测评</a>")
                         .arg(o.clientRef)
                         .arg(o.oi)
                         .arg(o.status)
                         .arg(ClientContext::escape(o.options));
        else
            action = QStringLiteral("<a href=\"/qem/adv/exp/qem_web_%1.asp?pt=1&id=%2\">打印报告</a>").arg(o.oi).arg(t->id);
        // This form of arg fills all five places in one pass, so a percent sign inside a name or
        // inside the action link is not taken for a place marker.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(QString::number(o.oi), ClientContext::escape(o.clientName), ClientContext::escape(t->name),
                         o.status == 0 ? QStringLiteral("等待测评") : QStringLiteral("已完成"), action);
    }
    // Also reached when orders exist but every one was skipped for want of its test.
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=5>尚无客户测评记录。</td></tr>");
    context.answerPage(call, QStringLiteral("agent/donelist.htm"), QStringLiteral("专业心理测评系统"),
                       {{QStringLiteral("name"), ClientContext::escape(agent->name)}, {QStringLiteral("rows"), rows}});
}

void testInfo(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> agent = agentOf(call, context);
    if (!agent) {
        context.answerPage(call, QStringLiteral("agent/login_needed.htm"), QStringLiteral("专业心理测评系统"));
        return;
    }
    // The presence of tid tells the two passes apart: without it the request comes from a list
    // link and names an order by id.
    if (!call.hasQuery(QStringLiteral("tid"))) {
        // From a client's test link to the page of the test, which names test and client.
        bool ok = false;
        // A missing or non-numeric id leaves ok false, so no order is looked up and the message
        // below is shown.
        const qint64 oi = call.query(QStringLiteral("id")).toLongLong(&ok);
        const std::optional<OrderRow> order = ok ? context.store().order(oi) : std::nullopt;
        const SampleTest* t = order ? context.data().test(order->testId) : nullptr;
        // Another agent's order gets the same answer as one that does not exist. The test for an
        // empty order must come first, as the next one dereferences it.
        if (!order || order->agent != agent->index || !t) {
            context.answerPage(call, QStringLiteral("agent/message.htm"), QStringLiteral("专业心理测评系统"),
                               {{QStringLiteral("message"), QStringLiteral("没有这个测评记录！")}});
            return;
        }
        // The redirect address holds no order number, so the second pass depends on this value.
        // The session keeps one order at a time: opening another link replaces it.
        call.setSessionValue(QStringLiteral("agentOrder"), QString::number(oi));
        // The encoded name is filled in last because it is full of percent signs, which a later
        // arg call would search for place markers.
        ClientContext::redirect(call, QStringLiteral("/qem/adv/user_testinfo.asp?tid=%1&urid=%2&tname=%3")
                                          .arg(t->id)
                                          .arg(order->clientRef)
                                          .arg(addressValue(t->name)));
        return;
    }
    const SampleTest* t = context.data().test(call.query(QStringLiteral("tid")).toInt());
    const std::optional<OrderRow> order =
        context.store().order(context.sessionValue(call, QStringLiteral("agentOrder")).toLongLong());
    // The tid in the address must agree with the order kept in the session. If a link for a
    // different test was opened since, the earlier address ends here.
    if (!t || !order || order->agent != agent->index || order->testId != t->id) {
        context.answerPage(call, QStringLiteral("agent/message.htm"), QStringLiteral("专业心理测评系统"),
                           {{QStringLiteral("message"), QStringLiteral("没有这个测评记录！")}});
        return;
    }
    // The fee picture marks a test that is ready to start; a done one shows its state only.
    context.answerPage(call, QStringLiteral("agent/testinfo.htm"), t->name,
                       {{QStringLiteral("test"), ClientContext::escape(t->name)},
                        {QStringLiteral("client"), ClientContext::escape(order->clientName)},
                        {QStringLiteral("items"), QString::number(t->itemCount)},
                        {QStringLiteral("start"), order->status == 0 ? QStringLiteral("<img src=\"/i/fee.gif\" width=16 height=16> 测评已经就绪，正在开始 ...")
                                                                     : QStringLiteral("本测评已经完成。")}});
}

void agentReport(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> agent = agentOf(call, context);
    // One to twelve digits keep the number well within 64 bits. For example,
    // /qem/adv/exp/qem_web_42.asp gives order 42, while thirteen digits do not match at all.
    static const QRegularExpression name(QStringLiteral("/qem/adv/exp/qem_web_(\\d{1,12})\\.asp$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(call.path());
    const std::optional<OrderRow> order = m.hasMatch() ? context.store().order(m.captured(1).toLongLong()) : std::nullopt;
    // Each lookup runs only if the one before it succeeded, so an order without a result leaves
    // this empty and falls to the message below.
    const std::optional<ResultRow> result = order && order->result ? context.store().resultById(order->result) : std::nullopt;
    const SampleTest* t = order ? context.data().test(order->testId) : nullptr;
    if (!agent || !order || order->agent != agent->index || !result || !t) {
        context.answerPage(call, QStringLiteral("agent/message.htm"), QStringLiteral("测评报告"),
                           {{QStringLiteral("message"), QStringLiteral("没有这个测评报告！")}});
        return;
    }
    QString scales;
    for (const ScaleScore& s : parseScoreText(result->score))
        scales += QStringLiteral("<tr><td>%1</td><td align=right>%2</td><td>%3</td></tr>\n")
                      .arg(ClientContext::escape(s.name))
                      .arg(s.value)
                      .arg(ClientContext::escape(scaleAbout(*t, s.name)));
    QString responses;
    // Answers are numbered by position: "3,1,2" gives rows 1 to 3 with 3, 1 and 2. An empty text
    // still splits into one empty piece and so gives a single blank row.
    const QStringList answers = result->answers.split(QLatin1Char(','));
    for (qsizetype i = 0; i < answers.size(); ++i)
        responses += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(i + 1).arg(answers[i]);
    // The report number is the result's id, not the order's, padded with zeros to six digits: 42
    // prints as 000042, and longer ids are not cut.
    context.answerPage(call, QStringLiteral("agent/report.htm"), t->name,
                       {{QStringLiteral("test"), ClientContext::escape(t->name)},
                        {QStringLiteral("client"), ClientContext::escape(order->clientName)},
                        {QStringLiteral("number"), QStringLiteral("%1").arg(result->id, 6, 10, QLatin1Char('0'))},
                        {QStringLiteral("scales"), scales},
                        {QStringLiteral("responses"), responses}});
}

} // namespace

void registerAgentPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    const auto page = [&](const char* path, std::function<void(Call&, ClientContext&)> handler) {
        // The stored handler copies the shared pointer and the function, since it runs long after
        // this registration has returned; the outer lambda's references are used only during it.
        server.addPage(QLatin1String(path), [context, handler](Call& call) { handler(call, *context); });
    };
    page("/qem/adv/user_donelist.asp", homePage);
    page("/qem/adv/user_testinfo.asp", testInfo);
    // Registered as a prefix because the order number is part of the file name; agentReport sorts
    // out names that do not fit.
    server.addPrefix(QStringLiteral("/qem/adv/exp/"), [context](Call& call) { agentReport(call, *context); });
    // This page and the next do not go through agentOf, so they answer without a signed-in agent.
    // This one only shows a notice and changes no password.
    page("/cpw.asp", [](Call& c, ClientContext& x) {
        x.answerPage(c, QStringLiteral("agent/message.htm"), QStringLiteral("修改密码"),
                     {{QStringLiteral("message"), QStringLiteral("请在客户端的密码窗口中修改密码。")}});
    });
    page("/relogin.asp", [](Call& c, ClientContext& x) {
        x.signOut(c);
        x.answerPage(c, QStringLiteral("agent/message.htm"), QStringLiteral("重新登录"),
                     {{QStringLiteral("message"), QStringLiteral("您已经退出登录。")}});
    });
}

} // namespace service
