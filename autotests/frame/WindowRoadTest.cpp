// The test windows on the member's real road, with the real browser engine and the manual
// clock: each test is opened from its catalogue row, handed over to the build's test library,
// answered by a script, and its result reaches the service's store. Each run leaves a PNG of
// its item screen for review.
#include "support/ManualTime.h"
#include "support/TestRoad.h"

#include "platform/Form.h"
#include "platform/WebPane.h"
#include "tests/engine/FrmFace.h"

#include <QFile>

namespace {

class WindowRoad : public TestRoadTest {};

} // namespace

TEST_F(WindowRoad, TheSpeededChoiceRunsFromItsRowToTheStoredResult)
{
    platform::Form* w = startTest(22);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest022"));
    advance(10);   // the start tick starts at once
    advance(1000); // the first gap: item 1 is on the screen from here
    auto* pane = w->findChild<platform::WebPane*>(QStringLiteral("WBItem"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->bodyText().contains(QStringLiteral("2+3")));
    EXPECT_FALSE(saveScreen(w, QStringLiteral("test022-item")).isEmpty());

    // Box i on the first three items, "no answer", a key that does nothing and a box, a box, a
    // time-out at 33 s on item 7, item 8 on its 5-s tick, and the last.
    const struct {
        int box;   // -1: the item times out
        int delay; // ms after the item appeared
    } script[] = {{0, 1200}, {1, 800}, {6, 2950}, {7, 400}, {2, 1700}, {3, 2000}, {-1, 33000}, {4, 5100}, {5, 900}};
    int position = 0;
    for (const auto& step : script) {
        ++position;
        SCOPED_TRACE(position);
        if (position == 5) {
            advance(300);
            key(w, Qt::Key_A); // keys answer nothing here
            advance(step.delay - 300);
        } else if (step.box >= 0) {
            advance(step.delay);
        }
        if (step.box >= 0) {
            click(w, QStringLiteral("PicSel(%1)").arg(step.box));
        } else {
            advance(step.delay - 1);
            EXPECT_EQ(library(QStringLiteral("BG")).toInt(), 7) << "item 7 timed out before 33 s";
            advance(1);
        }
        EXPECT_EQ(library(QStringLiteral("BG")).toInt(), qMin(position + 1, 9)); // the end sets it to the item count
        if (position < 9)
            advance(400); // the gap to the next item
    }
    EXPECT_EQ(libraryState(), QStringLiteral("END."));
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), QStringLiteral("010207080304100506"));
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("1200.800.2950.400.1700.2000.33000.5100.900."));
    EXPECT_FALSE(pane->isVisible()); // "THE END" is left on the screen

    const std::optional<service::ResultRow> stored = storedResult(22);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    EXPECT_EQ(stored->answers, QStringLiteral("1,2,7,8,3,4,10,5,6"));
    EXPECT_EQ(stored->times, QStringLiteral("1200,800,2950,400,1700,2000,33000,5100,900"));
}

namespace {

// "0103" as "1,3".
QString storedForm(const QString& answerString)
{
    QStringList out;
    for (int i = 0; i + 1 < answerString.size(); i += 2)
        out << QString::number(answerString.mid(i, 2).toInt());
    return out.join(QLatin1Char(','));
}

} // namespace

class HtmlStemRoad : public TestRoadTest, public ::testing::WithParamInterface<std::pair<qint32, int>> {};

TEST_P(HtmlStemRoad, AQuestionnaireRunsFromItsRowToTheStoredResult)
{
    const auto [testId, items] = GetParam();
    platform::Form* w = startTest(testId);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest167"));
    advance(10);       // the first tick shows 5
    advance(5 * 1000); // 4, 3, 2, 1, then the countdown ends
    advance(100);      // the first gap
    // Each item answered by its top box after a second.
    for (int k = 1; k <= items; ++k) {
        advance(1000);
        if (k == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test%1-item").arg(testId)).isEmpty());
        click(w, QStringLiteral("PicSel(0)"));
        if (k < items)
            advance(600); // the gap (after the last answer the client's watch takes over)
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    const QString answers = library(QStringLiteral("CG")).toString();
    EXPECT_EQ(answers.size(), 2 * items);
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("1000.").repeated(items));
    const std::optional<service::ResultRow> stored = storedResult(testId);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    EXPECT_EQ(stored->answers, storedForm(answers));
}

INSTANTIATE_TEST_SUITE_P(SampleTests, HtmlStemRoad,
                         ::testing::Values(std::make_pair(165, 4), std::make_pair(188, 4), std::make_pair(258, 3)),
                         [](const auto& info) { return QStringLiteral("Test%1").arg(info.param.first).toStdString(); });

TEST_F(WindowRoad, APictureWindowFetchesItsPackAndRunsToTheStoredResult)
{
    platform::Form* w = startTest(21);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest021"));
    advance(10); // the start tick fetches the pack through the download library
    QWidget* target = nullptr;
    const bool shown = eventually([&] {
        advance(100);
        target = w->findChild<QWidget*>(QStringLiteral("PicTarget"));
        return target && target->isVisible();
    });
    ASSERT_TRUE(shown) << "the pack was not fetched and cut";
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/qem/dll/dl/qem21_res.jpg")).size(), 1);
    // Each item answered by the box holding piece 3, wherever it stands.
    for (int k = 1; k <= 6; ++k) {
        advance(800);
        click(w, QStringLiteral("PicAim(3)"));
        advance(500);
    }
    EXPECT_EQ(library(QStringLiteral("AG")).toString(), QStringLiteral("END."));
    const std::optional<service::ResultRow> stored = storedResult(21);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    EXPECT_EQ(stored->answers, QStringLiteral("4,4,4,4,4,4"));
}
