// The clipping and picture savers against the stand-in service: the form filled through the
// page, the exact bodies, the title check and the answers that close the window.
#include "AssistantFixture.h"

#include "assistant/core/WebSave.h"
#include "assistant/frame/FrmPilo_IESave.h"
#include "platform/WebPane.h"

namespace {

// Both savers are tested as a logged-in member: a test fills the form through WBSet, calls send,
// and compares the last body logged by the service with one built from member() and a SaverEntry.
class AssistantSaver : public AssistantFixture {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void logIn()
    {
        ASSERT_EQ(startStandAlone(), "chat.");
        type(QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass"));
        window()->LoginClick();
        ASSERT_EQ(m_object.get("AG").toString(), "login.");
    }
    // After several sends only the latest body is returned; an empty string means that nothing
    // reached the path.
    QString sent(const QString& path)
    {
        const QList<service::LogEntry> posts = m_service.requestsTo(path);
        return posts.isEmpty() ? QString() : posts.last().body;
    }
    SaverMember member() { return {meInfo().index, meInfo().memberName, meInfo().sex, meInfo().age}; }
};

TEST_F(AssistantSaver, AClippingIsSentOnlyWithAValidTitleAndClosesOnTrue)
{
    logIn();
    ASSERT_EQ(meInfo().vipMonths, 0);
    const QString path = QStringLiteral("/2008/ie/paperaddnew.asp");
    FrmPilo_IESave* w = FrmPilo_IESave::instance(FrmPilo_IESave::Clipping);
    // The pointer turns null when the window is deleted, so the final wait can look at the guard
    // where the raw pointer might dangle.
    QPointer<FrmPilo_IESave> guard(w);
    w->WBSet(QStringLiteral("http://localhost:1/page.html"), QString(31, QChar(0x5B57)), QStringLiteral("第一行,\r\n第二行"));
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->WB->elementValue(QStringLiteral("txtURL")), QStringLiteral("来源网址：http://localhost:1/page.html"));
    // An empty string cannot tell a missing attribute from one without a value, so the next line
    // asks the page for the property itself.
    EXPECT_EQ(w->WB->elementAttribute(QStringLiteral("txtPri"), QStringLiteral("disabled")), QString());
    EXPECT_TRUE(w->WB->evaluate(QStringLiteral("document.getElementById('txtPri').disabled")).toBool());
    // 31 characters: nothing goes.
    EXPECT_FALSE(w->send());
    EXPECT_TRUE(sent(path).isEmpty());
    EXPECT_TRUE(w->Cmd[0]->isEnabled());
    // 30 characters go; an answer other than exactly "True" keeps the window.
    w->WB->setElementValue(QStringLiteral("txtTitle"), QStringLiteral("标题：") + QString(30, QChar(0x5B57)));
    // One answer differs from "True" in case, the other by a trailing space, so neither trimming
    // nor case folding is allowed.
    for (const char* refusal : {"true", "True "}) {
        m_service.server().answerNext(path, 1, QString::fromLatin1(refusal));
        EXPECT_FALSE(w->send()) << refusal;
        ASSERT_TRUE(guard);
        EXPECT_TRUE(w->Cmd[0]->isEnabled());
    }
    // The expected entry has lost the prefixes of the title and address fields, and the half-width
    // comma after 第一行 has become a full-width one.
    SaverEntry expected{QString(30, QChar(0x5B57)), QStringLiteral("第一行，\r\n第二行"), QString(), QStringLiteral("http://localhost:1/page.html"),
                        false};
    // This checks the body of the second refused send, before the accepted one is made. The
    // expected text goes through maskedText to match the form in which the log keeps it.
    EXPECT_EQ(sent(path), service::maskedText(clippingBody(member(), expected).toLatin1(), true, path));
    EXPECT_TRUE(w->send());
    EXPECT_TRUE(platform::waitUntil([&] { return !guard || !guard->isLoaded(); }, 5000));
}

TEST_F(AssistantSaver, APicturesTextsStayValuesAndTheBodyIsExact)
{
    logIn();
    const QString path = QStringLiteral("/2008/ie/imageaddnew.asp");
    const QString foreign = m_service.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    // This is a reference, so the assignment fills the shared record. It must happen before WBSet,
    // which receives neither the picture's address nor its size, though the form shows both.
    ImageSaveRecord& pic = ImageSaveInfo();
    pic = ImageSaveRecord{1500, 2, 1, foreign + QStringLiteral("/foreign/a.gif onerror=alert(1)"),
                          QStringLiteral("x' onmouseover='alert(1)' y='<b>"), QStringLiteral("外站页面"), foreign + QStringLiteral("/foreign/p.html")};
    FrmPilo_IESave* w = FrmPilo_IESave::instance(FrmPilo_IESave::Picture);
    QPointer<FrmPilo_IESave> guard(w);
    w->WBSet(pic.pageUrl, pic.alt, pic.pageTitle);
    EXPECT_EQ(w->WB->elementValue(QStringLiteral("txtTitle")), QStringLiteral("标题：") + pic.alt);
    EXPECT_EQ(w->WB->elementValue(QStringLiteral("txtInfo")), QStringLiteral("图片属性：2×1 / 1.5Kb"));
    EXPECT_EQ(w->WB->elementAttribute(QStringLiteral("txtImg"), QStringLiteral("src")), pic.src);
    // Had any text been parsed as markup, its handler attribute or b element would be counted
    // here.
    EXPECT_EQ(w->WB->evaluate(QStringLiteral("document.querySelectorAll('[onmouseover],[onerror],b').length")).toInt(), 0);
    EXPECT_TRUE(w->send());
    SaverEntry expected{pic.alt, pic.pageTitle, QString(), pic.pageUrl, false};
    // The form shows the alt text unchanged, but the title is tidied on sending.
    expected.title = TextTidy(pic.alt);
    EXPECT_EQ(sent(path), service::maskedText(pictureBody(member(), expected, pic).toLatin1(), true, path));
    EXPECT_TRUE(platform::waitUntil([&] { return !guard || !guard->isLoaded(); }, 5000));
}

} // namespace
