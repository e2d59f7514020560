// The pages the assistant's web windows meet besides its login: the prepaid-card provider's
// result page (a stand-in for a foreign site, reached under another host name) and the page that
// credits the VIP months of a confirmed card order, the savers' pages, and the sample pages of
// the web windows, the music box and the reading room.
//   /card/CardPay.aspx        the provider's result page: POST member=, amount= [, shown=]
//   /2007/card/month_add.asp  ?id=&opt=&money=&by=&code=...NO:<order>/...  "True" once, else "False"
//   /2008/ie/paperaddnew.asp, /2008/ie/imageaddnew.asp   the savers: "True" for a member
//   /foreign/...              pages of "another site": pictures and a pop-up
//   /2005/links/pane.asp      one link per way the main window's pane routes a click, a form
//                             with inputs and one input outside it; ?say= prints a line
//   /2005/links/error.asp     a page that reads like the browser's own error page
//   /2008/ie/<name>.asp       the protected clipping and picture pages (pages/2008/ie/<name>.htm)
//   /paper/ask/GP.<n>.asp     a question page: ">PSIDINFO:" + question(8) + replies(3) + rated(3)
//                             + member index(8) + "<", from ?r=&k=&index= (index: the session's)
//   /2005/ques/done_paper.asp?id=, /group/private/xw/xw_face.asp, /xw_end.asp,
//   /class/regit.asp, /group/private/exit.asp   plain pages the routers name
#include "service/ClientContext.h"

#include "common/ServiceDefaults.h"

#include <QRegularExpression>

namespace service {

namespace {

QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<html><head><meta charset=\"GBK\"><title>%1</title></head><body>%2</body></html>").arg(title, body);
}

// The provider takes a card payment for a member and shows its result. The order it confirms is
// kept in the store, where the service's month page finds it; `shown` prints another order
// number than the one issued (a damaged or forged page).
void cardPay(Call& call, ClientContext& context)
{
    bool ok = false;
    const qint64 member = ClientContext::postField(call, QStringLiteral("member")).toLongLong(&ok);
    const QString amount = ClientContext::postField(call, QStringLiteral("amount"));
    if (!ok || member <= 0 || member > 999999999 || !QRegularExpression(QStringLiteral("^\\d{1,4}\\.\\d\\d$")).match(amount).hasMatch()) {
        call.answer(page(QStringLiteral("支付失败"), QStringLiteral("<p>支付失败</p>")));
        return;
    }
    CardOrderRow order;
    order.number = QStringLiteral("%1%2").arg(member, 9, 10, QLatin1Char('0')).arg(context.store().nextCounter(QStringLiteral("card order")), 7, 10, QLatin1Char('0'));
    order.member = member;
    order.amount = amount;
    order.balance = QStringLiteral("%1.00").arg(qMax(0, 100 - amount.toInt()));
    context.store().addCardOrder(order);
    QString shown = ClientContext::postField(call, QStringLiteral("shown"));
    if (shown.isEmpty())
        shown = order.number;
    call.answer(page(QStringLiteral("支付结果"),
                     QStringLiteral("<h3>支付成功</h3><div>商户：%1</div><div>订单号：%2</div><div>本次消费：%3元</div>"
                                    "<div>卡余额：%4元</div>")
                         .arg(common::servicedefaults::merchantName().toHtmlEscaped(), shown.toHtmlEscaped(), amount,
                              order.balance)));
}

// Credits the months of an order the provider confirmed, once, to the member it was paid for.
// The months come from the order's amount; what the request says of them counts for nothing.
void monthAdd(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> member = context.member(call);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/NO:(\\d{16})(/|$)")).match(call.query(QStringLiteral("code")));
    const std::optional<CardOrderRow> order = m.hasMatch() ? context.store().cardOrder(m.captured(1)) : std::nullopt;
    if (!member || !order || order->used || order->member != member->index || order->number.left(9).toLongLong() != member->index ||
        !context.store().useCardOrder(order->number, common::servicedefaults::cardMonthsFor(order->amount), ClientContext::nowText())) {
        call.answer(QStringLiteral("False"));
        return;
    }
    call.answer(QStringLiteral("True"));
}

// A saver's page: a signed-in member's entry is taken.
void saverPage(Call& call, ClientContext& context)
{
    call.answer(context.member(call) ? QStringLiteral("True") : QStringLiteral("False"));
}

// Pages of "another site": pictures of the three kinds and a page that opens a pop-up.
void foreignPage(Call& call)
{
    const QString path = call.path();
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // A 2 x 1 picture in each name; the engine reads it whatever its ending says.
        static const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR42mP8z8DwnwEJMMIAAD8tBP9bmJ4sAAAAAElFTkSuQmCC");
        call.answerBytes(png, QStringLiteral("image/png"));
        return;
    }
    if (path.endsWith(QLatin1String("/popup.html"))) {
        call.answer(page(QStringLiteral("弹出"), QStringLiteral("<p>一页弹出窗口</p><script>window.open('/foreign/second.html')</script>")));
        return;
    }
    call.answer(page(QStringLiteral("外站页面"), QStringLiteral("<p>另一个网站的页面 %1</p><img id=p1 src=\"/foreign/a.gif\" alt=\"小图\">"
                                                              "<img id=p2 src=\"/foreign/b.jpg\"><img id=p3 src=\"/foreign/c.png\">")
                                                  .arg(path.toHtmlEscaped())));
}

// The music box's and the reading room's pages: lists, a player with a song title, books.
void sidePage(Call& call)
{
    const QString path = call.path();
    const QString id = call.query(QStringLiteral("id")).toHtmlEscaped();
    QString body;
    if (path.endsWith(QLatin1String("/music/index.asp")))
        body = QStringLiteral("<h3>歌单</h3><a id=song href=\"SG.play.asp?id=1\">晨曦</a> <a id=next href=\"index.asp?p=2#\">下一页</a> "
                              "<a id=add href=\"add_form.asp\">加入</a>");
    else if (path.contains(QLatin1String("/music/SG.")))
        body = QStringLiteral("<h3>《晨曦》 第%1首</h3><audio id=player src=\"/foreign/song%1.ogg\"></audio>").arg(id);
    else if (path.endsWith(QLatin1String("/music/player.asp")))
        body = QStringLiteral("<h3>没有歌名的播放页</h3>");
    else if (path.endsWith(QLatin1String("/book/index.asp")))
        body = QStringLiteral("<h3>书目</h3><a id=book href=\"goto.asp?id=1\">心理学入门</a> <a id=site href=\"/doc/a.html\">说明</a>");
    else if (path.endsWith(QLatin1String("/book/goto.asp")))
        body = QStringLiteral("<h3>第%1本书</h3><p>正文</p><a id=note href=\"dr.asp?id=%1\">读后感</a>").arg(id);
    else
        body = QStringLiteral("<h3>%1</h3>").arg(path.toHtmlEscaped());
    call.answer(page(QStringLiteral("音乐与读书"), body));
}

// The page of the main window's pane with one link for each way its router goes.
QString paneLinks(Call& call)
{
    const QString foreign = call.server().baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const char* const links[][2] = {
        {"kyx", "/kyx0001_abc/index.asp"},
        {"testindex", "/test/index.asp"},
        {"card", "/qem/about/card.asp"},
        {"jsasp", "/js_asp_gb/news.asp"},
        {"alipay", "/alipay/pay.asp"},
        {"noasp", "/doc/guide.html"},
        {"fee", "/fee/dedizu/xw.asp"},
        {"music", "/2005/music/SG.play.asp?id=2"},
        {"body", "/2005/events/body.asp"},
        {"help", "/2005/online/askforhelp.asp"},
        {"list", "http://10.0.0.18/2008/ie/paperlist.asp?p=1"},
        {"view", "/2008/ie/paperview.asp?id=5"},
        {"same", "pane.asp?p=2"},
        {"other", "other.asp?id=4"},
        {"info", "/2005/info.asp?id=lisi"},
        {"legacy", "http://10.0.0.18/2012/xw/notice.asp"},
        {"top", "/2012/xw/top.asp#"},
        {"exit", "/group/private/exit.asp"},
    };
    QString body = QStringLiteral("<h3>链接</h3><p>%1</p>").arg(call.query(QStringLiteral("say")).toHtmlEscaped());
    for (const auto& link : links)
        body += QStringLiteral("<a id=\"%1\" href=\"%2\">%1链接</a><br>").arg(QLatin1String(link[0]), QLatin1String(link[1]));
    body += QStringLiteral("<a id=\"blank\" target=\"_blank\" href=\"pane.asp?p=3\">新窗口</a><br>"
                           "<a id=\"site\" href=\"%1/foreign/p.html\">外站</a><br>"
                           "<a id=\"views\" href=\"javascript:views('/2005/x.asp?id=3')\">看看</a><br>"
                           "<a id=\"hash\" href=\"#\" onclick=\"javascript:views('/a.asp');return false\">井号</a><br>"
                           "<form id=\"form\" action=\"pane.asp\"><input id=\"inform\" type=\"checkbox\"></form>")
                .arg(foreign.toHtmlEscaped());
    // An input so deep that none of its ten nearest ancestors holds a form.
    body += QStringLiteral("<div>").repeated(11) + QStringLiteral("<input id=\"stray\" type=\"checkbox\">") +
            QStringLiteral("</div>").repeated(11);
    return page(QStringLiteral("链接页"), body);
}

// The protected pages, written as files; {{id}} is the page's id.
void protectedPage(Call& call, ClientContext& context)
{
    QString name = call.path().mid(call.path().lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.endsWith(QLatin1String(".asp"), Qt::CaseInsensitive) || name.contains(QLatin1String(".."))) {
        call.notFound();
        return;
    }
    name.chop(4);
    const QString text = context.data().pageTemplate(QStringLiteral("2008/ie/") + name + QStringLiteral(".htm"));
    if (text.isEmpty()) {
        call.notFound();
        return;
    }
    call.answer(QString(text).replace(QStringLiteral("{{id}}"), call.query(QStringLiteral("id")).toHtmlEscaped()));
}

// A question page: its notice line names the member asking (the session's, unless ?index=).
void questionPage(Call& call, ClientContext& context)
{
    const auto number = [&](const QString& name, int width, qint64 fallback) {
        bool ok = false;
        const qint64 v = call.query(name).toLongLong(&ok);
        return QStringLiteral("%1").arg(ok && v >= 0 ? v : fallback, width, 10, QLatin1Char('0')).right(width);
    };
    const std::optional<MemberRecord> member = context.member(call);
    const QString info = QStringLiteral("q0000001") + number(QStringLiteral("r"), 3, 0) + number(QStringLiteral("k"), 3, 0) +
                         number(QStringLiteral("index"), 8, member ? member->index : 0);
    call.answer(page(QStringLiteral("我的提问"), QStringLiteral("<h3>我的提问</h3><p>最近睡得不好，怎么办？</p><span>PSIDINFO:%1</span>").arg(info)));
}

} // namespace

void registerAssistantWebPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    server.addPage(QStringLiteral("/card/CardPay.aspx"), [context](Call& call) { cardPay(call, *context); });
    server.addPage(QStringLiteral("/2007/card/month_add.asp"), [context](Call& call) { monthAdd(call, *context); });
    server.addPage(QStringLiteral("/2008/ie/paperaddnew.asp"), [context](Call& call) { saverPage(call, *context); });
    server.addPage(QStringLiteral("/2008/ie/imageaddnew.asp"), [context](Call& call) { saverPage(call, *context); });
    server.addPrefix(QStringLiteral("/foreign/"), [](Call& call) { foreignPage(call); });
    server.addPrefix(QStringLiteral("/2005/music/"), [](Call& call) { sidePage(call); });
    server.addPrefix(QStringLiteral("/2005/book/"), [](Call& call) { sidePage(call); });
    server.addPage(QStringLiteral("/2005/links/pane.asp"), [](Call& call) { call.answer(paneLinks(call)); });
    server.addPage(QStringLiteral("/2005/links/error.asp"), [](Call& call) {
        call.answer(page(QStringLiteral("无法显示网页"),
                         QStringLiteral("<h3>无法显示网页</h3><p>Please try the following:</p><p>Internet Explorer</p>")));
    });
    server.addPrefix(QStringLiteral("/2008/ie/"), [context](Call& call) { protectedPage(call, *context); });
    server.addPrefix(QStringLiteral("/paper/ask/"), [context](Call& call) { questionPage(call, *context); });
    const char* const plain[][2] = {
        {"/2005/ques/done_paper.asp", "问卷已完成，谢谢！"}, {"/group/private/xw/xw_face.asp", "表情"},
        {"/xw_end.asp", "再见"},                        {"/class/regit.asp", "班级报名"},
        {"/group/private/exit.asp", "退出"},
    };
    for (const auto& p : plain) {
        const QString text = QString::fromUtf8(p[1]);
        server.addPage(QLatin1String(p[0]), [text](Call& call) { call.answer(page(text, QStringLiteral("<p>%1</p>").arg(text))); });
    }
}

} // namespace service
