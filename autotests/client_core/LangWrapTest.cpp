// The language wrapper over the outside language library, and the client font.
#include "ClientFixture.h"

#include "client/core/LangWrap.h"

#include <QLabel>
#include <QWidget>

using namespace qemm;

// Runs the client's text functions with and without the language library, then checks the font
// chosen for each language. The library must be in the program folder before LANGobjCreate makes
// the shared language object; after that GBShow and LangShow follow state().Language at each call.
// Failures show in the state text and in the error reports sent to the service.
class LanguageWrapper : public ClientTest {};

TEST_F(LanguageWrapper, TextsPassTheLanguageLibraryByLanguage)
{
    install(servedDir(), QStringLiteral("QEML2010.dll"));
    LANGobjCreate();
    ASSERT_TRUE(hasLanguageObject());
    struct Case {
        qint16 language;
        const char* gb;      // GBShow("升级失败")
        const char* label;   // LangShow("Sure(Enter)")
    };
    // Only Big5 changes a GB text, while both Chinese modes translate an English label.
    const Case cases[] = {
        {Big5, "升級失敗", "確定(Enter)"},
        {SimplifiedChinese, "升级失败", "确定(Enter)"},
        {English, "升级失败", "Sure(Enter)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Switching the language needs no new language object.
        state().Language = c.language;
        EXPECT_EQ(GBShow(QStringLiteral("升级失败")), QString::fromUtf8(c.gb));
        EXPECT_EQ(LangShow(QStringLiteral("Sure(Enter)")), QString::fromUtf8(c.label));
        EXPECT_EQ(GBShow(QString()), QString());
        // A label the library does not know comes back empty: the English label shows.
        EXPECT_EQ(LangShow(QStringLiteral("Print(P)")), "Print(P)");
    }
    // The loop ends in English mode, so this conversion does not depend on the current language.
    EXPECT_EQ(GB2BIG5(QStringLiteral("这是测试")), "這是測試");
    EXPECT_TRUE(errorReports().isEmpty());
    EXPECT_EQ(state().StateText, "DOING.");
}

TEST_F(LanguageWrapper, WithoutTheLibraryTheClientEndsAndLabelsStayEnglish)
{
    // No library was installed in this test, so creating the object fails.
    LANGobjCreate();
    EXPECT_FALSE(hasLanguageObject());
    EXPECT_EQ(state().StateText, "END.");
    QList<service::LogEntry> reports = errorReports();
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].query.startsWith("func=LANGobjCreate&errnum=429&")) << reports[0].query.toStdString();

    // English mode never asks the library.
    state().Language = English;
    EXPECT_EQ(LangShow(QStringLiteral("Cancel(Esc)")), "Cancel(Esc)");
    // Still the one report from LANGobjCreate, which shows that the English call did not try the
    // missing object.
    EXPECT_EQ(errorReports().size(), 1);
    // GB mode asks, fails, reports and shows the English label.
    state().Language = SimplifiedChinese;
    EXPECT_EQ(LangShow(QStringLiteral("Cancel(Esc)")), "Cancel(Esc)");
    reports = errorReports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].query.startsWith("func=LangShow&errnum=91&")) << reports[1].query.toStdString();
    EXPECT_TRUE(reports[1].query.contains("&details=Cancel(Esc)["));
    state().Language = Big5;
    // Big5 mode needs the library too; without it the text comes back unconverted rather than
    // empty.
    EXPECT_EQ(GBShow(QStringLiteral("升级失败")), "升级失败");
}

TEST(ClientFont, ChosenByLanguage)
{
    struct Case {
        qint16 language;
        const char* name;
        float size;
        qint16 charset;
    };
    const Case cases[] = {{English, "Verdana", 8, 134}, {SimplifiedChinese, "宋体", 9, 134}, {Big5, "細明體", 9, 136}};
    for (const Case& c : cases) {
        state().Language = c.language;
        SetAllFonts();
        EXPECT_EQ(ClientFontRec().Name, QString::fromUtf8(c.name));
        EXPECT_EQ(ClientFontRec().Size, c.size);
        EXPECT_EQ(ClientFontRec().Charset, c.charset);
        EXPECT_FALSE(ClientFontRec().Bold);
        EXPECT_EQ(ClientFont().family(), QString::fromUtf8(c.name));
        EXPECT_FALSE(ClientFont().italic() || ClientFont().underline() || ClientFont().strikeOut() || ClientFont().bold());
    }
    QWidget window;
    auto* label = new QLabel(&window);
    QFont big = label->font();
    // 20 differs from the client font's 9, so a size overwritten by SetFormFont would be noticed.
    big.setPointSize(20);
    label->setFont(big);
    // The language is still Big5 from the last row, hence the family expected below.
    SetFormFont(&window);
    EXPECT_EQ(window.font().family(), "細明體");
    EXPECT_EQ(label->font().family(), "細明體");
    EXPECT_EQ(label->font().pointSize(), 20); // controls keep their size
    // This test has no fixture to restore the shared state. The reset comes first because
    // SetAllFonts picks the font from the language in that state.
    resetClientState();
    SetAllFonts();
}
