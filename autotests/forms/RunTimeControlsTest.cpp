// Command buttons with access keys, option buttons, image areas, controls loaded at run time,
// dragging a control with the real mouse, and the beep.
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "platform/Sound.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

// Checks the caption parser on its own first, then the same rule through real key events on two
// buttons of a shown form.
TEST(CommandButton, TheLetterAfterTheAmpersandIsItsAccessKey)
{
    // The key comes back in upper case, so "&next" gives N. A doubled ampersand is a literal one
    // and is skipped as a pair: "A && B" has no key, while "A && &B" still finds B. An ampersand
    // with nothing after it yields a null QChar.
    const std::pair<QString, QChar> cases[] = {
        {QStringLiteral("开始测验(&S)"), QLatin1Char('S')}, {QStringLiteral("&next"), QLatin1Char('N')},
        {QStringLiteral("A && B"), QChar()},                  {QStringLiteral("A && &B"), QLatin1Char('B')},
        {QStringLiteral("none"), QChar()},                    {QStringLiteral("trailing&"), QChar()},
    };
    for (const auto& [caption, key] : cases)
        EXPECT_EQ(accessKeyOf(caption), key) << caption.toStdString();

    Form form(QStringLiteral("FrmKeys"));
    form.resize(300, 100);
    // Controls on the stack must be declared after their form: they are then destroyed first and
    // leave its child list, so the form does not delete them a second time.
    CommandButton start(&form, QStringLiteral("CmdStart"));
    CommandButton next(&form, QStringLiteral("CmdNext"));
    start.setCaption(QStringLiteral("开始测验(&S)"));
    next.setCaption(QStringLiteral("下一题(&N)"));
    start.Move(150, 150, 1500, 450);
    next.Move(1800, 150, 1500, 450);
    // Move takes twips, 15 to a pixel here: 150 / 15 = 10, 1500 / 15 = 100 and 450 / 15 = 30.
    EXPECT_EQ(start.geometry(), QRect(10, 10, 100, 30));
    QSignalSpy startClicks(&start, &QPushButton::clicked), nextClicks(&next, &QPushButton::clicked);
    form.show();
    // Qt delivers shortcuts only within the active window, so the keys below would do nothing
    // before activation.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key presses the button visibly and clicks it a moment later.
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return startClicks.count() == 1; }, 2000));
    EXPECT_EQ(nextClicks.count(), 0);
    next.setEnabled(false);
    QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier); // a disabled button takes no key
    QTest::keyClick(&form, Qt::Key_S);                  // the letter alone is no access key
    // A click follows its key with a delay, so an unwanted one would show up only after some
    // waiting; checking at once would pass too early.
    QTest::qWait(300);
    EXPECT_EQ(nextClicks.count(), 0);
    EXPECT_EQ(startClicks.count(), 1);
}

// Two option buttons share the left box and one sits alone in the right, so one click shows both
// the clearing within a container and its limit.
TEST(OptionButton, OnlyTheButtonsOfOneContainerExcludeEachOther)
{
    Form form(QStringLiteral("FrmOptions"));
    form.resize(300, 200);
    PictureBox left(&form, QStringLiteral("PicLeft")), right(&form, QStringLiteral("PicRight"));
    left.setGeometry(0, 0, 150, 200);
    right.setGeometry(150, 0, 150, 200);
    OptionButton a(&left, QStringLiteral("Opt(0)")), b(&left, QStringLiteral("Opt(1)")), c(&right, QStringLiteral("Opt(2)"));
    a.Move(0, 0, 1500, 300);
    b.Move(0, 450, 1500, 300);
    c.Move(0, 0, 1500, 300);
    form.show();
    QSignalSpy chosenB(&b, &OptionButton::chosen);
    a.setValue(true);
    c.setValue(true);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.value());
    EXPECT_FALSE(a.value());
    EXPECT_TRUE(c.value()) << "a button of another container was cleared";
    // The spy was set up before a and c were given their values, so a count of 1 also shows that
    // choosing those did not signal b.
    EXPECT_EQ(chosenB.count(), 1);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5)); // choosing it again changes nothing
    EXPECT_TRUE(b.value());
    EXPECT_EQ(chosenB.count(), 1);
}

TEST(ImageArea, ShowsWhatLiesBehindItOutsideItsPictureAndReportsClicks)
{
    Form form(QStringLiteral("FrmImage"));
    form.resize(100, 100);
    PictureBox back(&form, QStringLiteral("PicBack"));
    back.setGeometry(0, 0, 100, 100);
    back.setBackColor(QColor(200, 0, 0));
    ImageArea area(&back, QStringLiteral("ImgSel(0)"));
    area.Move(300, 300, 600, 600); // 20 x 20 pixels at (20, 20)
    QImage pic(10, 10, QImage::Format_ARGB32);
    pic.fill(Qt::transparent);
    for (int x = 0; x < 10; ++x)
        pic.setPixel(x, 0, qRgb(0, 0, 255)); // one blue row, the rest see-through
    form.show();
    QImage seen = form.grab().toImage();
    EXPECT_EQ(QColor(seen.pixel(25, 25)), QColor(200, 0, 0)) << "an empty image area hides what lies behind";
    area.setPicture(pic);
    // Without stretching, the area takes the size of its picture and drops from 20 x 20 to 10 x 10
    // pixels.
    EXPECT_EQ(area.size(), QSize(10, 10));
    seen = form.grab().toImage();
    // The area starts at (20, 20), so form pixel (25, 20) is picture pixel (5, 0) in the blue row,
    // and (25, 25) is the see-through pixel (5, 5).
    EXPECT_EQ(QColor(seen.pixel(25, 20)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(seen.pixel(25, 25)), QColor(200, 0, 0));
    area.setStretch(true);
    // The area shrank when it got its picture, so it has to be given its 20 x 20 size again.
    area.Move(300, 300, 600, 600);
    seen = form.grab().toImage();
    // Area pixel (15, 1) halves to picture pixel (7, 0), which is blue. The unstretched picture
    // would end at column 9.
    EXPECT_EQ(QColor(seen.pixel(35, 21)), QColor(0, 0, 255)); // the row stretched twice as wide and high
    EXPECT_EQ(QColor(seen.pixel(35, 25)), QColor(200, 0, 0));

    QSignalSpy clicks(&area, &ImageArea::clicked), downs(&area, &ImageArea::mouseDown);
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(4, 6));
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(downs.count(), 1);
    // Arguments 2 and 3 carry the position within the area in twips: 4 * 15 = 60 and 6 * 15 = 90.
    EXPECT_EQ(downs.at(0).at(2).toDouble(), 60.0);
    EXPECT_EQ(downs.at(0).at(3).toDouble(), 90.0);
}

TEST(ControlArray, LoadedElementsCopyTheFirstAndComeUpHidden)
{
    Form form(QStringLiteral("FrmArray"));
    form.resize(300, 200);
    // The form owns the first element, which is why it is created with new and not deleted here.
    auto* first = new CommandButton(&form);
    first->setCaption(QStringLiteral("选项"));
    first->Move(150, 300, 1200, 450);
    first->setEnabled(false);
    ControlArray<CommandButton> cmd(first, QStringLiteral("CmdSel"));
    // The form is shown before any element is loaded; under a hidden form isVisible would be false
    // for every child and prove nothing.
    form.show();
    EXPECT_EQ(first->objectName(), QStringLiteral("CmdSel(0)"));
    // Indexes may leave gaps: loading 3 does not create 1 or 2, so the count below is 2, for
    // elements 0 and 3.
    CommandButton* third = cmd.load(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->objectName(), QStringLiteral("CmdSel(3)"));
    EXPECT_EQ(form.findChild<CommandButton*>(QStringLiteral("CmdSel(3)")), third);
    EXPECT_EQ(third->caption(), QStringLiteral("选项"));
    EXPECT_EQ(third->geometry(), first->geometry());
    EXPECT_FALSE(third->isEnabled());
    EXPECT_FALSE(third->isVisible());
    // Loading an index that is already there returns the existing element instead of making
    // another.
    EXPECT_EQ(cmd.load(3), third);
    EXPECT_FALSE(cmd.contains(1));
    EXPECT_EQ(cmd.count(), 2);
    cmd.unload(3);
    EXPECT_FALSE(cmd.contains(3));
    // The unloaded element is gone from the form as soon as unload returns, with no event loop run
    // in between.
    EXPECT_EQ(form.findChild<CommandButton*>(QStringLiteral("CmdSel(3)")), nullptr);
    cmd.unload(0); // the first stays
    EXPECT_TRUE(cmd.contains(0));

    // Picture boxes copy their back colour too.
    auto* tile = new PictureBox(&form);
    tile->setBackColor(QColor(1, 2, 3));
    tile->Move(0, 0, 300, 300);
    ControlArray<PictureBox> tiles(tile, QStringLiteral("PicItem"));
    EXPECT_EQ(tiles.load(1)->backColor(), QColor(1, 2, 3));
    EXPECT_EQ(tiles.load(1)->size(), QSize(20, 20));
}

// Mouse positions are relative to the tile, which stays at (20, 20) throughout. Adding 20 to each
// gives the position in the plane, and subtracting the slot's corner (200, 100) from that gives
// the position in the slot.
TEST(ControlDrag, APressedControlDragsOverTargetsAndDropsInTwips)
{
    Form form(QStringLiteral("FrmDrag"));
    form.resize(400, 300);
    PictureBox plane(&form, QStringLiteral("PicShow"));
    plane.setGeometry(0, 0, 400, 300);
    PictureBox slot(&plane, QStringLiteral("PicSlot"));
    slot.setGeometry(200, 100, 100, 100);
    PictureBox tile(&plane, QStringLiteral("PicItem(1)"));
    tile.setGeometry(20, 20, 60, 40);
    form.show();
    ControlDrag drag;
    drag.addSource(&tile);
    drag.addTarget(&plane);
    // The slot lies inside the plane, so a point over it is within both targets; the events below
    // go to the slot alone.
    drag.addTarget(&slot);
    QSignalSpy overs(&drag, &ControlDrag::dragOver), drops(&drag, &ControlDrag::dragDrop);
    QSignalSpy tileDowns(&tile, &Surface::mouseDown);

    // Taken 10, 5 pixels into the tile, moved over the plane and into the slot, dropped there.
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(drag.dragging(), &tile);
    // The offset is where the tile was taken, in twips: 10 * 15 = 150 and 5 * 15 = 75.
    EXPECT_EQ(drag.grabOffset(), QPointF(150, 75));
    EXPECT_EQ(tileDowns.count(), 0) << "the dragged control took the press as its own";
    QTest::mouseMove(&tile, QPoint(100, 40));   // plane (120, 60)
    QTest::mouseMove(&tile, QPoint(200, 100));  // slot (20, 20)
    QTest::mouseMove(&tile, QPoint(210, 110));  // slot (30, 30)
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(215, 120)); // slot (35, 40)
    EXPECT_EQ(drag.dragging(), nullptr);
    EXPECT_EQ(tile.pos(), QPoint(20, 20)) << "the control moves only when its owner moves it";

    // Three moves give four events, because crossing into the slot sends a Leave and an Enter. The
    // release adds none.
    ASSERT_EQ(overs.count(), 4);
    auto over = [&](int i) {
        const QList<QVariant>& a = overs.at(i);
        return std::make_tuple(a.at(0).value<QWidget*>(), a.at(2).toDouble(), a.at(3).toDouble(), a.at(4).value<DragState>());
    };
    EXPECT_EQ(over(0), std::make_tuple(static_cast<QWidget*>(&plane), 1800.0, 900.0, DragState::Enter));
    // The Leave carries the position of the move that left, in the old target's own scale: plane
    // pixel (220, 120) is (3300, 1800) twips.
    EXPECT_EQ(over(1), std::make_tuple(static_cast<QWidget*>(&plane), 3300.0, 1800.0, DragState::Leave));
    EXPECT_EQ(over(2), std::make_tuple(static_cast<QWidget*>(&slot), 300.0, 300.0, DragState::Enter));
    EXPECT_EQ(over(3), std::make_tuple(static_cast<QWidget*>(&slot), 450.0, 450.0, DragState::Over));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops.at(0).at(0).value<QWidget*>(), &slot);
    EXPECT_EQ(drops.at(0).at(1).value<QWidget*>(), &tile);
    // Released at tile pixel (215, 120), which is plane (235, 140) and slot (35, 40): 35 * 15 =
    // 525 and 40 * 15 = 600.
    EXPECT_EQ(drops.at(0).at(2).toDouble(), 525.0);
    EXPECT_EQ(drops.at(0).at(3).toDouble(), 600.0);

    // A release outside every target drops nowhere.
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(1, 1));
    // This is plane pixel (-10, -10), outside the plane and so outside the slot too.
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(-30, -30));
    EXPECT_EQ(drops.count(), 1);
}

TEST(Beep, SoundsThroughTheAudioOutputsAndIsRecordedInTests)
{
    {
        // The inner block ends this recorder before the silent one below is created, so the two
        // are never alive together.
        SoundRecorder recorder;
        Beep();
        Beep();
        EXPECT_EQ(recorder.played(), (QStringList{QStringLiteral("beep"), QStringLiteral("beep")}));
    }
    SoundRecorder silent(0); // a system without audio outputs
    Beep();
    EXPECT_TRUE(silent.played().isEmpty());
}
