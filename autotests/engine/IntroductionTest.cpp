// The introduction page: its page and buttons in the real browser engine, the start of the
// test window, windows the library does not carry, the agent rule and the display warning.
#include "EngineFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "tests/engine/FrmFace.h"
#include "tests/frame/TestWindow.h"

#include <QFile>

using namespace qemtest;

namespace {

// Opens the page by a real start of a run, so the tests see the state a member's run would leave
// in rs() and in the class.
class Introduction : public EngineTest {
protected:
    // Makes a class of three items, starts it and looks the page up by name and owner. The result
    // is null when no such window exists or it has another type, so callers assert it before use.
    FrmFace* openPage(qint32 testIndex, const QString& userInfo = {})
    {
        makeClass(testIndex, 3);
        // User information has to be in the class before start(). With an empty text nothing is
        // set and the class stays as makeClass left it.
        if (!userInfo.isEmpty())
            m_cls.set(QStringLiteral("QL"), userInfo);
        start();
        return qobject_cast<FrmFace*>(platform::findForm(QStringLiteral("FrmFace"), QString::fromLatin1(kOwner)));
    }
};

} // namespace

// The text goes through in two steps: instructionLines drops the outer breaks and turns inner ones
// into line ends, then the page builder makes one list entry of each line.
TEST(IntroductionPage, InstructionsBecomeOneListEntryPerLineWithoutMarkers)
{
    const QString lines = instructionLines(QStringLiteral("<br><br>[3] Read each item.<br>Answer quickly.<br><br>"));
    // The marker is still there after this step. It goes only when removeNumberMarkers runs over
    // the finished page.
    EXPECT_EQ(lines, QStringLiteral("[3] Read each item.\r\nAnswer quickly."));
    const QString page = removeNumberMarkers(instructionPageHtml(QStringLiteral("Probe"), lines, footerHtml(QStringLiteral("a\r\n\r\nb"))));
    EXPECT_TRUE(page.contains(QStringLiteral("<ol style=font-size:10.5pt;line-height:21pt><li style=font-size:10.5pt>Read each item."
                                             "</li><li style=font-size:10.5pt>Answer quickly.</li></ol>")));
    EXPECT_FALSE(page.contains(QStringLiteral("[3]")));
    // Two line ends in a row in the footer give a single break, so an empty line leaves no gap.
    EXPECT_TRUE(page.contains(QStringLiteral("line-height:17pt>a<br>b</td>")));
    // A marker goes together with the blank after it: [1] and [20] vanish. [21] stays although a
    // blank follows, and [3]d stays because none does.
    EXPECT_EQ(removeNumberMarkers(QStringLiteral("[1] a [20] b [21] c [3]d")), QStringLiteral("a b [21] c [3]d"));
}

TEST_F(Introduction, ShowsTheNumberedInstructionsAndTheButtonsInTheirOrder)
{
    FrmFace* face = openPage(21);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isVisible());
    EXPECT_EQ(face->caption(), QStringLiteral("Probe test - Quorvel"));
    EXPECT_EQ(rs().CurrentItem, 1);
    bool ok = false;
    // The count comes from the rendered document, not from the HTML text: the two lines of
    // instructions must have become two entries. The flag is checked apart from the number.
    EXPECT_EQ(face->WB()->evaluate(QStringLiteral("document.querySelectorAll('ol > li').length"), &ok).toInt(), 2);
    EXPECT_TRUE(ok);
    const QString text = face->WB()->bodyText();
    EXPECT_TRUE(text.contains(QStringLiteral("Read each item."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("使用说明")));
    EXPECT_TRUE(text.contains(QStringLiteral("Probe test")));

    // Left to right: give up, statement, instructions, start; the instructions button is down.
    const double x1 = face->PicSubCmd(1)->Left(), x3 = face->PicSubCmd(3)->Left();
    const double x2 = face->PicSubCmd(2)->Left(), x4 = face->PicSubCmd(4)->Left();
    // The indexes are command numbers, not positions: from left to right they run 1, 3, 2, 4.
    EXPECT_LT(x1, x3);
    EXPECT_LT(x3, x2);
    EXPECT_LT(x2, x4);
    // The disabled one of buttons 2 and 3 marks the text being shown; the other stays enabled as
    // the way to switch.
    EXPECT_FALSE(face->PicSubCmd(2)->isEnabled());
    EXPECT_TRUE(face->PicSubCmd(3)->isEnabled());

    face->CmdStartClick(3);
    EXPECT_FALSE(face->PicSubCmd(3)->isEnabled());
    EXPECT_TRUE(face->PicSubCmd(2)->isEnabled());
    EXPECT_TRUE(face->WB()->bodyText().contains(QStringLiteral("测验版权申明")));
}

// Three starts: 21 opens its own window, 300 falls back to the generic one, and 22 names a window
// that cannot be created.
TEST_F(Introduction, StartLoadsTheWindowOfTheTableAndReportsWindowsNotCarried)
{
    FrmFace* face = openPage(21);
    ASSERT_NE(face, nullptr);
    face->CmdStartClick(4);
    ASSERT_NE(rs().CurrentTestForm.data(), nullptr);
    EXPECT_EQ(rs().CurrentTestForm->name(), QStringLiteral("FrmTestProbe"));
    // Read before the manual clock moves, so the countdown still has its full value and the start
    // timer has not ticked.
    EXPECT_EQ(rs().StartCountdown, 6);
    EXPECT_TRUE(rs().CurrentTestForm->TmrStart()->isEnabled());
    EXPECT_EQ(rs().CurrentTestForm->TmrStart()->interval(), 10);
    EXPECT_EQ(rs().CharsPerRow, 16); // set by the window's load, used for the character grid
    // With 16 characters per row, character 17 begins the second row and is back at the left edge,
    // 580. Character 16 ends the first row: 580 + 15 * 430 = 7030.
    EXPECT_EQ(rs().WordX[17], 580);
    EXPECT_EQ(rs().WordY[17], 810);
    EXPECT_EQ(rs().WordX[16], 7030);

    // Any index the table does not list opens the generic questionnaire.
    face = openPage(300);
    ASSERT_NE(face, nullptr);
    face->CmdStartClick(4);
    ASSERT_NE(rs().CurrentTestForm.data(), nullptr);
    EXPECT_EQ(rs().CurrentTestForm->name(), QStringLiteral("FrmTest0"));
    EXPECT_EQ(state(), QStringLiteral("DOING."));

    face = openPage(22);
    ASSERT_NE(face, nullptr);
    face->CmdStartClick(4);
    // A window that cannot be created leaves no current test form. The run ends as ERROR. and the
    // introduction page stays open.
    EXPECT_EQ(rs().CurrentTestForm.data(), nullptr);
    EXPECT_EQ(state(), QStringLiteral("ERROR."));
    EXPECT_EQ(rs().LastErrorNumber, 429);
    EXPECT_TRUE(face->isVisible());
}

// Button 1 gives up: the run ends as ABORT., not as END. or ERROR., and the page is unloaded.
TEST_F(Introduction, ClosingThePageBeforeTheStartAbandonsTheRun)
{
    FrmFace* face = openPage(21);
    ASSERT_NE(face, nullptr);
    face->CmdStartClick(1);
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_EQ(m_cls.get(QStringLiteral("CG")).toString(), QString());
    EXPECT_EQ(m_cls.get(QStringLiteral("DG")).toString(), QString());
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmFace"), QString::fromLatin1(kOwner)), nullptr);
}

// Both runs carry AG 1 and differ in the OP letters: BC holds no A, AB does.
TEST_F(Introduction, TheAgentEditionHidesTheTestUnlessItsLettersHoldA)
{
    FrmFace* face = openPage(21, QStringLiteral("<ID>5</ID><AG>1</AG><OP>BC</OP><OI>1</OI><GI>2</GI>"));
    ASSERT_NE(face, nullptr);
    // Only the replacement of the name is checked, not the text put in its place; the title is
    // pinned exactly.
    EXPECT_NE(rs().TestName, QStringLiteral("Probe test"));
    EXPECT_EQ(rs().TitleText, QStringLiteral("Quorvel Evaluation Manager"));
    EXPECT_FALSE(face->PicSubCmd(2)->isVisible());
    EXPECT_FALSE(face->PicSubCmd(3)->isVisible());
    // The start button remains, so a run with the hidden name can still be begun.
    EXPECT_TRUE(face->PicSubCmd(4)->isVisible());

    face = openPage(21, QStringLiteral("<ID>5</ID><AG>1</AG><OP>AB</OP>"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(rs().TestName, QStringLiteral("Probe test"));
    EXPECT_EQ(rs().TitleText, QStringLiteral("Probe Title"));
    // The letter A brings back the name and the title, but not the instructions button.
    EXPECT_FALSE(face->PicSubCmd(2)->isVisible());
}

TEST_F(Introduction, TestsThatNeedA96DpiDisplayWarnOnOtherDisplays)
{
    // An inch has 1440 twips, so 12 twips per pixel are 120 dpi and 15 are 96. The scale expected
    // below is 12 / 15 = 0.8.
    platform::setSetting(QStringLiteral("Screen/TwipsPerPixel"), 12); // 120 dpi
    {
        ScriptedTips tips;
        // The answer is laid down before the page opens, because the warning comes up while
        // openPage is still running.
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("DPI"));
        ASSERT_NE(openPage(55), nullptr);
        EXPECT_DOUBLE_EQ(rs().PixelScale, 0.8);
        // Confirming the warning abandons the run, though the page itself was created.
        EXPECT_EQ(state(), QStringLiteral("ABORT."));
        ASSERT_EQ(tips.boxes().size(), 1);
        EXPECT_EQ(tips.boxes().at(0).timeOut, 60);
    }
    {
        ScriptedTips tips; // another test on the same display: no warning
        ASSERT_NE(openPage(54), nullptr);
        EXPECT_TRUE(tips.boxes().isEmpty());
    }
    platform::setSetting(QStringLiteral("Screen/TwipsPerPixel"), 15);
    {
        ScriptedTips tips;
        ASSERT_NE(openPage(157), nullptr);
        EXPECT_TRUE(tips.boxes().isEmpty());
        EXPECT_EQ(state(), QStringLiteral("DOING."));
    }
}

// A program folder without the language library: the run reports it and tells the client it
// has ended, whether or not Big5 texts were asked for; the introduction page still opens.
class IntroductionWithoutLanguageLibrary : public Introduction {
protected:
    // The constructor runs before SetUp, so the choice stands by the time the fixture prepares the
    // run.
    IntroductionWithoutLanguageLibrary() { m_withLanguageLibrary = false; }
};

TEST_F(IntroductionWithoutLanguageLibrary, TheRunEndsAtOnceAndShowsTheTextsAsWritten)
{
    // GB has to come first: the marker file written in the Big5 pass is not removed, and its mere
    // presence switches the language.
    for (const bool big5 : {false, true}) {
        SCOPED_TRACE(big5 ? "Big5" : "GB");
        if (big5) {
            QFile marker(folder() + QStringLiteral("/big5.ini"));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        // Both passes meet the same missing library, so what the first one recorded is cleared
        // before the second.
        common::clearRecordedReports();
        FrmFace* face = openPage(21);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->isVisible());
        EXPECT_EQ(rs().Language, big5 ? 2 : 1);
        EXPECT_EQ(rs().LastErrorNumber, 429); // "LANGobjCreate" was reported
        EXPECT_EQ(state(), QStringLiteral("END."));
        // The text stays in simplified characters in both passes, while the font already follows
        // the language.
        EXPECT_EQ(rs().TimeLeftLabel, QStringLiteral("总剩余时间"));
        EXPECT_EQ(rs().LanguageFont.family(), big5 ? QStringLiteral("細明體") : QStringLiteral("宋体"));
    }
}

// With the library in place the run goes on, and a Big5 run converts its texts.
TEST_F(Introduction, WithTheLanguageLibraryTheRunGoesOn)
{
    QFile marker(folder() + QStringLiteral("/big5.ini"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    // An empty file is enough. It is closed before the run starts and looks for it.
    marker.close();
    FrmFace* face = openPage(21);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(rs().Language, 2);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    // The same label that stays unconverted without the library appears here in traditional
    // characters.
    EXPECT_EQ(rs().TimeLeftLabel, QStringLiteral("總剩餘時間"));
}
