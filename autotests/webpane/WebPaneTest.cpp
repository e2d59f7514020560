#include "LoopbackServer.h"

#include "platform/Form.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ScopedClock.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// One pane for the whole suite: the engine starts once per test process.
class WebPaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pane = new WebPane;
        s_pane->resize(800, 600);
        s_pane->show();
    }
    static void TearDownTestSuite()
    {
        delete s_pane;
        s_pane = nullptr;
    }
    void SetUp() override
    {
        pane().setKeyRules(blockedKeyRules());
        pane().setTypingAllowed(true);
        pane().setSelectionAllowed(true);
        pane().setDragAllowed(false);
        pane().setLinkRouting(true);
        pane().setPassedLinkTexts({});
        pane().setInputRules({});
    }
    void TearDown() override { QObject::disconnect(s_pane, nullptr, nullptr, nullptr); }

    static WebPane& pane() { return *s_pane; }

    // Writes a document and fails the test when it does not complete.
    static void write(const QString& html, const QUrl& base = {})
    {
        ASSERT_TRUE(pane().writeDocument(html, base)) << html.left(80).toStdString();
    }

    // The centre of an element, in the view's coordinates.
    static QPoint centreOf(const QString& id)
    {
        const QVariantList xy = pane()
                                    .evaluate(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                             ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                                  .arg(id))
                                    .toList();
        return xy.size() == 2 ? QPoint(int(xy[0].toDouble()), int(xy[1].toDouble())) : QPoint();
    }

    static QWidget* input()
    {
        QWidget* proxy = pane().view()->focusProxy();
        return proxy ? proxy : pane().view();
    }

    static WebPane* s_pane;
};

WebPane* WebPaneTest::s_pane = nullptr;

} // namespace

TEST_F(WebPaneTest, ReadsAndWritesTheDocument)
{
    write(QStringLiteral("<html><head><title>t</title></head><body><p id=greet>Hello <b>there</b></p>"
                         "<input id=city value='上海'><input name=zip value=200000><textarea id=note>n1</textarea>"
                         "<div id=box contenteditable=true>edit me</div><a id=rel href='page.asp'>rel</a></body></html>"),
          QUrl(QStringLiteral("http://127.0.0.1:8765/base/")));

    EXPECT_TRUE(pane().documentHtml().startsWith(QStringLiteral("<html><head><title>t</title>")));
    EXPECT_TRUE(pane().bodyHtml().startsWith(QStringLiteral("<p id=\"greet\">Hello <b>there</b></p>")));
    EXPECT_TRUE(pane().bodyText().startsWith(QStringLiteral("Hello there")));
    EXPECT_TRUE(pane().documentText().contains(QStringLiteral("edit me")));
    // Relative addresses resolve against the base address.
    EXPECT_EQ(pane().evaluate(QStringLiteral("document.getElementById('rel').href")).toString(),
              QStringLiteral("http://127.0.0.1:8765/base/page.asp"));

    // Elements by id, else by name; a missing element reads empty.
    EXPECT_EQ(pane().elementValue(QStringLiteral("city")), QStringLiteral("上海"));
    EXPECT_EQ(pane().elementValue(QStringLiteral("zip")), QStringLiteral("200000"));
    EXPECT_EQ(pane().elementValue(QStringLiteral("note")), QStringLiteral("n1"));
    EXPECT_EQ(pane().elementHtml(QStringLiteral("greet")), QStringLiteral("Hello <b>there</b>"));
    EXPECT_EQ(pane().elementText(QStringLiteral("greet")), QStringLiteral("Hello there"));
    EXPECT_TRUE(pane().hasElement(QStringLiteral("zip")));
    EXPECT_FALSE(pane().hasElement(QStringLiteral("nothing")));
    EXPECT_EQ(pane().elementValue(QStringLiteral("nothing")), QString());
    EXPECT_FALSE(pane().setElementValue(QStringLiteral("nothing"), QStringLiteral("x")));

    // Values that would break a script written by hand go through unchanged.
    const QString tricky = QStringLiteral("it's \"quoted\" \\ </script> %1 \u2028 新");
    EXPECT_TRUE(pane().setElementValue(QStringLiteral("zip"), tricky));
    EXPECT_EQ(pane().elementValue(QStringLiteral("zip")), tricky);

    EXPECT_TRUE(pane().insertAdjacentHtml(QStringLiteral("beforeEnd"), QStringLiteral("<p id=tail>tail</p>")));
    EXPECT_TRUE(pane().bodyHtml().endsWith(QStringLiteral("<p id=\"tail\">tail</p>")));
    EXPECT_TRUE(pane().insertAdjacentHtml(QStringLiteral("afterBegin"), QStringLiteral("<i>x</i>"), QStringLiteral("greet")));
    EXPECT_EQ(pane().elementHtml(QStringLiteral("greet")), QStringLiteral("<i>x</i>Hello <b>there</b>"));
    EXPECT_FALSE(pane().insertAdjacentHtml(QStringLiteral("nowhere"), QStringLiteral("<i>x</i>")));

    // Editing commands act on the document.
    pane().evaluate(QStringLiteral("(function(){var b=document.getElementById('box');b.focus();"
                                   "document.getSelection().selectAllChildren(b);return true;})()"));
    EXPECT_TRUE(pane().execCommand(QStringLiteral("bold")));
    EXPECT_EQ(pane().elementHtml(QStringLiteral("box")), QStringLiteral("<b>edit me</b>"));
    EXPECT_EQ(pane().activeElementTag(), QStringLiteral("DIV"));
    EXPECT_TRUE(pane().activeElementHtml().startsWith(QStringLiteral("<div id=\"box\"")));
    EXPECT_TRUE(pane().execCommand(QStringLiteral("insertText"), QStringLiteral("typed")));
    EXPECT_EQ(pane().elementText(QStringLiteral("box")), QStringLiteral("typed"));
    EXPECT_TRUE(pane().execCommand(QStringLiteral("SelectAll")));
    EXPECT_FALSE(pane().evaluate(QStringLiteral("document.getSelection().toString()")).toString().isEmpty());
    EXPECT_TRUE(pane().execCommand(QStringLiteral("Unselect")));
    EXPECT_TRUE(pane().evaluate(QStringLiteral("document.getSelection().toString()")).toString().isEmpty());

    EXPECT_TRUE(pane().setBodyHtml(QStringLiteral("<div style='height:5000px'>tall</div>")));
    EXPECT_EQ(pane().bodyText(), QStringLiteral("tall"));
    EXPECT_TRUE(pane().setScrollTop(1200));
    EXPECT_EQ(pane().scrollTop(), 1200);

    // A script that throws answers with nothing; one that takes too long is given up.
    bool ok = false;
    EXPECT_TRUE(pane().evaluate(QStringLiteral("throw new Error('x')"), &ok).isNull());
    EXPECT_TRUE(ok);
    pane().evaluate(QStringLiteral("var t=Date.now();while(Date.now()-t<400){}1"), &ok, 50);
    EXPECT_FALSE(ok);
    EXPECT_EQ(pane().evaluate(QStringLiteral("6*7"), &ok).toInt(), 42);
    EXPECT_TRUE(ok);
}

TEST_F(WebPaneTest, WritesDocumentsTooLargeForADataAddress)
{
    // The engine takes at most 2 MB in a data: address, the document percent-encoded.
    QString html = QStringLiteral("<html><body><p id=first>first</p>");
    const QString row = QStringLiteral("<p>测验结果 row of the report that repeats for a while ........</p>");
    const qsizetype rowEncoded = row.toUtf8().toPercentEncoding().size();
    for (qsizetype encoded = 0; encoded < 2100 * 1024; encoded += rowEncoded)
        html += row;
    html += QStringLiteral("<a id=last href='/qem/about/7.asp'>last</a></body></html>");
    write(html, QUrl(QStringLiteral("http://127.0.0.1:8765/big/")));
    EXPECT_EQ(pane().elementText(QStringLiteral("first")), QStringLiteral("first"));
    EXPECT_EQ(pane().evaluate(QStringLiteral("document.getElementById('last').href")).toString(),
              QStringLiteral("http://127.0.0.1:8765/qem/about/7.asp"));
    EXPECT_GT(pane().bodyHtml().size(), html.size() - 200);

    // Its links are routed like any other document's.
    QSignalSpy clicks(&pane(), &WebPane::linkClicked);
    pane().runScript(QStringLiteral("document.getElementById('last').click()"));
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 1; }, 5000));
    EXPECT_EQ(linkTarget(clicks.at(0).at(0).toString()), QStringLiteral("/qem/about/7.asp"));
}

TEST_F(WebPaneTest, LinkClicksReachTheProgramAndAreCancelled)
{
    write(QStringLiteral("<html><body style='margin:0'>"
                         "<a id=intro href=\"http://127.0.0.1:8765/qem/about/12.asp?a=1&amp;b=2\" style='display:block;"
                         "width:300px;height:40px'>intro</a>"
                         "<a id=inner href='/x.asp'><span id=deep style='display:block;width:300px;height:40px'>deep</span></a>"
                         "<p id=plain style='height:40px'>plain text</p>"
                         "<a id=script href=\"javascript:void(document.title='ran')\">script</a>"
                         "<a id=hash href='#down'>hash</a><div style='height:3000px'></div><p id=down>down</p>"
                         "</body></html>"));
    const QUrl before = pane().url();
    QSignalSpy clicks(&pane(), &WebPane::linkClicked);
    QSignalSpy navigations(&pane(), &WebPane::beforeNavigate);

    // A real mouse click on a link.
    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("intro")));
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 1; }, 5000));
    const QString html = clicks.at(0).at(0).toString();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<a id=\"intro\" href=\""))) << html.toStdString();
    EXPECT_EQ(linkTarget(html), QStringLiteral("http://127.0.0.1:8765/qem/about/12.asp?a=1&b=2"));

    // A click inside a link reports the link itself.
    pane().runScript(QStringLiteral("document.getElementById('deep').click()"));
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 2; }, 5000));
    EXPECT_TRUE(clicks.at(1).at(0).toString().startsWith(QStringLiteral("<a id=\"inner\"")));

    // Anything but a link is left alone and not reported.
    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("plain")));
    pane().runScript(QStringLiteral("document.getElementById('script').click()"));
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 3; }, 5000));
    pumpFor(200);
    EXPECT_EQ(clicks.count(), 3);
    // None of them navigated, and the script link did not run.
    EXPECT_EQ(navigations.count(), 0);
    EXPECT_EQ(pane().url(), before);
    EXPECT_NE(pane().title(), QStringLiteral("ran"));

    // Links the program lets through go on in the page, unreported.
    pane().setPassedLinkTexts({QStringLiteral("#down")});
    pane().runScript(QStringLiteral("document.getElementById('hash').click()"));
    EXPECT_TRUE(waitUntil([&] { return pane().url().fragment() == QStringLiteral("down"); }, 5000));
    pane().setPassedLinkTexts({});

    // With routing off every link goes on as usual.
    pane().setLinkRouting(false);
    const int reported = clicks.count();
    pane().runScript(QStringLiteral("document.getElementById('hash').href='#plain';"
                                    "document.getElementById('hash').click()"));
    EXPECT_TRUE(waitUntil([&] { return pane().url().fragment() == QStringLiteral("plain"); }, 5000));
    EXPECT_EQ(clicks.count(), reported);
}

TEST_F(WebPaneTest, InputClicksFollowTheRulesPushedToThePage)
{
    write(QStringLiteral("<html><body>"
                         "<input type=checkbox id=keepme name=k value=on><input type=checkbox id=box name=b value=v1>"
                         "<div><div><form onsubmit='document.title=\"sent\";return false;'><input type=checkbox id=inform>"
                         "</form></div><input type=checkbox id=nearform></div>"
                         "<div><div><div><div><div><div><div><div><div><div><div><input type=checkbox id=deep>"
                         "</div></div></div></div></div></div></div></div></div></div></div><form></form>"
                         "</body></html>"));
    QSignalSpy inputs(&pane(), &WebPane::inputClicked);
    auto click = [&](const char* id) {
        const int before = int(inputs.count());
        pane().runScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
        EXPECT_TRUE(waitUntil([&] { return inputs.count() > before; }, 5000)) << id;
        return pane().evaluate(QStringLiteral("document.getElementById('%1').checked").arg(QLatin1String(id))).toBool();
    };
    // Without rules an INPUT is the page's own and is not reported.
    pane().runScript(QStringLiteral("document.getElementById('box').click()"));
    pumpFor(200);
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_TRUE(pane().evaluate(QStringLiteral("document.getElementById('box').checked")).toBool());

    // Reported, cancelled except for the kept ids.
    pane().setInputRules({true, {QStringLiteral("keepme")}, false});
    EXPECT_TRUE(click("box")); // still ticked: the click's default was cancelled
    EXPECT_TRUE(click("keepme"));
    EXPECT_FALSE(click("inform"));
    ASSERT_EQ(inputs.count(), 3);
    EXPECT_EQ(inputs.at(0), (QVariantList{QStringLiteral("INPUT"), QStringLiteral("box"), QStringLiteral("b"), QStringLiteral("v1")}));
    EXPECT_EQ(inputs.at(1).at(1).toString(), QStringLiteral("keepme"));

    // The form rule: a form among the ten nearest ancestors (itself or inside one) keeps it.
    pane().setInputRules({true, {}, true});
    EXPECT_TRUE(click("inform"));
    EXPECT_TRUE(click("nearform"));
    EXPECT_FALSE(click("deep"));
}

// A page from another site shown in a pane, doing what it can against the program: it looks for
// the pane's script and channel, switches INPUT reports on, raises clicks, keys and menus of its
// own, and reads the clipboard.
TEST_F(WebPaneTest, AForeignPageDrivesNothingAndReadsNoClipboard)
{
    LoopbackServer server;
    const QString page = QStringLiteral(
        "<html><body style='margin:0'>"
        "<input type=checkbox id=box style='display:block;width:80px;height:80px;margin:0'>"
        "<a id=go href='/popup?from=page' style='display:block;width:200px;height:40px'>go</a>"
        "<textarea id=t></textarea>"
        "<script>"
        "window.found={pane:typeof window.__qemPane,qt:typeof qt};"
        "try{window.__qemPane.configure({keys:[],typing:true,select:true,drag:true,links:true,pass:[],"
        "inputs:{report:true,keep:[],form:false}});}catch(e){}"
        "var n=0,timer=setInterval(function(){"
        "document.getElementById('box').click();document.getElementById('go').click();"
        "window.dispatchEvent(new KeyboardEvent('keydown',{keyCode:65}));"
        "document.getElementById('t').dispatchEvent(new MouseEvent('contextmenu',{bubbles:true}));"
        "if(++n===25){clearInterval(timer);document.title='done';}},20);"
        "</script></body></html>");
    QUrl address = server.url(QStringLiteral("/page"));
    address.setQuery(QStringLiteral("html=") + QString::fromLatin1(QUrl::toPercentEncoding(page)));
    const QString site = server.url(QStringLiteral("/")).toString();
    // The service is elsewhere: the same port on another host name.
    const QString service = QStringLiteral("http://localhost:%1/").arg(server.url({}).port());

    QSignalSpy links(&pane(), &WebPane::linkClicked);
    QSignalSpy inputs(&pane(), &WebPane::inputClicked);
    QSignalSpy keys(&pane(), &WebPane::keyDown);
    QSignalSpy menus(&pane(), &WebPane::contextMenu);
    // INPUT reports off: the page cannot switch them on.
    pane().setInputRules({false, {}, false, {site}});
    pane().navigate(address);
    ASSERT_TRUE(pane().waitForLoad(10000));
    ASSERT_TRUE(waitUntil([] { return pane().title() == QStringLiteral("done"); }, 10000));
    pumpFor(200);
    // Twenty-five rounds of the page's own clicks, keys and menus: none reached the program.
    EXPECT_EQ(links.count(), 0);
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_EQ(keys.count(), 0);
    EXPECT_EQ(menus.count(), 0);
    EXPECT_EQ(server.count("/popup"), 0);
    // The page saw neither the pane's script nor the channel.
    EXPECT_EQ(pane().evaluate(QStringLiteral("found.pane+','+found.qt")).toString(), QStringLiteral("undefined,undefined"));

    // The member's own click on an INPUT: not reported while INPUT reports are off.
    const QPoint box = centreOf(QStringLiteral("box"));
    QTest::mouseClick(input(), Qt::LeftButton, {}, box);
    pumpFor(300);
    EXPECT_EQ(inputs.count(), 0);
    // Reports on, but the page is not the service's: still nothing.
    pane().setInputRules({true, {}, false, {service}});
    QTest::mouseClick(input(), Qt::LeftButton, {}, box);
    pumpFor(300);
    EXPECT_EQ(inputs.count(), 0);
    // The member's link click is routed on any page.
    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("go")));
    ASSERT_TRUE(waitUntil([&] { return links.count() == 1; }, 5000));
    // On the service's own page the same click is reported.
    pane().setInputRules({true, {}, false, {service, site}});
    QTest::mouseClick(input(), Qt::LeftButton, {}, box);
    ASSERT_TRUE(waitUntil([&] { return inputs.count() == 1; }, 5000));
    EXPECT_EQ(inputs.at(0).at(1).toString(), QStringLiteral("box"));
    // With routing off a link click is not reported.
    pane().setLinkRouting(false);
    pane().evaluate(QStringLiteral("document.getElementById('go').href='#x';0"));
    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("go")));
    pumpFor(300);
    EXPECT_EQ(links.count(), 1);

    // The clipboard: the page can neither paste it nor read it; the program still pastes.
    QGuiApplication::clipboard()->setText(QStringLiteral("secret-4711"));
    EXPECT_EQ(pane()
                  .evaluate(QStringLiteral("(function(){var t=document.getElementById('t');t.focus();"
                                           "var ok=document.execCommand('paste');return ok+':'+t.value;})()"))
                  .toString(),
              QStringLiteral("false:"));
    pane().evaluate(QStringLiteral("window.read='none';navigator.clipboard.readText().then(function(v){read=v;},"
                                   "function(){read='refused';});0"));
    // A refusal may also never answer; either way the text does not reach the page.
    waitUntil([] { return pane().evaluate(QStringLiteral("read")).toString() != QStringLiteral("none"); }, 2000);
    EXPECT_NE(pane().evaluate(QStringLiteral("read")).toString(), QStringLiteral("secret-4711"));
    EXPECT_TRUE(pane().execCommand(QStringLiteral("Paste")));
    EXPECT_TRUE(waitUntil([] { return pane().elementValue(QStringLiteral("t")) == QStringLiteral("secret-4711"); }, 5000))
        << pane().elementValue(QStringLiteral("t")).toStdString();
}

TEST_F(WebPaneTest, MessagePageWrittenIntoABlankDocumentRoutesItsLinks)
{
    // The message box's way: a blank page, then the message inserted at the end of its body.
    QSignalSpy complete(&pane(), &WebPane::documentComplete);
    pane().navigate(QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(waitUntil([&] { return complete.count() == 1; }, 10000));
    EXPECT_EQ(complete.at(0).at(0).toUrl(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(complete.at(0).at(1).toBool());
    ASSERT_TRUE(pane().insertAdjacentHtml(QStringLiteral("beforeEnd"),
                                          QStringLiteral("<table><tr><td><a id=m href=\"http://h/info.asp?id=3\">"
                                                         "more</a></td></tr></table>")));
    QSignalSpy clicks(&pane(), &WebPane::linkClicked);
    pane().runScript(QStringLiteral("document.getElementById('m').click()"));
    ASSERT_TRUE(waitUntil([&] { return clicks.count() == 1; }, 5000));
    EXPECT_EQ(linkTarget(clicks.at(0).at(0).toString()), QStringLiteral("http://h/info.asp?id=3"));
    pumpFor(100);
    EXPECT_EQ(pane().url(), QUrl(QStringLiteral("about:blank")));
}

TEST_F(WebPaneTest, KeyRulesDecideInThePage)
{
    // The page's own handler records what it sees.
    const QString page = QStringLiteral(
        "<html><body><input id=field><script>window.seen=[];"
        "document.addEventListener('keydown',function(e){seen.push(e.keyCode+(e.defaultPrevented?'x':''));});"
        "</script></body></html>");
    write(page);
    pane().view()->setFocus();
    pane().evaluate(QStringLiteral("document.getElementById('field').focus()"));
    QSignalSpy keys(&pane(), &WebPane::keyDown);
    auto seen = [] { return pane().evaluate(QStringLiteral("seen.join(',')")).toString(); };
    auto waitKeys = [&](int n) { return waitUntil([&] { return keys.count() >= n; }, 5000); };

    // Blocked keys reach the page as 67 and do nothing else; others pass.
    QTest::keyClick(input(), Qt::Key_A);
    QTest::keyClick(input(), Qt::Key_F5);
    QTest::keyClick(input(), Qt::Key_Escape);
    // Ctrl+A (which would select the field's text) is two key-downs: Ctrl, then A.
    QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input(), Qt::Key_B);
    ASSERT_TRUE(waitKeys(6));
    EXPECT_EQ(seen(), QStringLiteral("65,67x,67x,67x,67x,66"));
    EXPECT_EQ(pane().elementValue(QStringLiteral("field")), QStringLiteral("ab"));
    EXPECT_EQ(pane().evaluate(QStringLiteral("document.getElementById('field').selectionStart")).toInt(), 2);
    // The program hears the original keys and what the page did.
    const QList<QList<QVariant>> expected = {{65, false, false, false, int(KeyRule::Pass)},
                                             {116, false, false, false, int(KeyRule::Replace)},
                                             {27, false, false, false, int(KeyRule::Replace)},
                                             {17, true, false, false, int(KeyRule::Replace)},
                                             {65, true, false, false, int(KeyRule::Replace)},
                                             {66, false, false, false, int(KeyRule::Pass)}};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(keys.at(i), expected[i]) << i;

    // A window's own rules: Esc shows 0, End and Home pass even with Ctrl, a cancelled key
    // never reaches the page's handlers; the rules hold for the next document as well.
    KeyRule esc{27, false, KeyRule::Replace, 0};
    KeyRule end{35, false, KeyRule::Pass};
    KeyRule home{36, false, KeyRule::Pass};
    KeyRule f2{113, false, KeyRule::Cancel};
    KeyRule b{66, false, KeyRule::Replace, 67, false}; // the page sees 67, the letter is typed
    pane().setKeyRules(KeyRules{esc, end, home, f2, b} + blockedKeyRules());
    write(page);
    pane().evaluate(QStringLiteral("document.getElementById('field').focus()"));
    keys.clear();
    QTest::keyClick(input(), Qt::Key_Escape);
    QTest::keyClick(input(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(input(), Qt::Key_F2);
    QTest::keyClick(input(), Qt::Key_F5);
    QTest::keyClick(input(), Qt::Key_B);
    ASSERT_TRUE(waitKeys(6));
    EXPECT_EQ(seen(), QStringLiteral("0x,67x,35,67x,67"));
    EXPECT_EQ(pane().elementValue(QStringLiteral("field")), QStringLiteral("b"));
    EXPECT_EQ(keys.at(3).at(0).toInt(), 113);
    EXPECT_EQ(keys.at(3).at(4).toInt(), int(KeyRule::Cancel));

    // Typing refused: character keys do nothing in the page's fields. (The evaluation
    // makes sure the page has the new rules before the key arrives.)
    pane().setTypingAllowed(false);
    pane().evaluate(QStringLiteral("0"));
    keys.clear();
    QTest::keyClick(input(), Qt::Key_C);
    ASSERT_TRUE(waitKeys(1));
    pumpFor(100);
    EXPECT_EQ(pane().elementValue(QStringLiteral("field")), QStringLiteral("b"));
    pane().setTypingAllowed(true);
    pane().evaluate(QStringLiteral("0"));
    QTest::keyClick(input(), Qt::Key_D);
    ASSERT_TRUE(waitKeys(2));
    EXPECT_TRUE(waitUntil([&] { return pane().elementValue(QStringLiteral("field")) == QStringLiteral("bd"); }, 5000));
}

TEST_F(WebPaneTest, ContextMenuDraggingAndSelection)
{
    write(QStringLiteral("<html><body style='margin:0'><p id=text style='height:50px'>some text to select</p>"
                         "<script>window.menus=[];document.addEventListener('contextmenu',function(e){"
                         "menus.push(e.defaultPrevented);});"
                         "function fire(type){var ev=new Event(type,{bubbles:true,cancelable:true});"
                         "document.getElementById('text').dispatchEvent(ev);return ev.defaultPrevented;}</script>"
                         "</body></html>"));
    // A right click opens no menu: the page sees its menu refused, and the view shows none.
    QTest::mouseClick(input(), Qt::RightButton, {}, centreOf(QStringLiteral("text")));
    ASSERT_TRUE(waitUntil([] { return pane().evaluate(QStringLiteral("menus.length")).toInt() > 0; }, 5000));
    EXPECT_TRUE(pane().evaluate(QStringLiteral("menus[0]")).toBool());
    pumpFor(200);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible());

    // Dragging is refused unless allowed; selecting is allowed unless refused.
    auto refused = [](const char* type) { return pane().evaluate(QStringLiteral("fire('%1')").arg(QLatin1String(type))).toBool(); };
    EXPECT_TRUE(refused("dragstart"));
    EXPECT_FALSE(refused("selectstart"));
    pane().setDragAllowed(true);
    pane().setSelectionAllowed(false);
    EXPECT_FALSE(refused("dragstart"));
    EXPECT_TRUE(refused("selectstart"));
}

TEST_F(WebPaneTest, RightClicksReportTheElementTheLinkAndThePicture)
{
    LoopbackServer server;
    QList<ContextMenuEvent> events;
    QObject::connect(&pane(), &WebPane::contextMenu, [&](const ContextMenuEvent& e) { events << e; });
    pane().navigate(server.url(QStringLiteral("/pictures")));
    ASSERT_TRUE(pane().waitForLoad());
    ASSERT_TRUE(waitUntil([] { return pane().evaluate(QStringLiteral("document.getElementById('pic').complete")).toBool(); }, 5000));
    auto rightClick = [&](const char* id) {
        const qsizetype before = events.size();
        QTest::mouseClick(input(), Qt::RightButton, {}, centreOf(QLatin1String(id)));
        return waitUntil([&] { return events.size() > before; }, 5000);
    };

    // The picture inside a link: its address, text, own size, and its bytes as the page fetched them.
    ASSERT_TRUE(rightClick("pic"));
    const ContextMenuEvent pic = events.last();
    EXPECT_EQ(pic.tag, QStringLiteral("IMG"));
    EXPECT_EQ(pic.id, QStringLiteral("pic"));
    EXPECT_EQ(pic.imageSrc, server.url(QStringLiteral("/picture.png")).toString());
    EXPECT_EQ(pic.imageAlt, QStringLiteral("a green box"));
    EXPECT_EQ(pic.imageWidth, 7);
    EXPECT_EQ(pic.imageHeight, 4);
    EXPECT_EQ(pic.imageBytes, LoopbackServer::picturePng().size());
    EXPECT_TRUE(pic.linkHtml.startsWith(QStringLiteral("<a id=\"link\" href=\"/popup?x=1\">"))) << pic.linkHtml.toStdString();
    EXPECT_EQ(pic.linkHref, server.url(QStringLiteral("/popup?x=1")).toString());
    EXPECT_TRUE(pic.outerHtml.startsWith(QStringLiteral("<img id=\"pic\"")));

    // A text box takes the focus; plain text is neither link nor picture.
    ASSERT_TRUE(rightClick("box"));
    EXPECT_EQ(events.last().tag, QStringLiteral("INPUT"));
    EXPECT_EQ(events.last().activeTag, QStringLiteral("INPUT"));
    ASSERT_TRUE(rightClick("plain"));
    const ContextMenuEvent plain = events.last();
    EXPECT_EQ(plain.tag, QStringLiteral("P"));
    EXPECT_TRUE(plain.linkHtml.isEmpty());
    EXPECT_TRUE(plain.imageSrc.isEmpty());
    EXPECT_EQ(plain.imageBytes, -1);
    EXPECT_EQ(plain.position, centreOf(QStringLiteral("plain")));
    // No menu of the browser's own shows, and following nothing.
    pumpFor(200);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible());
    EXPECT_EQ(server.count("/popup"), 0);
}

TEST_F(WebPaneTest, NavigationEventsAndFormPosts)
{
    LoopbackServer server;
    QStringList events;
    QObject::connect(&pane(), &WebPane::beforeNavigate, [&](const QUrl& url, bool mainFrame, bool* cancel) {
        events << QStringLiteral("before %1%2").arg(url.path(), mainFrame ? QString() : QStringLiteral(" (frame)"));
        if (url.path() == QStringLiteral("/refused"))
            *cancel = true;
    });
    QObject::connect(&pane(), &WebPane::navigateComplete, [&](const QUrl& url) { events << QStringLiteral("navigated ") + url.path(); });
    QObject::connect(&pane(), &WebPane::documentComplete, [&](const QUrl& url, bool ok) {
        events << QStringLiteral("complete %1 %2").arg(url.path()).arg(ok);
    });
    QSignalSpy progress(&pane(), &WebPane::progressChanged);
    QSignalSpy titles(&pane(), &WebPane::titleChanged);

    // A document the program writes is not asked about.
    write(QStringLiteral("<html><body>written</body></html>"));
    EXPECT_TRUE(events.filter(QStringLiteral("before")).isEmpty()) << events.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(events.last().startsWith(QStringLiteral("complete ")) && events.last().endsWith(QStringLiteral(" 1")))
        << events.join(QLatin1Char('|')).toStdString();
    events.clear();

    // A form post: the body byte for byte (a zero byte included) and the extra headers.
    const QByteArray body("name=a+b&card=12\0", 17);
    pane().navigatePost(server.url(QStringLiteral("/echo")), body, "X-Test: form\r\nUser-Agent: QemTest/1\r\n");
    ASSERT_TRUE(pane().waitForLoad(10000));
    const LoopbackServer::Request post = server.last("/echo");
    EXPECT_EQ(post.method, QByteArray("POST"));
    EXPECT_EQ(post.body, body);
    EXPECT_EQ(post.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(post.headers.value("x-test"), QByteArray("form"));
    EXPECT_EQ(post.headers.value("user-agent"), QByteArray("QemTest/1"));
    EXPECT_EQ(pane().elementText(QStringLiteral("body")), QString::fromLatin1(body.toHex()));
    EXPECT_EQ(events, QStringList({QStringLiteral("before /echo"), QStringLiteral("navigated /echo"),
                                   QStringLiteral("complete /echo 1")}));
    ASSERT_GT(progress.count(), 0);
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    EXPECT_TRUE(waitUntil([&] { return !titles.isEmpty() && titles.last().at(0).toString() == QStringLiteral("echo"); }, 5000));
    EXPECT_EQ(pane().title(), QStringLiteral("echo"));

    // A given Content-Type is kept; an empty body is still a post.
    pane().navigatePost(server.url(QStringLiteral("/echo")), QByteArray(), "Content-Type: text/plain\r\n");
    ASSERT_TRUE(pane().waitForLoad(10000));
    EXPECT_EQ(server.last("/echo").method, QByteArray("POST"));
    EXPECT_EQ(server.last("/echo").headers.value("content-type"), QByteArray("text/plain"));

    // The same address twice loads twice; a plain navigation is a GET with its headers.
    events.clear();
    const int before = server.count("/echo");
    pane().navigate(server.url(QStringLiteral("/echo?q=1")), "X-Test: get\r\n");
    ASSERT_TRUE(pane().waitForLoad(10000));
    pane().navigate(server.url(QStringLiteral("/echo?q=1")), "X-Test: get\r\n");
    ASSERT_TRUE(pane().waitForLoad(10000));
    EXPECT_EQ(server.count("/echo"), before + 2);
    EXPECT_EQ(server.last("/echo").method, QByteArray("GET"));
    EXPECT_EQ(server.last("/echo").headers.value("x-test"), QByteArray("get"));
    EXPECT_EQ(events.count(QStringLiteral("complete /echo 1")), 2);
    EXPECT_EQ(events.count(QStringLiteral("navigated /echo")), 2);

    // A newer navigation takes over from one still running: only the newer one completes.
    events.clear();
    pane().navigate(server.url(QStringLiteral("/slow")));
    pane().navigate(server.url(QStringLiteral("/echo?second=1")));
    ASSERT_TRUE(pane().waitForLoad(10000));
    EXPECT_EQ(pane().url(), server.url(QStringLiteral("/echo?second=1")));
    EXPECT_EQ(events.filter(QStringLiteral("complete")), QStringList{QStringLiteral("complete /echo 1")});

    // A stopped load completes nothing and keeps the page.
    events.clear();
    const int slowBefore = server.count("/slow");
    pane().navigate(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(waitUntil([&] { return server.count("/slow") > slowBefore; }, 5000));
    EXPECT_TRUE(pane().isLoading());
    pane().stop();
    ASSERT_TRUE(pane().waitForLoad(3000));
    EXPECT_TRUE(events.filter(QStringLiteral("complete")).isEmpty()) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pane().url(), server.url(QStringLiteral("/echo?second=1")));

    // A refused navigation leaves the page as it was and completes nothing.
    events.clear();
    const QUrl current = pane().url();
    pane().navigate(server.url(QStringLiteral("/refused")));
    EXPECT_TRUE(pane().waitForLoad(10000));
    pane().runScript(QStringLiteral("location.href='/refused'"));
    pumpFor(300);
    EXPECT_EQ(events, QStringList({QStringLiteral("before /refused"), QStringLiteral("before /refused")}));
    EXPECT_EQ(pane().url(), current);
    EXPECT_EQ(server.count("/refused"), 0);
    EXPECT_FALSE(pane().isLoading());

    // Navigations the page starts itself are asked about too.
    events.clear();
    pane().runScript(QStringLiteral("location.href='/echo?from=page'"));
    ASSERT_TRUE(waitUntil([&] { return events.contains(QStringLiteral("complete /echo 1")); }, 10000));
    EXPECT_EQ(events.first(), QStringLiteral("before /echo"));

    // A page that cannot be loaded completes with ok false.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    events.clear();
    pane().navigate(QUrl(QStringLiteral("http://127.0.0.1:%1/gone").arg(port)));
    ASSERT_TRUE(pane().waitForLoad(10000));
    EXPECT_EQ(events.last(), QStringLiteral("complete /gone 0"));
}

TEST_F(WebPaneTest, NewWindowsAreRefusedAndReported)
{
    LoopbackServer server;
    write(QStringLiteral("<html><body><p>opener</p></body></html>"), server.url(QStringLiteral("/")));
    const QUrl before = pane().url();
    QSignalSpy windows(&pane(), &WebPane::newWindowRequested);
    pane().runScript(QStringLiteral("window.open('/popup?w=1')"));
    ASSERT_TRUE(waitUntil([&] { return windows.count() == 1; }, 5000));
    EXPECT_EQ(windows.at(0).at(0).toUrl(), server.url(QStringLiteral("/popup?w=1")));
    pumpFor(300);
    EXPECT_EQ(server.count("/popup"), 0);
    EXPECT_EQ(pane().url(), before);
    EXPECT_EQ(pane().bodyText(), QStringLiteral("opener"));
}

TEST_F(WebPaneTest, PrintsToPdf)
{
    write(QStringLiteral("<html><body><h1>报告 Report</h1><p>Item Response</p></body></html>"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(pane().printToPdf(path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 500);
    // A file that cannot be written is a failure.
    EXPECT_FALSE(pane().printToPdf(dir.filePath(QStringLiteral("missing/folder/report.pdf"))));
}


TEST_F(WebPaneTest, WorksUnderTheManualClock)
{
    // Program tests drive windows on a manual clock; the pane's waits must still see the
    // engine answer.
    ScopedManualClock clock;
    write(QStringLiteral("<html><body><input id=v value=7></body></html>"));
    EXPECT_EQ(pane().elementValue(QStringLiteral("v")), QStringLiteral("7"));
    EXPECT_TRUE(pane().setElementValue(QStringLiteral("v"), QStringLiteral("8")));
    EXPECT_EQ(pane().elementValue(QStringLiteral("v")), QStringLiteral("8"));
}

namespace {

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

QStringList childCommandLines()
{
    QStringList commands;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || parentOf(pid) != QCoreApplication::applicationPid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly))
            commands << QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
    }
    return commands;
}

} // namespace

TEST(EngineSwitches, OneRendererAndNoZygoteWithoutTheSandbox)
{
    struct Case {
        const char* given;
        const char* sandboxSetting;
        const char* expected;
    };
    const Case cases[] = {
        {"", "", "--renderer-process-limit=1"},
        {"", "1", "--renderer-process-limit=1 --no-zygote"},
        {"--no-sandbox", "", "--no-sandbox --renderer-process-limit=1 --no-zygote"},
        // Only a sandbox surely off drops the zygote: the engine refuses to start without it
        // otherwise.
        {"", "0", "--renderer-process-limit=1"},
        {"", "yes", "--renderer-process-limit=1"},
        // The environment's own choices stand.
        {"--renderer-process-limit=3", "1", "--renderer-process-limit=3 --no-zygote"},
        {"--no-zygote --no-sandbox", "", "--no-zygote --no-sandbox --renderer-process-limit=1"},
        {"--single-process", "1", "--single-process"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineSwitches(c.given, c.sandboxSetting), QByteArray(c.expected)) << c.given << " / " << c.sandboxSetting;
}

TEST_F(WebPaneTest, PanesShareTheProfileAndARendererAndAClosedPaneFreesItsPage)
{
    write(QStringLiteral("<html><body>first</body></html>"));
    auto* window = new Form(QStringLiteral("FrmPaneProbe"), QStringLiteral("webpane-tests"));
    auto* second = new WebPane(window);
    second->resize(400, 300);
    window->Show();
    ASSERT_TRUE(second->writeDocument(QStringLiteral("<html><body>second</body></html>")));
    EXPECT_EQ(second->bodyText(), "second");

    EXPECT_EQ(second->page()->profile(), webProfile());
    EXPECT_EQ(pane().page()->profile(), webProfile());
    EXPECT_GT(second->page()->renderProcessPid(), 0);
    EXPECT_EQ(second->page()->renderProcessPid(), pane().page()->renderProcessPid());
    // The tests run without the sandbox: the renderer is this process's own child, and no
    // zygote process stands beside it.
    EXPECT_EQ(parentOf(second->page()->renderProcessPid()), QCoreApplication::applicationPid());
    for (const QString& command : childCommandLines())
        EXPECT_FALSE(command.contains(QLatin1String("--type=zygote"))) << command.toStdString();

    // Closing the window ends the pane and its page with it.
    QPointer<QWebEnginePage> page = second->page();
    QPointer<Form> closed = window;
    EXPECT_TRUE(window->Unload());
    // A test runs no event loop of its own, where a program's would delete the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(page);
    EXPECT_EQ(pane().bodyText(), "first");
}

TEST_F(WebPaneTest, ADocumentFromOutsideRunsNothingAndGoesNowhere)
{
    LoopbackServer server;
    const QString leak = server.url(QStringLiteral("/echo")).toString();
    // Raw, uncleaned markup: the pane alone must keep it from running and from leaving.
    const QString html =
        QStringLiteral("<html><head><title>inert</title>"
                       "<meta http-equiv=refresh content=\"0;url=%1?refresh\"></head>"
                       "<body style='margin:0' onload=\"document.title='onload'\">"
                       "<img src=x onerror=\"document.title='onerror';new Image().src='%1?img'\">"
                       "<script>document.title='script'</script>"
                       "<a id=js href=\"javascript:document.title='link'\" style='display:block;height:40px'>js</a>"
                       "<a id=web href=\"%1?web\" style='display:block;height:40px'>web</a>"
                       "<iframe src=\"%1?frame\"></iframe><p id=text>report text</p></body></html>")
            .arg(leak);
    QSignalSpy clicks(&pane(), &WebPane::linkClicked);
    QSignalSpy navigations(&pane(), &WebPane::beforeNavigate);
    ASSERT_TRUE(pane().writeInertDocument(html));
    EXPECT_TRUE(pane().isInert());
    const QUrl shown = pane().url();
    // Reads still work; the document has an opaque origin, neither a file nor a web site.
    EXPECT_EQ(pane().elementText(QStringLiteral("text")), QStringLiteral("report text"));
    EXPECT_EQ(pane().evaluate(QStringLiteral("location.protocol")).toString(), QStringLiteral("data:"));
    EXPECT_EQ(pane().evaluate(QStringLiteral("String(window.origin)")).toString(), QStringLiteral("null"));

    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("js")));
    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("web")));
    pane().reload();
    pumpFor(1500);
    EXPECT_EQ(pane().title(), QStringLiteral("inert"));
    EXPECT_EQ(pane().url(), shown);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(navigations.count(), 0);
    EXPECT_EQ(server.count("/echo"), 0);

    // The program's next document is an ordinary one again: its script runs, its links are routed.
    write(QStringLiteral("<html><body style='margin:0'><a id=next href='/n.asp' style='display:block;height:40px'>n</a>"
                         "<script>document.title='ran'</script></body></html>"));
    EXPECT_FALSE(pane().isInert());
    EXPECT_EQ(pane().title(), QStringLiteral("ran"));
    QTest::mouseClick(input(), Qt::LeftButton, {}, centreOf(QStringLiteral("next")));
    EXPECT_TRUE(waitUntil([&] { return clicks.count() == 1; }, 5000));
}

TEST_F(WebPaneTest, ADocumentFromOutsideFetchesPicturesFromTheAllowedSiteOnly)
{
    LoopbackServer service;
    LoopbackServer elsewhere;
    const QString html = QStringLiteral("<html><body><img id=own src=\"%1\"><img id=other src=\"%2\">"
                                        "<p style=\"background:url('%3')\">styled</p><p id=text>report</p></body></html>")
                             .arg(service.url(QStringLiteral("/picture.png")).toString(),
                                  elsewhere.url(QStringLiteral("/picture.png")).toString(),
                                  elsewhere.url(QStringLiteral("/popup?css")).toString());
    ASSERT_TRUE(pane().writeInertDocument(html, {service.url(QStringLiteral("/")).toString()}));
    EXPECT_TRUE(waitUntil([&] { return service.count("/picture.png") == 1; }, 5000));
    EXPECT_TRUE(waitUntil([] { return pane().evaluate(QStringLiteral("document.getElementById('own').naturalWidth")).toInt() == 7; }, 5000));
    pumpFor(500);
    EXPECT_EQ(elsewhere.count("/picture.png"), 0);
    EXPECT_EQ(elsewhere.count("/popup"), 0);
    EXPECT_EQ(pane().evaluate(QStringLiteral("document.getElementById('other').naturalWidth")).toInt(), 0);

    // Without a site nothing is fetched at all; an ordinary document fetches as before.
    ASSERT_TRUE(pane().writeInertDocument(html));
    pumpFor(500);
    EXPECT_EQ(service.count("/picture.png"), 1);
    write(html);
    EXPECT_TRUE(waitUntil([&] { return elsewhere.count("/picture.png") == 1; }, 5000));
}

namespace {

TEST_F(WebPaneTest, ElementOperationsTakeTheirValuesAsData)
{
    write(QStringLiteral("<html><body><div id=list><p id=tpl style=\"display:none\" title=\"t\">row</p></div>"
                         "<div id=far style=\"margin-top:3000px\">far</div></body></html>"));
    EXPECT_EQ(pane().childCount("list"), 1);
    EXPECT_EQ(pane().childCount("missing"), -1);
    ASSERT_TRUE(pane().cloneElement("tpl", "row1"));
    ASSERT_TRUE(pane().cloneElement("tpl", "row2", "list"));
    EXPECT_EQ(pane().childCount("list"), 3);
    EXPECT_FALSE(pane().cloneElement("missing", "row3"));

    // Values that would break a script spliced together stay plain data.
    const QString hostile = QStringLiteral("x');document.body.innerHTML='gone';('\u2028\"</script>");
    ASSERT_TRUE(pane().setElementAttribute("row1", "title", hostile));
    EXPECT_EQ(pane().elementAttribute("row1", "title"), hostile);
    EXPECT_EQ(pane().elementAttribute("row1", "absent"), QString());
    EXPECT_FALSE(pane().setElementAttribute("row1", "bad name", "v"));
    EXPECT_EQ(pane().elementStyle("row2", "display"), "none");
    ASSERT_TRUE(pane().setElementStyle("row2", "display", "block"));
    EXPECT_EQ(pane().elementStyle("row2", "display"), "block");
    EXPECT_EQ(pane().elementText("row2"), "row");

    ASSERT_TRUE(pane().removeElement("row1"));
    EXPECT_FALSE(pane().hasElement("row1"));
    EXPECT_EQ(pane().childCount("list"), 2);
    EXPECT_FALSE(pane().removeElement("row1"));

    EXPECT_EQ(pane().scrollTop(), 0);
    ASSERT_TRUE(pane().scrollIntoView("far"));
    EXPECT_GT(pane().scrollTop(), 1000);
}

} // namespace
