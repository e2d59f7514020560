// The cube view test (237): the layer rules of each kind, the flat views and wrong options, the
// bricks and the turned tiles checked by their pixels, and the window run through its practice
// and formal items on the manual clock with the seeded random source.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/TipBoxScript.h"
#include "support/ReviewScreen.h"
#include "tests/speeded/CubeFigure.h"
#include "tests/speeded/FrmTest237.h"

#include <QSet>

using namespace qemtest;
using cube::Layers;

namespace {

int countOf(const Layers& l, int shape) { return int(std::count(l.begin(), l.end(), shape)); }
int partialCount(const Layers& l)
{
    return int(std::count_if(l.begin(), l.end(), [](int s) { return s >= 3 && s <= 9 && s != 6; }));
}

// The bounding box of the white pixels of an image (the inside of the drawn boxes).
QRect whiteBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

class CubeFigureRules : public ::testing::Test {
protected:
    void SetUp() override { installRandomSource(&m_random); }
    void TearDown() override { installRandomSource(nullptr); }
    SeededRandom m_random{237};
};

} // namespace

TEST_F(CubeFigureRules, EveryKindKeepsItsRuleOverManyDraws)
{
    // kind -> the check of one figure, independent of how the draw is made
    const std::pair<int, std::function<bool(const Layers&)>> rules[] = {
        {4, [](const Layers& l) { return partialCount(l) == 4; }},
        {5, [](const Layers& l) { return countOf(l, 6) == 1 && l[0] != 6 && countOf(l, 2) == 0 && partialCount(l) == 3; }},
        {6, [](const Layers& l) { return countOf(l, 6) == 2 && l[0] != 6 && countOf(l, 2) == 0 && partialCount(l) == 2; }},
        {7, [](const Layers& l) { return partialCount(l) == 1 && countOf(l, 2) + countOf(l, 6) == 3; }},
        {8, [](const Layers& l) { return countOf(l, 2) + countOf(l, 6) == 4; }},
    };
    for (const auto& [kind, holds] : rules) {
        QSet<int> topShapes;
        for (int i = 0; i < 400; ++i) {
            const Layers l = cube::drawLayers(kind);
            ASSERT_TRUE(holds(l)) << "kind " << kind << ": " << cube::optionSignature(l).toStdString();
            EXPECT_TRUE(cube::fitsKind(kind, l));
            topShapes.insert(l[3]);
        }
        EXPECT_GT(topShapes.size(), 1) << "kind " << kind << " always ends with the same top layer";
    }
    // A kind without a rule takes any shape from 2 to 9, and gives no signature.
    const Layers free = cube::drawLayers(3);
    for (int s : free)
        EXPECT_TRUE(s >= 2 && s <= 9);
    EXPECT_EQ(cube::shapeSignature(3, free), QString());
}

TEST_F(CubeFigureRules, SignaturesAndShownFiguresComeOnceUntilAKindIsUsedUp)
{
    EXPECT_EQ(cube::shapeSignature(4, {3, 4, 5, 7}), QStringLiteral("3457"));
    EXPECT_EQ(cube::shapeSignature(6, {3, 6, 7, 6}), QStringLiteral("6637"));
    EXPECT_EQ(cube::shapeSignature(7, {2, 9, 6, 6}), QStringLiteral("2966"));
    EXPECT_EQ(cube::optionSignature({3, 6, 4, 8}), QStringLiteral("8463"));
    EXPECT_EQ(cube::signatureCount(8), 16);
    EXPECT_EQ(cube::signatureCount(6), 36); // the two partial shapes, whichever layer the upper one is in

    cube::UsedFigures used;
    QSet<QString> seen;
    for (int i = 0; i < 16; ++i) {
        QString signature;
        used.draw(8, &signature);
        EXPECT_FALSE(seen.contains(signature)) << "figure repeated: " << signature.toStdString();
        seen.insert(signature);
    }
    // Every figure of kind 8 was shown: the kind starts over instead of drawing for ever.
    QString again;
    used.draw(8, &again);
    EXPECT_TRUE(seen.contains(again));
    EXPECT_TRUE(used.contains(8, again));
    // Kinds are kept apart, and a kind without a rule never waits for a new figure.
    for (int i = 0; i < 50; ++i)
        used.draw(1);
}

TEST_F(CubeFigureRules, ViewsOfEachSideAndWrongOptionsThatNeverLookRight)
{
    // Shapes 3, 6, 4, 8 from the bottom up, seen from the left: rows from the bottom show the
    // left half, a full box, the right half and a full box.
    const Layers figure{3, 6, 4, 8};
    const QVector<QRect> expected[] = {{QRect(0, 3, 2, 1)}, {QRect(0, 2, 4, 1)}, {QRect(2, 1, 2, 1)}, {QRect(0, 0, 4, 1)}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cube::viewBoxes(figure[i], cube::side::Left, 3 - i), expected[i]) << i;
    EXPECT_EQ(cube::viewBoxes(2, cube::side::Left, 1), (QVector<QRect>{QRect(0, 1, 2, 1), QRect(2, 1, 2, 1)}));
    EXPECT_EQ(cube::viewBoxes(6, cube::side::Back, 0), (QVector<QRect>{QRect(0, 0, 2, 1), QRect(2, 0, 2, 1)}));
    EXPECT_EQ(cube::viewBoxes(5, cube::side::Bottom, 2), (QVector<QRect>{QRect(0, 1, 4, 2)}));
    EXPECT_TRUE(cube::viewBoxes(0, cube::side::Left, 0).isEmpty());

    // The same in pixels: the middle of each quarter of a row is white inside a box, grey outside.
    platform::PictureBox face;
    face.resize(89, 89);
    face.setBackColor(QColor(214, 211, 206));
    cube::ViewFaceDraw(&face, figure, cube::side::Left);
    const QImage img = face.image();
    auto covered = [&](int row, int quarter) { return img.pixel(int(face.toPixels(300 * quarter + 190)), int(face.toPixels(300 * row + 190))) == qRgb(255, 255, 255); };
    const bool rows[4][4] = {{true, true, true, true}, {false, false, true, true}, {true, true, true, true}, {true, true, false, false}};
    for (int row = 0; row < 4; ++row)
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(covered(row, q), rows[row][q]) << "row " << row << " quarter " << q;

    // Over many figures and both sides with wrong options: option 0 is the figure, and no two
    // options show the same view (a crosswise layer and a full one look alike from the left).
    for (int i = 0; i < 300; ++i) {
        const int kind = 4 + i % 5;
        const int side = i % 2 ? cube::side::Left : cube::side::Back;
        const Layers truth = cube::drawLayers(kind);
        const QVector<Layers> options = cube::makeOptions(truth, side);
        ASSERT_EQ(options.size(), 6);
        EXPECT_EQ(options[0], truth);
        QSet<QString> views, signatures;
        for (const Layers& o : options) {
            views.insert(cube::viewSignature(o, side));
            signatures.insert(cube::optionSignature(o));
        }
        EXPECT_EQ(views.size(), 6) << cube::optionCodesRecord(options).toStdString();
        EXPECT_EQ(signatures.size(), 6);
    }
    // The bottom side has no wrong options: their tiles stay empty.
    const QVector<Layers> bottom = cube::makeOptions({3, 6, 4, 8}, cube::side::Bottom);
    EXPECT_EQ(cube::optionCodesRecord(bottom), QStringLiteral("3648.0000.0000.0000.0000.0000."));
}

TEST_F(CubeFigureRules, BricksKeepTheFigureOutsideTheirMasks)
{
    for (const bool crosswise : {false, true}) {
        SCOPED_TRACE(crosswise);
        const QImage& sprite = cube::brickSprite(crosswise);
        const QImage& mask = cube::brickMask(crosswise);
        EXPECT_EQ(sprite.size(), crosswise ? QSize(70, 53) : QSize(87, 37));
        EXPECT_EQ(mask.size(), sprite.size());
        platform::PictureBox box;
        box.resize(200, 200);
        box.setBackColor(QColor(30, 160, 90));
        cube::SpriteBlt(&box, QPoint(20, 30), crosswise);
        const QImage out = box.image();
        int kept = 0, brick = 0;
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const QRgb at = out.pixel(20 + x, 30 + y);
                if (mask.pixel(x, y) == qRgb(255, 255, 255)) {
                    ASSERT_EQ(at, qRgb(30, 160, 90)) << x << "," << y;
                    ++kept;
                } else {
                    ASSERT_EQ(at, sprite.pixel(x, y)) << x << "," << y;
                    ++brick;
                }
            }
        }
        EXPECT_GT(kept, 100);
        EXPECT_GT(brick, 500);
        EXPECT_EQ(out.pixel(19, 29), qRgb(30, 160, 90));
    }
    EXPECT_EQ(cube::brickPixel(0.5, 3.5), QPoint(108, 160)); // 108.5 and 159.5 go to the even
}

TEST_F(CubeFigureRules, TurnedTilesAreCentredAndNinetyTurnsTheTopRowIntoTheRightColumn)
{
    platform::PictureBox tile;
    tile.resize(149, 149);
    tile.setBackColor(QColor(214, 211, 206));
    platform::PictureBox face(&tile);
    face.resize(89, 89);
    face.setBackColor(QColor(214, 211, 206));

    // Only the top layer, full: one box across the top row of the face.
    cube::ViewFaceDraw(&face, {0, 0, 0, 6}, cube::side::Left);
    const QRect drawn = whiteBox(face.image());
    cube::ViewTurn(&face, &tile, 0);
    const QRect upright = whiteBox(tile.image());
    ASSERT_TRUE(upright.isValid());
    EXPECT_EQ(upright, drawn.translated(30, 30)) << "the face unturned, centred in the tile";
    EXPECT_GT(upright.width(), 3 * upright.height());
    EXPECT_LT(upright.bottom(), 74) << "in the upper half";

    cube::ViewFaceDraw(&face, {0, 0, 0, 6}, cube::side::Left);
    cube::ViewTurn(&face, &tile, 90);
    const QRect turned = whiteBox(tile.image());
    ASSERT_TRUE(turned.isValid());
    EXPECT_GT(turned.height(), 3 * turned.width());
    EXPECT_GT(turned.left(), 74) << "in the right half";
    // The face's grid starts 40 twips from its top-left edges and ends 90 from the others.
    EXPECT_LE(std::abs(turned.top() - (148 - turned.bottom())), 3) << "centred down";
}

TEST_F(CubeFigureRules, SlotsAreAPermutationLabelledRowByRow)
{
    const double w = 19200;
    EXPECT_EQ(cube::slotPlace(2, w), QPointF(3600 + 6815, 4400));
    EXPECT_EQ(cube::slotLabel(2), QStringLiteral("(3)"));
    EXPECT_EQ(cube::slotPlace(5, w), QPointF(3600 + 9155, 6700));
    EXPECT_EQ(cube::slotPlace(1, 19185), QPointF(12748, 2100)); // 12747.5 rounded to the even
    QSet<int> zeros;
    for (int i = 0; i < 60; ++i) {
        const QVector<int> s = cube::drawSlots();
        EXPECT_EQ(QSet<int>(s.begin(), s.end()), (QSet<int>{0, 1, 2, 3, 4, 5}));
        zeros.insert(s[0]);
    }
    EXPECT_EQ(zeros.size(), 6) << "the right view moves from item to item";
    for (const auto& [text, kind, angle, side] : {std::tuple{"5.0.1", 5, 0, 1}, {"8.135.2", 8, 135, 6}, {"4.90.3", 4, 90, 4}}) {
        const CubeItem item = cubeItem(QString::fromLatin1(text));
        EXPECT_EQ(std::tie(item.kind, item.angle, item.side), std::tie(kind, angle, side)) << text;
    }
    for (const char* bad : {"5.0", "5.x.1", "5.0.4", ""})
        EXPECT_THROW(cubeItem(QString::fromLatin1(bad)), common::Error) << bad;
}

namespace {

class CubeView : public SeededWindowTest {
protected:
    static QStringList items(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out.append(QStringLiteral("%1.%2.%3").arg(4 + i % 5).arg(i % 2 ? 135 : 0).arg(1 + i % 3));
        return out;
    }

    // Opens the window and runs its countdown up to the first practice item (the intro box
    // answered).
    FrmTest237* startRun(const QStringList& list)
    {
        auto* w = openWindow<FrmTest237>(237, list, 3);
        advanceClock(clock(), 10);
        advanceClock(clock(), 5000);
        advanceClock(clock(), 100);
        return w;
    }

    // The four practice items answered right, up to the first formal item.
    void passPractice(FrmTest237* w)
    {
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(w->isItemLive());
            clickAt(w->PicAskShow(0), 2000);
            advanceClock(clock(), 400);
        }
        ASSERT_EQ(w->stepNumber(), 5);
    }

    // The item number ends in " -" when the run has a title.
    QString titleMark() { return rs().TitleText.isEmpty() ? QString() : QStringLiteral(" -"); }

    platform::TipBoxScript m_tips;
    void SetUp() override
    {
        SeededWindowTest::SetUp();
        for (int i = 0; i < 30; ++i)
            m_tips.answer(platform::TipBoxAnswer::Confirm);
    }
};

} // namespace

TEST_F(CubeView, PracticeRepeatsUntilRightNeverTimesOutAndLeadsToTheFormalItems)
{
    FrmTest237* w = startRun(items(20));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rs().BudgetSeconds, 900);
    ASSERT_EQ(m_tips.boxes().size(), 1);
    EXPECT_TRUE(m_tips.boxes()[0].html.contains(QStringLiteral("练习题（1-4）")));
    ASSERT_TRUE(w->isItemLive());
    EXPECT_EQ(w->shownItem(), QStringLiteral("7.0.1"));
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("练习 1 / 4"));
    EXPECT_EQ(w->lblDu()->caption(), QStringLiteral("* 以下图形未经过任何的旋转"));
    EXPECT_EQ(w->bannerNumber(), QString());
    EXPECT_EQ(partialCount(w->shownLayers()), 1);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(w->tileLabel(t), cube::slotLabel(w->tileSlot(t)));
        const QPointF at = cube::slotPlace(w->tileSlot(t), platform::screenWidthTwips());
        // Controls stand on whole pixels.
        EXPECT_LT(std::abs(w->PicAskShow(t)->Left() - at.x()), 15);
        EXPECT_LT(std::abs(w->PicAskShow(t)->Top() - at.y()), 15);
        if (w->tileLabel(t) == QStringLiteral("(3)"))
            EXPECT_EQ(at, cube::slotPlace(2, platform::screenWidthTwips()));
    }
    saveReviewScreen(w, QStringLiteral("cube-view-practice"));

    // Left alone far past a formal item's time-out, the practice item waits; no budget is used.
    advanceClock(clock(), 200000);
    EXPECT_TRUE(w->isItemLive());
    EXPECT_EQ(rs().BudgetSeconds, 900);
    EXPECT_EQ(rs().TimeoutCount, 0);

    // A wrong tile: the result box, then the same practice item with new shapes.
    const QString firstFigure = w->shownSignature();
    clickAt(w->PicAskShow(2), 201000);
    advanceClock(clock(), 400);
    ASSERT_EQ(m_tips.boxes().size(), 2);
    EXPECT_TRUE(m_tips.boxes()[1].html.contains(QStringLiteral("您没有选中合适的答案")));
    EXPECT_EQ(w->stepNumber(), 1);
    EXPECT_EQ(w->shownItem(), QStringLiteral("7.0.1"));
    EXPECT_NE(w->shownSignature(), firstFigure);

    // Right answers for the four: result boxes for the first three, the formal start for the fourth.
    clickAt(w->PicAskShow(0), 1500);
    advanceClock(clock(), 400);
    EXPECT_TRUE(m_tips.boxes().last().html.contains(QStringLiteral("恭喜您，您答对了")));
    EXPECT_EQ(w->shownItem(), QStringLiteral("7.45.1"));
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("练习 2 / 4"));
    clickAt(w->PicAskShow(0), 1500);
    advanceClock(clock(), 400);
    EXPECT_EQ(w->shownItem(), QStringLiteral("7.90.2"));
    clickAt(w->PicAskShow(0), 1500);
    advanceClock(clock(), 400);
    EXPECT_EQ(w->shownItem(), QStringLiteral("7.135.2"));
    EXPECT_EQ(w->bannerNumber(), QStringLiteral("135"));
    EXPECT_EQ(w->lblDu()->caption(), QStringLiteral("* 以下图形都向右旋转了     度"));
    int red = 0;
    const QImage banner = w->PicDu()->image();
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x)
            red += qRed(banner.pixel(x, y)) > 150 && qGreen(banner.pixel(x, y)) < 90 ? 1 : 0;
    EXPECT_GT(red, 10) << "the angle printed in red";
    const int boxesBefore = int(m_tips.boxes().size());
    clickAt(w->PicAskShow(0), 1500);
    advanceClock(clock(), 400);
    ASSERT_EQ(int(m_tips.boxes().size()), boxesBefore + 1);
    EXPECT_TRUE(m_tips.boxes().last().html.contains(QStringLiteral("正式开始测验 1-20")));
    EXPECT_FALSE(m_tips.boxes().last().html.contains(QStringLiteral("的结果")));
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- 1 / 20") + titleMark());
    EXPECT_EQ(w->shownItem(), rs().ItemTexts.at(rs().ItemOrder.at(1)));
    EXPECT_EQ(rs().BudgetSeconds, 900) << "practice used no budget";
    EXPECT_TRUE(w->txtInfo().isEmpty()) << "practice records nothing";
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(rs().ItemAnswers.at(i), 99);
    saveReviewScreen(w, QStringLiteral("cube-view-item"));

    // The bottom side: only the right view's tile shows boxes; the other five stay empty.
    w->ItemCreate({3, 6, 4, 8}, cube::side::Bottom, 0);
    EXPECT_TRUE(whiteBox(w->PicAskShow(0)->image()).isValid());
    for (int t = 1; t < 6; ++t)
        EXPECT_FALSE(whiteBox(w->PicAskShow(t)->image()).isValid()) << t;
}

TEST_F(CubeView, FormalAnswersTimeOutsAndTheSixthTimeOutAbandons)
{
    FrmTest237* w = startRun(items(20));
    ASSERT_NE(w, nullptr);
    passPractice(w);

    // The first formal item answered with a wrong tile; a second click in the gap is dropped.
    const int first = rs().ItemOrder.at(1);
    const QString figure = w->shownSignature();
    const QString text = w->shownItem();
    const QString record = w->optionRecord();
    clickAt(w->PicAskShow(3), 4321);
    QTest::mouseClick(w->PicAskShow(0), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(rs().ItemAnswers.at(first), 3);
    EXPECT_EQ(rs().ItemTimes.at(first), 4321);
    EXPECT_EQ(rs().CurrentItem, 2);
    EXPECT_EQ(rs().ItemAnswers.at(rs().ItemOrder.at(2)), 99) << "the gap click answered the next item";
    EXPECT_EQ(w->txtInfo(), QStringLiteral("$5,%1,%2,%3,3,4321,%4\r\n").arg(text, figure).arg(first).arg(record));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d{4}\\.){6}$")).match(record).hasMatch()) << record.toStdString();
    advanceClock(clock(), 400);

    // Left alone, formal items record 9 after 77 s; the sixth time-out abandons the run.
    for (int n = 2; n <= 6; ++n) {
        ASSERT_TRUE(w->isItemLive());
        EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- %1 / 20").arg(n) + titleMark());
        const int index = rs().ItemOrder.at(n);
        advanceClock(clock(), 77000);
        EXPECT_EQ(rs().ItemAnswers.at(index), 9) << n;
        EXPECT_EQ(rs().ItemTimes.at(index), 77000) << n;
        advanceClock(clock(), 400);
    }
    EXPECT_LE(rs().BudgetSeconds, (20 - 7 + 1) * 45);
    advanceClock(clock(), 77000);
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_FALSE(w->isItemLive());
    EXPECT_EQ(rs().ItemAnswers.at(rs().ItemOrder.at(7)), 99);
}

TEST_F(CubeView, ALastItemLeftAloneTimesOutBeforeTheBudgetEndsTheRun)
{
    FrmTest237* w = startRun(items(2));
    ASSERT_NE(w, nullptr);
    passPractice(w);
    const int first = rs().ItemOrder.at(1);
    clickAt(w->PicAskShow(0), 3000);
    advanceClock(clock(), 400);
    ASSERT_TRUE(w->isItemLive());
    advanceClock(clock(), 77000);
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(rs().ItemAnswers.at(first), 0);
    EXPECT_EQ(rs().ItemAnswers.at(2), 9);
    EXPECT_EQ(rs().ItemTimes.at(2), 77000);
    const QString cg = answers();
    ASSERT_TRUE(cg.contains(QLatin1Char('#')));
    EXPECT_TRUE(cg.startsWith(first == 1 ? QStringLiteral("0009#") : QStringLiteral("0900#"))) << cg.toStdString();
    EXPECT_EQ(w->txtInfo().count(QStringLiteral("\r\n")), 2);
}

TEST_F(CubeView, TheCountdownStartsWithReadyInTheStatusBoxLeftOfTheAnswerArea)
{
    auto* w = openWindow<FrmTest237>(237, items(20), 3);
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 10); // the first tick: 5
    EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("Ready."));
    EXPECT_EQ(w->PicItemNum()->backColor(), QColor(214, 211, 206));
    EXPECT_NEAR(w->PicItemNum()->Left(), 2500, 15);
    EXPECT_NEAR(w->PicItemNum()->Top(), 760, 15);
    EXPECT_NEAR(w->PicTimeLeft()->Left(), 6665, 15);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("test237-countdown")).isEmpty());
}
