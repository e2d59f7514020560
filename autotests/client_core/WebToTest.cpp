// Browser form navigation: the body and headers of a form posted from a browser pane.
#include "ClientFixture.h"

#include "client/core/CatMdlObj.h"
#include "client/core/WebTo.h"
#include "platform/WebPane.h"

using namespace qemm;

// Turns form text into the bytes of a form post and then sends such posts from a real browser
// pane. The first test checks formBody alone; the second lets WebTo navigate a pane and compares
// the page shown with the service's log.
TEST(FormBody, CodePage936BytesPercentEncodedAndNoClosingZeroByte)
{
    struct Case {
        QString text;
        QByteArray body;
    };
    // "=" and "&" pass through as separators, a blank becomes "+", and other text is written byte
    // by byte: 测 is B2 E2 in code page 936.
    const Case cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("id=101&code=abc"), "id=101&code=abc"},
        {QStringLiteral("name=a b"), "name=a+b"},
        {QStringLiteral("nm=测试"), "nm=%B2%E2%CA%D4"},
        {QStringLiteral("x=1\r\ny=2"), "x=1%0D%0Ay=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formBody(c.text), c.body) << c.text.toStdString();
}

// The browser engine runs on real time.
class BrowserForm : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Must follow the base set-up, so that no clock installed there stays in force.
        platform::installClock(nullptr);
    }
};

TEST_F(BrowserForm, APaneLoadsTheAddressAsAFormPostEachTimeItIsSent)
{
    state().BrowserUserAgent = browserUserAgent();
    m_service.server().addPage(QStringLiteral("/qem/pri/form.asp"),
                               [](service::Call& call) { call.answer(QStringLiteral("<html><body>name=") + call.form("nm") + "</body></html>"); });
    platform::WebPane pane;
    WebTo(m_service.url("/qem/pri/form.asp"), QStringLiteral("nm=测试 一&id=7"), &pane);
    // The first load has to finish before the next navigation starts, or the two posts could not
    // be told apart.
    ASSERT_TRUE(pane.waitForLoad());
    EXPECT_EQ(pane.bodyText().trimmed(), "name=测试 一");
    // The same address without form text must still load again, and as a POST with an empty body.
    WebTo(m_service.url("/qem/pri/form.asp"), QString(), &pane);
    ASSERT_TRUE(pane.waitForLoad());

    const QList<service::LogEntry> posts = m_service.requestsTo(QStringLiteral("/qem/pri/form.asp"));
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, "nm=测试 一&id=7");
    EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].header("User-Agent"), state().BrowserUserAgent);
    EXPECT_EQ(posts[1].method, "POST");
    EXPECT_TRUE(posts[1].body.isEmpty());
}
