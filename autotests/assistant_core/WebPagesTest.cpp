// The web windows' link routers, the savers' texts and bodies, the notices read from pages and
// the biorhythm chart's numbers.
#include "assistant/core/BodyRhythm.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/SideLinks.h"
#include "assistant/core/TabRow.h"
#include "assistant/core/WebLinkRouter.h"
#include "assistant/core/WebPageNotices.h"
#include "assistant/core/WebSave.h"
#include "common/UrlEncode.h"

#include <gtest/gtest.h>

using namespace pilo;

namespace {

// The service and the chat service differ in the port alone, so a router that compared just the
// host name would mix them up. The routers get both as text, and no request is made.
const QString kBase = QStringLiteral("http://127.0.0.1:8800");
const QString kChat = QStringLiteral("http://127.0.0.1:8801");

// Each row gives the clicked element's tag and HTML and the route expected for it. The link's
// address is read out of the HTML, resolved against the page and then matched against the
// program's own paths, so the rows cover quoting styles, relative addresses, script links and
// foreign hosts.
TEST(AssistantWebRouter, EveryRowOfTheWebWindowRouter)
{
    struct Case {
        const char* tag;
        const char* html;
        LinkRoute::Action action;
        // Compared when the row has an action or a true result. In a row with None and false, such
        // as /fee/dedizu/xw.asp, it is not checked.
        const char* address;
        // Independent of the action: an INPUT gives None with true, while a DIV gives None with
        // false.
        bool result;
    };
    // Relative links resolve against /2005/ques/, so "other.asp?id=1" becomes
    // /2005/ques/other.asp?id=1. A link to this very address with "#" added counts as a jump
    // within the page and gives no route.
    const QString page = kBase + QStringLiteral("/2005/ques/list.asp?id=1");
    // Near matches matter here. SecondLine keeps the address as written, "/zub/start.asp", while
    // the other routes carry the full one. "more.asp?p=2#" loses its "#". In script links the
    // address is the quoted argument of views(), found in the href or in the onclick. "&amp;" is
    // turned back into "&" before the address is used.
    const Case cases[] = {
        {"INPUT", "<input type=button value=go>", LinkRoute::None, "", true},
        {"DIV", "<div>text</div>", LinkRoute::None, "", false},
        {"IMG", "<img src=a.gif>", LinkRoute::None, "", false},
        {"A", "<a href=\"#\">top</a>", LinkRoute::None, "", false},
        {"A", "<a href=#>top</a>", LinkRoute::None, "", false},
        {"A", "<a href='#'>top</a>", LinkRoute::None, "", false},
        {"A", "<a href=\"http://127.0.0.1:8800/2005/ques/list.asp?id=1#\">top</a>", LinkRoute::None, "", false},
        {"A", "<a name=x>no address</a>", LinkRoute::None, "", false},
        {"A", "<a href=\"/zub/start.asp\">z</a>", LinkRoute::SecondLine, "/zub/start.asp", false},
        {"A", "<a href=\"/test/index.asp\">t</a>", LinkRoute::SecondLine, "/test/index.asp", false},
        {"A", "<a href=\"more.asp?p=2#\">m</a>", LinkRoute::None, "http://127.0.0.1:8800/2005/ques/more.asp?p=2", true},
        {"A", "<a href=\"/qem/about/card.asp\">c</a>", LinkRoute::CardOffer, "http://127.0.0.1:8800/qem/about/card.asp", false},
        {"A", "<a href=\"/qem/pri/about/x.asp\">c</a>", LinkRoute::CardOffer, "http://127.0.0.1:8800/qem/pri/about/x.asp", false},
        {"A", "<a href=\"/fee/dedizu/xw.asp\">f</a>", LinkRoute::None, "http://127.0.0.1:8800/fee/dedizu/xw.asp", false},
        {"A", "<a href=\"http://127.0.0.1:8801/resshow.asp?id=4\">r</a>", LinkRoute::Pump,
         "http://127.0.0.1:8801/resshow.asp?id=4", true},
        {"A", "<a href=\"/class/regit.asp\">reg</a>", LinkRoute::StateToSub, "http://127.0.0.1:8800/class/regit.asp", false},
        {"A", "<a href=\"/2005/music/SG.play.asp?id=2\">s</a>", LinkRoute::Music, "http://127.0.0.1:8800/2005/music/SG.play.asp?id=2", false},
        {"A", "<a href=\"/2005/music/dr.asp?id=2\">d</a>", LinkRoute::OpenHere, "http://127.0.0.1:8800/2005/music/dr.asp?id=2", false},
        {"A", "<a href=\"/2005/events/body.asp\">b</a>", LinkRoute::Body, "http://127.0.0.1:8800/2005/events/body.asp", false},
        {"A", "<a href=\"/2005/online/askforhelp.asp\">h</a>", LinkRoute::AskForHelp,
         "http://127.0.0.1:8800/2005/online/askforhelp.asp", false},
        // Any host's paper page goes to the host shown now, with the own index.
        {"A", "<a href=\"http://other.example/2008/ie/paperview.asp?id=5\">p</a>", LinkRoute::PostHere,
         "http://127.0.0.1:8800/2008/ie/paperview.asp?id=5&index=1000001", false},
        {"A", "<a href=\"/group/private/exit.asp\">x</a>", LinkRoute::CloseWindow, "http://127.0.0.1:8800/group/private/exit.asp", false},
        {"A", "<a href=\"/xw_end.asp\">e</a>", LinkRoute::EndLibrary, "http://127.0.0.1:8800/xw_end.asp", false},
        {"A", "<a href=\"other.asp?id=1\">o</a>", LinkRoute::OpenHere, "http://127.0.0.1:8800/2005/ques/other.asp?id=1", false},
        {"A", "<a href=\"http://localhost:9/f.html\">f</a>", LinkRoute::OpenHere, "http://localhost:9/f.html", false},
        {"A", "<a target=\"_blank\" href=\"/a.asp\">新窗口</a>", LinkRoute::NewWindow, "http://127.0.0.1:8800/a.asp", false},
        {"A", "<a href=\"javascript:views('/2005/x.asp?id=3')\">v</a>", LinkRoute::NewWindow,
         "http://127.0.0.1:8800/2005/x.asp?id=3", false},
        {"A", "<a href=\"#\" onclick=\"javascript:views('/a.asp');return false\">o</a>", LinkRoute::NewWindow,
         "http://127.0.0.1:8800/a.asp", false},
        {"A", "<a href=\"#\" onclick=\"go()\">no return</a>", LinkRoute::None, "", false},
        {"A", "<a href=\"a.asp?x=1&amp;y=2\">amp</a>", LinkRoute::OpenHere, "http://127.0.0.1:8800/2005/ques/a.asp?x=1&y=2", false},
        // The program's own routes are the service's alone: another site with the same path
        // (or the service's address in its query or host name) opens as a page.
        {"A", "<a href=\"http://evil.example/xw_end.asp\">e</a>", LinkRoute::OpenHere, "http://evil.example/xw_end.asp", false},
        {"A", "<a href=\"http://127.0.0.1:8800.evil.example/xw_end.asp\">e</a>", LinkRoute::OpenHere,
         "http://127.0.0.1:8800.evil.example/xw_end.asp", false},
        {"A", "<a href=\"http://evil.example/zub/start.asp\">z</a>", LinkRoute::OpenHere, "http://evil.example/zub/start.asp", false},
        {"A", "<a href=\"http://evil.example/group/private/exit.asp?u=http://127.0.0.1:8800\">x</a>", LinkRoute::OpenHere,
         "http://evil.example/group/private/exit.asp?u=http://127.0.0.1:8800", false},
        {"A", "<a href=\"http://evil.example/qem/about/card.asp\">c</a>", LinkRoute::OpenHere, "http://evil.example/qem/about/card.asp", false},
    };
    for (const Case& c : cases) {
        const LinkRoute r = routeWebWindowLink(QString::fromUtf8(c.tag), QString::fromUtf8(c.html), page, kBase, kChat, 1000001);
        EXPECT_EQ(r.action, c.action) << c.html;
        EXPECT_EQ(r.result, c.result) << c.html;
        // Skips the rows that route nowhere, whose address column is mostly empty.
        if (c.action != LinkRoute::None || c.result)
            EXPECT_EQ(r.address, QString::fromUtf8(c.address)) << c.html;
    }
    // The link's text comes out without its inner tags and with entities decoded:
    // "<b>新</b>窗口&amp;页" gives "新窗口&页".
    EXPECT_EQ(routeWebWindowLink("A", "<a target=_blank href=\"/a.asp\"><b>新</b>窗口&amp;页</a>", page, kBase, kChat, 1).text, "新窗口&页");
}

// The main pane differs from the web window in several ways: foreign hosts, .html pages and
// /js_asp_gb/ go to the system browser, a views() link has no route, and an ordinary link opens a
// new window unless it leads to the page already shown.
TEST(AssistantWebRouter, EveryRowOfTheMainPaneRouter)
{
    struct Case {
        const char* html;
        LinkRoute::Action action;
        const char* address;
    };
    // The shown page is x.asp, so "x.asp?id=9" is the same page with another query and is posted
    // in place, while "y.asp?id=9" opens a new window. A target of _blank wins over the same-page
    // rule.
    const QString page = kBase + QStringLiteral("/2012/xw/x.asp?id=1");
    // The paper list is named on the chat port and must come back on the service's port. The paper
    // view also gets "&index=77", the member index passed in below.
    const Case cases[] = {
        {"<a href=\"#\">top</a>", LinkRoute::None, ""},
        {"<a href=\"javascript:views('/2005/x.asp')\">v</a>", LinkRoute::None, ""},
        {"<a href=\"x.asp?id=2#\">anchor</a>", LinkRoute::None, "http://127.0.0.1:8800/2012/xw/x.asp?id=2"},
        {"<a href=\"/kyx/index.asp\">k</a>", LinkRoute::SecondLine, "http://127.0.0.1:8800/kyx/index.asp"},
        {"<a href=\"/qem/about/card.asp\">c</a>", LinkRoute::CardOffer, "http://127.0.0.1:8800/qem/about/card.asp"},
        {"<a href=\"/js_asp_gb/a.asp\">j</a>", LinkRoute::SystemBrowser, "http://127.0.0.1:8800/js_asp_gb/a.asp"},
        {"<a href=\"/doc/manual.html\">h</a>", LinkRoute::SystemBrowser, "http://127.0.0.1:8800/doc/manual.html"},
        {"<a href=\"http://localhost:9/f.asp\">f</a>", LinkRoute::SystemBrowser, "http://localhost:9/f.asp"},
        {"<a href=\"/fee/dedizu/xw.asp\">f</a>", LinkRoute::None, "http://127.0.0.1:8800/fee/dedizu/xw.asp"},
        {"<a href=\"/2005/music/index.asp\">m</a>", LinkRoute::Music, "http://127.0.0.1:8800/2005/music/index.asp"},
        {"<a href=\"/2005/events/body.asp\">b</a>", LinkRoute::Body, "http://127.0.0.1:8800/2005/events/body.asp"},
        {"<a href=\"/2005/online/askforhelp.asp\">h</a>", LinkRoute::AskForHelp, "http://127.0.0.1:8800/2005/online/askforhelp.asp"},
        {"<a href=\"/group/private/exit.asp\">x</a>", LinkRoute::CloseWindow, "http://127.0.0.1:8800/group/private/exit.asp"},
        {"<a href=\"http://127.0.0.1:8801/2008/ie/paperlist.asp?p=1\">l</a>", LinkRoute::PostHere,
         "http://127.0.0.1:8800/2008/ie/paperlist.asp?p=1"},
        {"<a href=\"/2008/ie/paperview.asp?id=5\">v</a>", LinkRoute::NewWindow, "http://127.0.0.1:8800/2008/ie/paperview.asp?id=5&index=77"},
        {"<a href=\"x.asp?id=9\">same</a>", LinkRoute::PostInPlace, "http://127.0.0.1:8800/2012/xw/x.asp?id=9"},
        {"<a target=_blank href=\"x.asp?id=9\">same</a>", LinkRoute::NewWindow, "http://127.0.0.1:8800/2012/xw/x.asp?id=9"},
        {"<a href=\"y.asp?id=9\">other</a>", LinkRoute::NewWindow, "http://127.0.0.1:8800/2012/xw/y.asp?id=9"},
        // Foreign addresses go to the member's browser, whatever service address or marker
        // they carry.
        {"<a href=\"http://evil.example/p.asp?u=http://127.0.0.1:8800\">q</a>", LinkRoute::SystemBrowser,
         "http://evil.example/p.asp?u=http://127.0.0.1:8800"},
        {"<a href=\"http://127.0.0.1:8800.evil.example/a.asp\">h</a>", LinkRoute::SystemBrowser, "http://127.0.0.1:8800.evil.example/a.asp"},
        {"<a href=\"http://evil.example/kyx/x.asp\">k</a>", LinkRoute::SystemBrowser, "http://evil.example/kyx/x.asp"},
        {"<a href=\"http://evil.example/qem/about/card.asp\">c</a>", LinkRoute::SystemBrowser, "http://evil.example/qem/about/card.asp"},
        {"<a href=\"http://evil.example/xw_end.asp\">e</a>", LinkRoute::SystemBrowser, "http://evil.example/xw_end.asp"},
    };
    for (const Case& c : cases) {
        const LinkRoute r = routeMainPaneLink("A", QString::fromUtf8(c.html), page, kBase, kChat, 77);
        EXPECT_EQ(r.action, c.action) << c.html;
        // No row of this router gives a true result, unlike the web window's, so it needs no
        // column.
        EXPECT_FALSE(r.result) << c.html;
        // Tests the first character: rows with an empty address leave the route's address
        // unchecked.
        if (*c.address)
            EXPECT_EQ(r.address, QString::fromUtf8(c.address)) << c.html;
    }
    // An element that is not a link gives no route.
    EXPECT_EQ(routeMainPaneLink("SPAN", "<span>x</span>", page, kBase, kChat, 1).action, LinkRoute::None);
}

// The vectors fix the context rules. Punctuation after Chinese text becomes full-width, but "a,b"
// stays as it is. Straight quotes turn into opening and closing ones by turns. Runs of spaces and
// blank lines shrink to one, and the ends are trimmed. In "笑:)" the smiley gets a space before it
// and keeps its half-width form, although a colon after Chinese text is otherwise converted.
TEST(AssistantSavers, TextTidyVectors)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"中文,好.", "中文，好。"},
        {"a,b", "a,b"},
        {"(注)", "（注）"},
        {"\"一\"和\"二\"", "“一”和“二”"},
        {"\r\n\r\n", ""},
        {"\r\n", ""},
        {"  a    b  ", "a b"},
        {"第一行\r\n\r\n\r\n第二行", "第一行\r\n第二行"},
        {"<b>", "&ltb&gt"},
        {"等等......", "等等……"}, // the dots after Chinese text turn full-width first,
        {"好!真的?是:", "好！真的？是："},
        {"笑:)", "笑 :)"},
        {"。。。", "……"},
        {"　　缩进", "　缩进"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextTidy(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Bytes are divided by 1024 and shown with one decimal at most: 1500 / 1024 = 1.46 gives "1.5",
// while a whole number has no decimals. There is no step up to megabytes, so 1024 * 1024 gives
// "1024".
TEST(AssistantSavers, PictureSizeText)
{
    EXPECT_EQ(kilobyteText(2048), "2");
    EXPECT_EQ(kilobyteText(1500), "1.5");
    EXPECT_EQ(kilobyteText(0), "0");
    EXPECT_EQ(kilobyteText(1024 * 1024), "1024");
}

// The fields are checked as one string, so a changed order or name fails. The expected text uses
// the same URLEnCode as its building block; the test is about which values are encoded and where
// they stand, not about the encoding itself.
TEST(AssistantSavers, BodiesInTheServicesOrder)
{
    // The space in the name and the Chinese text make sure that these values pass through the
    // encoder.
    const SaverMember me{1000001, QStringLiteral("张 伟"), QStringLiteral("女性"), 34};
    // The "&" in the address would start a new field if it were sent plain. The line break in the
    // text is there for its replacement by "$%", which happens before encoding.
    SaverEntry e{QStringLiteral("标题"), QStringLiteral("一行\r\n两行"), QStringLiteral("作者"), QStringLiteral("http://x/a?b=1&c"), false};
    using common::url::URLEnCode;
    EXPECT_EQ(clippingBody(me, e), QStringLiteral("txtMyIndex=1000001&txtMyName=") + URLEnCode("张 伟") + "&txtMySex=" + URLEnCode("女性") +
                                       "&txtMyYear=34&txtTitle=" + URLEnCode("标题") + "&txtText=" + URLEnCode("一行$%两行") +
                                       "&txtAuthor=" + URLEnCode("作者") + "&txtUrl=" + URLEnCode("http://x/a?b=1&c") + "&txtPri=0");
    // The private mark changes txtPri from 0 to 1 in the body that follows.
    e.isPrivate = true;
    ImageSaveRecord pic{2048, 40, 30, QStringLiteral("http://x/p.gif"), QStringLiteral("alt"), QStringLiteral("页"), QStringLiteral("http://x/")};
    EXPECT_EQ(pictureBody(me, e, pic), QStringLiteral("txtMyIndex=1000001&txtMyName=") + URLEnCode("张 伟") + "&txtMySex=" +
                                           URLEnCode("女性") + "&txtMyYear=34&txtTitle=" + URLEnCode("标题") + "&txtNote=" +
                                           URLEnCode("一行$%两行") + "&txtAuthor=" + URLEnCode("作者") +
                                           "&txtSize=2048&txtW=40&txtH=30&txtSrc=" + URLEnCode("http://x/p.gif") +
                                           "&txtPageTitle=" + URLEnCode("页") + "&txtPageUrl=" + URLEnCode("http://x/") + "&txtPri=1");
    // The clipping's check: 30 characters of title are sent, 31 are not.
    SaverEntry c{QString(30, QChar(0x5B57)), QStringLiteral("t"), {}, QStringLiteral("http://x/y"), false};
    EXPECT_TRUE(clippingSendable(c));
    // U+5B57 is a single QChar, so the title now has 31 characters by either way of counting.
    c.title += QChar(0x5B57);
    EXPECT_FALSE(clippingSendable(c));
    // Makes the title short again, so the next refusal can come from the address alone.
    c.title = QStringLiteral("t");
    c.address = QStringLiteral("http://x/");
    EXPECT_FALSE(clippingSendable(c));
    // The forms carry no values of their own, and the tick box follows the VIP months.
    EXPECT_TRUE(clippingFormHtml(false).contains("id='txtPri' disabled>"));
    // With VIP months the box has no "disabled" attribute. The closing bracket is part of the
    // searched text, so an attribute added after the id would be noticed.
    EXPECT_TRUE(pictureFormHtml(true).contains("id='txtPri'>"));
    EXPECT_TRUE(clippingFormHtml(true).contains("id='txtURL'"));
}

// The record is 22 characters: 8 of any text, 3 digits of replies, 3 of rated replies and 8 for
// the asking member. "abcdefgh00300101000001" reads as 3 replies, 1 rated, member 1000001. The
// notice is due when the member is the own one and some replies are still unrated.
TEST(AssistantNotices, QuestionMark)
{
    const struct {
        const char* html;
        bool parsed;
        bool due;
    } cases[] = {
        {"<p>>PSIDINFO:abcdefgh00300101000001</p>", true, true},  // 3 replies, 1 rated, own
        {"<p>>PSIDINFO:abcdefgh00300301000001<", true, false},                  // all rated
        {"<p>>PSIDINFO:abcdefgh00000001000001<", true, false},                  // no replies
        {"<p>>PSIDINFO:abcdefgh00300001000002<", true, false},                  // another member's
        {"<p>>PSIDINFO:abcdefgh0030000100000<", false, false},                  // 21 characters
        {"<p>>PSIDINFO:abcdefgh003000010000011<", false, false},                // 23 characters
    };
    for (const auto& c : cases) {
        QuestionInfo info;
        EXPECT_EQ(parseQuestionInfo(QString::fromUtf8(c.html), info), c.parsed) << c.html;
        // A record that did not parse gives no numbers to judge, so the question is asked for
        // parsed ones alone.
        if (c.parsed)
            EXPECT_EQ(questionNoticeDue(info, 1000001), c.due) << c.html;
    }
    // Three replies and none rated give the wording for a member who has rated nobody.
    QuestionInfo info{3, 0, 1000001};
    EXPECT_TRUE(questionNoticeHtml(info, kBase).contains("您没有对任何朋友给您的回复进行评价和反馈！"));
    // With one of three rated the notice switches to the other wording and names the remainder, 3
    // - 1 = 2.
    info.rated = 1;
    EXPECT_TRUE(questionNoticeHtml(info, kBase).contains(">2</font>位朋友的回复期待"));
}

// A page counts as paid when its order number and amount both hold up. The order number has 16
// digits and begins with the member's index padded with zeros: 001000001 and then 0000001 belongs
// to member 1000001. With 001000002 in front, or with 15 or 17 digits, the payment is refused.
TEST(AssistantNotices, CardResultPage)
{
    const QString merchant = QStringLiteral("商户甲");
    // Builds the page's text around a fixed merchant and card balance. The three values go in with
    // one arg() call, so a percent sign in one of them could not be taken for a place marker.
    const auto pageFor = [&](const QString& order, const QString& amount) {
        return QStringLiteral("支付成功\n商户：%1\n订单号：%2\n本次消费：%3元\n卡余额：70.00元\n").arg(merchant, order, amount);
    };
    // The months come from a price list and not from a division: 10 gives 1, 30 gives 6 and 45
    // gives 12, while 20 still gives 1. An amount written in Chinese characters is refused. The
    // last text has the labels but no merchant, and so is not a card page at all.
    const struct {
        QString text;
        CardResult::Outcome outcome;
        int months;
    } cases[] = {
        {pageFor("0010000010000001", "30.00"), CardResult::Paid, 6},
        {pageFor("0010000010000001", "10.00"), CardResult::Paid, 1},
        {pageFor("0010000010000001", "45.00"), CardResult::Paid, 12},
        {pageFor("0010000010000001", "20.00"), CardResult::Paid, 1},
        {pageFor("0010000020000001", "30.00"), CardResult::Refused, 0},
        {pageFor("001000001000001", "30.00"), CardResult::Refused, 0},
        {pageFor("00100000100000011", "30.00"), CardResult::Refused, 0},
        {pageFor("0010000010000001", "三十"), CardResult::Refused, 0},
        {QStringLiteral("支付成功 本次消费 卡余额 订单号"), CardResult::NotCard, 0},
    };
    for (const auto& c : cases) {
        const CardResult r = readCardResult(c.text, merchant, 1000001);
        EXPECT_EQ(r.outcome, c.outcome) << qPrintable(c.text);
        // Months mean something for a paid result alone.
        if (r.outcome == CardResult::Paid)
            EXPECT_EQ(r.months, c.months) << qPrintable(c.text);
    }
    // The same page with CR LF line ends must read the same, without a stray carriage return in
    // the values.
    const CardResult r = readCardResult(pageFor("0010000010000001", "30.00").replace("\n", "\r\n"), merchant, 1000001);
    ASSERT_EQ(r.outcome, CardResult::Paid);
    // The money field carries the 6 months, not the 30.00 paid; the amount, the order number and
    // the balance travel in the encoded code text.
    EXPECT_EQ(monthAddUrl(kBase, "zw", r),
              kBase + "/2007/card/month_add.asp?id=zw&opt=1&money=6&by=DediZu&code=" +
                  common::url::URLEnCode("DedizuCardFor30.00/ActuallyInPut6MONTH VIP/NO:0010000010000001/CardLeft:70.00"));
}

// The date is fixed, so the results do not depend on the day of the run.
TEST(AssistantBody, ChartNumbers)
{
    const QDate today(2026, 12, 17);
    // The chart needs more than a year of life: 365 days are too few and 366 are enough. A
    // birthday ten days ahead gives a negative count and no chart.
    EXPECT_FALSE(rhythmChartDrawn(rhythmDays(today.addDays(-365), today)));
    EXPECT_TRUE(rhythmChartDrawn(rhythmDays(today.addDays(-366), today)));
    EXPECT_FALSE(rhythmChartDrawn(rhythmDays(today.addDays(10), today)));
    // Whole numbers show two decimals, "1.00", while 0.5 stays "0.5" without a filling zero. 0.125
    // is exact in binary, a true tie, and goes to "0.12". -0.004 rounds to nothing and must not
    // keep its minus sign.
    const struct {
        double v;
        const char* text;
    } texts[] = {{0.5, "0.5"}, {-0.25, "-0.25"}, {1, "1.00"}, {0, "0.00"}, {-1, "-1.00"}, {0.125, "0.12"}, {-0.004, "0.00"}, {0.33333, "0.33"}};
    for (const auto& t : texts)
        EXPECT_EQ(rhythmValueText(t.v), t.text) << t.v;
    // The axis points down: 1 lies above 0, and one unit is 1760, so 4180 - 1760 = 2420 and 4180 +
    // 1760 = 5940.
    EXPECT_DOUBLE_EQ(rhythmY(1), 2420);
    EXPECT_DOUBLE_EQ(rhythmY(0), 4180);
    EXPECT_DOUBLE_EQ(rhythmY(-1), 5940);
    EXPECT_EQ(rhythmColumnLeft(1), 495);
    // The first eight columns are 270 apart, which puts column 8 at 2385.
    EXPECT_EQ(rhythmColumnLeft(8), 495 + 270 * 7);
    // Column 9 leaves the even step: 2385 + 270 would be 2655, but it begins at 2640.
    EXPECT_EQ(rhythmColumnLeft(9), 2640);
    // 23 x 28 x 33 days: every rhythm starts again today, at 0, and the mean is their plain mean.
    const RhythmTable t = rhythmTable(23 * 28 * 33);
    // kRhythmToday counts columns from 1, so today's index is one less. Sines of whole turns leave
    // tiny remainders of either sign, hence the comparison of the rounded text instead of the
    // number.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(rhythmValueText(t[size_t(c)][kRhythmToday - 1]), "0.00");
    // The index without the subtraction is tomorrow, one day into the 23-day rhythm.
    EXPECT_NEAR(t[0][kRhythmToday], std::sin(6.28318530717958 / 23), 1e-12);
    EXPECT_NEAR(t[0][0], std::sin(6.28318530717958 * 14 / 23), 1e-12); // nine days before: phase 23 - 9
    // Row 3 is the mean of the unrounded values in every column, so rounding belongs to the
    // display and not to the table.
    for (int i = 0; i < kRhythmColumns; ++i)
        EXPECT_NEAR(t[3][size_t(i)], (t[0][size_t(i)] + t[1][size_t(i)] + t[2][size_t(i)]) / 3, 1e-12);
}

} // namespace

namespace {

// Headers are taken out until each one left has at least 1200 twips. For seven, (12000 - 420 -
// 1980) / 7 = 1371; for eight, (12000 - 480 - 1980) / 8 = 1192, which is too narrow. So three of
// the ten have to go.
TEST(AssistantTabRow, NarrowWindowsTakeHeadersOutOfTheRow)
{
    const QList<int> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // 12000 twips to the minimise picture: (12000 - 60 j - 1980) / j >= 1200 for j up to 7.
    TabRow r = layoutTabRow(ten, 10, 12000);
    // Taking headers from the right would remove the current tab 10, so 1, 2 and 3 go instead.
    EXPECT_EQ(r.inRow, (QList<int>{4, 5, 6, 7, 8, 9, 10})); // the current tab is last: from the left
    EXPECT_GE(r.width, 1200);
    r = layoutTabRow(ten, 3, 12000);
    // With tab 3 current, 8, 9 and 10 go and the current tab stays in the row.
    EXPECT_EQ(r.inRow, (QList<int>{1, 2, 3, 4, 5, 6, 7})); // otherwise from the right
    // The width is a multiple of 30 twips, so the 1371 from the division cannot stand as it is.
    EXPECT_EQ(r.width % 30, 0);
    // A wide window gives every header at most 2400 twips.
    r = layoutTabRow({1, 2}, 2, 30000);
    EXPECT_EQ(r.inRow.size(), 2);
    // The division gives (30000 - 120 - 1980) / 2 = 13950, far above the upper limit.
    EXPECT_EQ(r.width, 2400);
    // No tabs give an empty row; the width formula divides by the number of headers and has no
    // meaning here.
    EXPECT_TRUE(layoutTabRow({}, 0, 12000).inRow.isEmpty());
    // One header stays, however narrow the window.
    EXPECT_EQ(layoutTabRow({1, 2}, 2, 3000).inRow, QList<int>{2});
}

} // namespace

namespace {

// The same link can go to different places depending on the pane it was clicked in. List pages
// stay in the list pane, play and goto pages go to the content pane, other service pages open a
// web window, and an .html page goes to the system browser.
TEST(AssistantSideLinks, MusicAndBookRouting)
{
    const QString list = kBase + QStringLiteral("/2005/music/index.asp");
    const QString books = kBase + QStringLiteral("/2005/book/index.asp");
    const struct {
        SidePage page;
        const char* html;
        SideRoute::Target target;
        // Written without the service's address, which the comparison puts in front.
        const char* address;
    } cases[] = {
        {SidePage::MusicList, "<a href=\"index.asp?p=2#\">2</a>", SideRoute::ListPane, "/2005/music/index.asp?p=2"},
        {SidePage::MusicList, "<a href=\"SG.play.asp?id=3\">s</a>", SideRoute::ContentPane, "/2005/music/SG.play.asp?id=3"},
        {SidePage::MusicList, "<a href=\"/2005/music/add_form.asp\">a</a>", SideRoute::WebWindow, "/2005/music/add_form.asp"},
        {SidePage::MusicPlayer, "<a href=\"SG.play.asp?id=4\">s</a>", SideRoute::ContentPane, "/2005/music/SG.play.asp?id=4"},
        {SidePage::MusicPlayer, "<a href=\"info.asp?id=4\">i</a>", SideRoute::WebWindow, "/2005/music/info.asp?id=4"},
        {SidePage::BookList, "<a href=\"index.asp?c=1\">c</a>", SideRoute::ListPane, "/2005/book/index.asp?c=1"},
        {SidePage::BookList, "<a href=\"goto.asp?id=7\">b</a>", SideRoute::ContentPane, "/2005/book/goto.asp?id=7"},
        {SidePage::BookList, "<a href=\"about.asp\">b</a>", SideRoute::WebWindow, "/2005/book/about.asp"},
        {SidePage::BookList, "<a href=\"/doc/a.html\">b</a>", SideRoute::SystemBrowser, "/doc/a.html"},
        {SidePage::BookContent, "<a href=\"dr.asp?id=7\">d</a>", SideRoute::WebWindow, "/2005/book/dr.asp?id=7"},
        {SidePage::BookContent, "<a href=\"goto.asp?id=7&amp;p=2\">n</a>", SideRoute::ContentPane, "/2005/book/goto.asp?id=7&p=2"},
    };
    for (const auto& c : cases) {
        // Chooses the page that relative links start from: "index.asp?p=2#" becomes a music
        // address for the music panes, and "goto.asp?id=7" a book address for the book panes.
        const bool music = c.page == SidePage::MusicList || c.page == SidePage::MusicPlayer;
        const SideRoute r = routeSideLink(c.page, QString::fromUtf8(c.html), music ? list : books, kBase);
        EXPECT_EQ(r.target, c.target) << c.html;
        EXPECT_EQ(r.address, kBase + c.address) << c.html;
    }
    // A link that loads the list anew also asks for the waiting state.
    EXPECT_TRUE(routeSideLink(SidePage::MusicList, "<a href=\"index.asp\">x</a>", list, kBase).waiting);
    // The player's page is blanked when its title lacks the 《 》 marks, as the next check shows by
    // contrast.
    EXPECT_TRUE(sidePaneBlanked(SidePage::MusicPlayer, kBase + "/2005/music/p.asp", "no title mark", kBase));
    EXPECT_FALSE(sidePaneBlanked(SidePage::MusicPlayer, kBase + "/2005/music/SG.play.asp", "《歌》", kBase));
    EXPECT_FALSE(sidePaneBlanked(SidePage::MusicList, kBase + "/2005/music/index.asp", "list", kBase));
    // A list page from another host is blanked, although its title is the same as in the accepted
    // case above.
    EXPECT_TRUE(sidePaneBlanked(SidePage::BookList, "http://localhost:1/x.asp", "list", kBase));
    // This title blanks the content pane even though the address is on the service.
    EXPECT_TRUE(sidePaneBlanked(SidePage::BookContent, kBase + "/x.asp", "Internet Explorer", kBase));
    // An empty pane is left alone despite its missing title, so it is not blanked over and over.
    EXPECT_FALSE(sidePaneBlanked(SidePage::MusicPlayer, "about:blank", "", kBase));
}

} // namespace
