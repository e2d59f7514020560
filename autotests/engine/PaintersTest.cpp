// The painters: every look of the answer and command buttons, the status boxes, the title band,
// and the library's message box. Each picture is also written to the build's pictures folder.
#include "EngineFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"
#include "probe/FrmTestProbe.h"
#include "support/ReviewScreen.h"
#include "tests/engine/FrmTip.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"

#include <QDir>
#include <QTest>
#include <QTimer>

using namespace qemtest;

namespace {

// Saving an image does not create missing folders, so the folder is made first. A picture of the
// same name from an earlier run is replaced.
void keep(const QImage& picture, const QString& name)
{
    QDir().mkpath(QStringLiteral(QEM_PICTURE_DIR));
    picture.save(QStringLiteral(QEM_PICTURE_DIR) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A window or control as the member sees it (saveReviewPicture).
void keep(QWidget* shown, const QString& name)
{
    saveReviewPicture(shown, QStringLiteral(QEM_PICTURE_DIR) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Takes twips, as the painters do, whereas anyPixel works in whole pixels of the image; 15 twips
// make one pixel here.
QColor at(const platform::Surface& s, double xTwips, double yTwips) { return s.Point(xTwips, yTwips); }

// The right and bottom edges of a QRect belong to it, hence the inclusive loops: QRect(45, 10, 40,
// 25) covers columns 45 to 84 and rows 10 to 34. The rectangle must lie within the image.
bool anyPixel(const QImage& img, const QRect& r, const std::function<bool(QColor)>& test)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(QColor(img.pixel(x, y))))
                return true;
    return false;
}

// Calls the painters without starting a run: SetUp puts the window and the label text they need
// into the run state by hand.
class Painters : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The reset comes before the assignments below, which it would otherwise wipe out. The
        // window and the label text are then in place before Load.
        resetRunState();
        window = new FrmTestProbe();
        rs().CurrentTestForm = window;
        rs().TimeLeftLabel = QStringLiteral("总剩余时间");
        window->Load();
        window->PicTimeLeft()->Move(0, 0, 2400, 330);
        window->Show();
    }
    void TearDown() override
    {
        // The window is created with new and has no parent here. Marking it before the base class
        // cleans up lets its unloading delete it; a window that is already gone is skipped.
        if (window)
            window->setDeleteOnUnload(true);
        EngineTest::TearDown();
    }
    // Becomes null by itself when the window is deleted, which TearDown relies on.
    QPointer<FrmTestProbe> window;
};

} // namespace

// Goes through looks 0 to 6 on one box and samples the face near its right edge, away from the key
// picture and the caption.
TEST_F(Painters, AnswerButtonsShowEveryLook)
{
    platform::PictureBox* box = window->PicSel(0);
    platform::Label* label = window->lblSel(0);
    box->show();
    // Indexed by look. Looks 4 and 5 have the same face colour, so the colour alone does not tell
    // them apart; the tool tip with the look's number does.
    const QColor inside[7] = {QColor(255, 255, 255), Qt::black,           QColor(225, 225, 225), QColor(237, 236, 238),
                              QColor(214, 211, 206), QColor(214, 211, 206), QColor(244, 241, 236)};
    for (int state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        // Enabled before each drawing, so that the state checked below is the work of this call
        // and not left over from an earlier look.
        box->setEnabled(true);
        PicSelDraw(0, state, box, label, true);
        keep(box->image(), QStringLiteral("answer-button-%1").arg(state));
        EXPECT_EQ(at(*box, box->ScaleWidth() - 200, 150), inside[state]);
        EXPECT_EQ(label->toolTip(), QString::number(state));
        EXPECT_EQ(box->isEnabled(), state != look::Disabled);
        // The tolerance of 15 twips is one pixel, since positions are rounded to whole pixels.
        EXPECT_NEAR(label->Left(), 620, 15); // with its key picture (whole pixels)
        // The caption shows: some pixel of the caption's band differs from the face.
        EXPECT_TRUE(anyPixel(box->image(), QRect(45, 10, 40, 25), [&](QColor c) { return c != inside[state]; }));
    }
    // Without the key picture the caption moves 500 twips to the left, from 620 to 120.
    PicSelDraw(0, look::Normal, box, label, false);
    EXPECT_NEAR(label->Left(), 120, 15);
}

TEST_F(Painters, CommandButtonsShowEveryLookAndArrowsHaveNoDisabledIcon)
{
    auto* box = new platform::PictureBox(window, QStringLiteral("cmd"));
    auto* label = new platform::Label(window, QStringLiteral("cmdLabel"));
    label->setAutoSize(true);
    label->setCaption(QStringLiteral("开始测评"));
    box->setDrawFont(label->font());
    // The box is sized from its caption, 880 twips wider and 310 higher, so the sample point near
    // the lower right corner stays clear of the text whatever the font measures.
    box->Move(0, 0, label->Width() + 880, label->Height() + 310);
    box->show();
    const QRect iconArea(10, 8, 20, 22); // 150 x 120 twips, 300 x 330
    for (int index = 1; index <= 4; ++index) {
        for (int state : {0, 2, 3, 4}) {
            SCOPED_TRACE(QStringLiteral("index %1 state %2").arg(index).arg(state).toStdString());
            // The look is drawn over a fresh normal one, so its picture does not depend on what
            // the loop drew before.
            if (state == 2)
                PicSubCmdDraw(index, 0, box, label);
            PicSubCmdDraw(index, state, box, label);
            keep(box->image(), QStringLiteral("command-button-%1-%2").arg(index).arg(state));
            // Nothing in this loop enables the box again. After look 4 of one index, look 0 of the
            // next must therefore switch it back on by itself.
            EXPECT_EQ(box->isEnabled(), state != 4);
            const double x = box->ScaleWidth() - 200, y = box->ScaleHeight() - 80;
            if (state == 3) {
                EXPECT_EQ(at(*box, x, y), QColor(234, 231, 226));
            }
            if (state == 4) {
                const QColor back(224, 221, 216);
                EXPECT_EQ(at(*box, x, y), back);
                const bool icon = anyPixel(box->image(), iconArea, [&](QColor c) { return c != back; });
                // Indexes 2 and 3 keep an icon when disabled. For 1 and 4 the icon area must be
                // nothing but background.
                EXPECT_EQ(icon, index == 2 || index == 3);
            }
        }
    }
}

TEST_F(Painters, StatusBoxesShowTimeItemNumberAndTheEnd)
{
    // Percentages outside 0 to 100 are held at the nearer end: 150 shows as 100% and -5 as 0%.
    TimeLeftShow(150);
    EXPECT_EQ(window->lblTimeLeft()->caption(), QStringLiteral("总剩余时间 100%"));
    TimeLeftShow(-5);
    EXPECT_EQ(window->lblTimeLeft()->caption(), QStringLiteral("总剩余时间 0%"));
    TimeLeftShow(50);
    // The bar takes its share of the inner width less 60 twips and starts at 30, so a full bar
    // keeps 30 free on both sides. An inner width of 2400 gives 0.5 * 2400 - 60 = 1140 at half
    // time.
    EXPECT_EQ(window->PB()->Width(), 0.5 * window->PicTimeLeft()->ScaleWidth() - 60);
    EXPECT_EQ(window->PB()->Left(), 30);
    keep(window->PicTimeLeft(), QStringLiteral("time-left-50"));

    // Seconds are rounded, so 3599.6 becomes a full hour. Hours run on past 24, but 100 hours,
    // which no longer fit two digits, show as zero.
    const QList<QPair<double, const char*>> costs = {
        {90, "00:01:30"}, {3599.6, "01:00:00"}, {37 * 3600, "37:00:00"}, {100 * 3600, "00:00:00"}};
    for (const auto& c : costs)
        EXPECT_EQ(timeCostText(c.first), QString::fromLatin1(c.second)) << c.first;
    // TimeCostShow adds its argument to the elapsed seconds instead of showing it as a total: from
    // 0, two calls with 45 make 90 seconds, or 00:01:30.
    rs().ElapsedSeconds = 0;
    TimeCostShow(45);
    TimeCostShow(45);
    EXPECT_EQ(window->LblTimeCost()->caption(), QStringLiteral("00:01:30"));

    ItemNumShow(QStringLiteral("- 3/40 -"), window->PicItemNum(), window->LblItemNumber());
    // The box is fitted to its caption, so the width is compared with the label's and not with a
    // fixed number.
    EXPECT_EQ(window->PicItemNum()->Width(), window->LblItemNumber()->Width() + 60);
    keep(window->PicItemNum()->image(), QStringLiteral("item-number"));

    platform::PictureBox* show = window->PicShow();
    TheEndShow(show, 1900, 1470);
    EXPECT_EQ(at(*show, 4000, 1000), QColor(240, 240, 240)); // on the ring
    keep(show->image(), QStringLiteral("the-end"));

    FeedbackShow(QStringLiteral("回答正确"), window->lblSel(0), show);
    EXPECT_TRUE(anyPixel(show->image(), show->image().rect(), [](QColor c) { return c == QColor(200, 0, 0); }));
    keep(show->image(), QStringLiteral("feedback"));

    // The same box held the end picture and the feedback. It is cleared so that the line found
    // below comes from the title.
    show->Cls();
    TestTitleDraw(window, show);
    keep(show->image(), QStringLiteral("title"));
    // Looks only at pixel rows 28 and 29, over the full width, for the grey line under the title.
    EXPECT_TRUE(anyPixel(show->image(), QRect(0, 28, show->image().width(), 2), [](QColor c) { return c == QColor(210, 210, 210); }));
}

TEST_F(Painters, WordsWrapKeepsMarksFromStartingARow)
{
    // Cut plainly at five, the second row would start with the comma. The fifth character moves
    // down with it, and a full-width space fills the first row up to five.
    EXPECT_EQ(WordsWrap(QStringLiteral("一二三四五，六七"), 5), QStringLiteral("一二三四　五，六七"));
    // Long texts are cut off: of 60 characters 40 remain, eight rows of five.
    EXPECT_EQ(WordsWrap(QString(60, QChar(0x4E00)), 5).size(), 40);
    // A row length of 0 gives an empty text.
    EXPECT_EQ(WordsWrap(QStringLiteral("一二"), 0), QString());
}

// The last argument of DrawTitle is either a small style number with a colour of its own, such as
// 4 or 2, or the number of a colour that is used as it is.
TEST_F(Painters, TitleBandTakesTheColourOfItsStyle)
{
    platform::PictureBox panel(nullptr, QStringLiteral("panel"));
    panel.Move(0, 0, 7500, 5900);
    for (const auto& c : QList<QPair<long long, QColor>>{{4, QColor(109, 98, 156)},
                                                         {2, QColor(204, 123, 139)},
                                                         {platform::colorNumber(QColor(10, 200, 30)), QColor(10, 200, 30)}}) {
        DrawTitle(&panel, QStringLiteral("Information Board"), c.first);
        EXPECT_EQ(at(panel, 6000, 200), c.second) << c.first;
    }
    keep(panel.image(), QStringLiteral("title-band"));
}

TEST_F(Painters, TheLibrarysMessageBoxShowsItsPanelButtonsAndAnswers)
{
    // The twip distances expected below hold for an unscaled box.
    rs().PixelScale = 1;
    // A notice: not modal; its picture shows the band, the close picture and the strip.
    FrmTipShow(QStringLiteral("测验即将开始。\r\n请做好准备。"), false, true, 5, {}, {}, {}, {}, {}, true, true);
    // The notice does not block, so the box can be looked up right after the call. Its page loads
    // on its own time, hence the wait before anything is read from it.
    auto* box = qobject_cast<common::TipBox*>(platform::findForm(QStringLiteral("FrmTip"), QString::fromLatin1(kOwner)));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(platform::waitUntil([box] { return box->isPageShown(); }, 20000));
    EXPECT_TRUE(box->WB()->bodyText().contains(QStringLiteral("请做好准备")));
    const double pw = box->PicBG()->ScaleWidth();
    const double ph = box->PicBG()->ScaleHeight();
    EXPECT_NEAR(box->PicSubBg()->Left() + box->PicSubBg()->Width(), pw - 120, 15); // lower right
    // The strip is 500 twips high and starts 670 above the lower edge, which leaves 170 below it.
    EXPECT_NEAR(box->PicSubBg()->Top(), ph - 670, 15);
    EXPECT_NEAR(box->PicSubBg()->Height(), 500, 15);
    EXPECT_LT(box->PicSubCmd(2)->Left(), box->PicSubCmd(1)->Left()); // Help, Cancel, Sure
    EXPECT_LT(box->PicSubCmd(1)->Left(), box->PicSubCmd(3)->Left());
    EXPECT_FALSE(box->PicSubCmd(2)->isEnabled()); // no help address
    EXPECT_EQ(box->lblSubCmd(3)->caption(), QStringLiteral("确 定(Enter)"));
    EXPECT_EQ(at(*box->PicBG(), 3000, 200), QColor(109, 98, 156));
    EXPECT_TRUE(box->PicClose()->isVisible());
    keep(box, QStringLiteral("message-box-notice"));
    // The notice closes by itself after its five seconds.
    QPointer<common::TipBox> notice(box);
    // The box may be deleted once its time is up, so from here on only the guarded pointer is
    // used. It covers both outcomes: deleted, or unloaded but still in memory.
    advanceClock(clock(), 5000);
    platform::pump();
    EXPECT_TRUE(notice.isNull() || !notice->isLoaded());

    // A question: its close picture answers as Esc does.
    QTimer::singleShot(0, [] {
        // askQuestion does not return before it has an answer. This is queued ahead of the call
        // and runs while the question is open.
        auto* q = qobject_cast<common::TipBox*>(platform::findForm(QStringLiteral("FrmTip"), QString::fromLatin1(kOwner)));
        ASSERT_NE(q, nullptr);
        ASSERT_TRUE(platform::waitUntil([q] { return q->isPageShown() && q->isVisible(); }, 20000));
        keep(q, QStringLiteral("message-box-question"));
        QTest::mouseClick(q->PicClose(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    // The return value and the two flags must agree: closing by the picture is a refusal and is
    // recorded as cancelled.
    EXPECT_FALSE(askQuestion(QStringLiteral("确信要退出本测验吗？")));
    EXPECT_TRUE(rs().Tip.Cancelled);
    EXPECT_FALSE(rs().Tip.Confirmed);
}
