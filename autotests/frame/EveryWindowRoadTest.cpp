// Every test window on the member's real road, one entry per window: the sample test opens from
// its catalogue row (paid from the balance where the row has a price), the build's test library
// runs it, a member answers whatever each screen offers until the run ends, and the result the
// client uploads is the one the service stores. Each run keeps pictures of its first screen, its
// first item screen, the screen after the first answer and its end screen for review.
#include "support/TestRoad.h"

#include "client/core/TestTable.h"
#include "platform/Form.h"

#include <QStringList>

namespace {

struct RoadRow {
    const char* window;
    qint32 test;
};

// The windows without a road test of their own run here with the member who answers whatever
// is offered. (The anticipation, letter-pattern, digit-span, number-connection and
// figure-puzzle windows need a member who reads the screen: they are not in this table yet.)
const RoadRow kRows[] = {
    {"FrmTest031", 31},   {"FrmTest054", 54},   {"FrmTest055", 55},   {"FrmTest119", 119}, {"FrmTest125", 125},
    {"FrmTest135", 135},  {"FrmTest139", 139},  {"FrmTest156", 156},  {"FrmTest157", 157}, {"FrmTest175", 175},
    {"FrmTest212", 212},  {"FrmTest214", 214},  {"FrmTest241", 241},  {"FrmTest242", 242}, {"FrmTest244", 244},
};

class EveryWindowRoad : public TestRoadTest, public ::testing::WithParamInterface<RoadRow> {};

} // namespace

TEST_P(EveryWindowRoad, RunsFromItsRowToTheStoredResult)
{
    const RoadRow row = GetParam();
    platform::Form* w = startTest(row.test);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QString::fromLatin1(row.window));
    const int catalogueRow = clienttest::rowOf(row.test);
    ASSERT_GT(catalogueRow, 0);
    const int items = qemm::testTable()[catalogueRow].ItemCount;
    advance(10);
    // The first tick's screen: a picture window's "Get Ready ..." while its pack comes, a
    // start screen, or the first step of a start countdown.
    EXPECT_FALSE(saveScreen(w, QStringLiteral("test%1-start").arg(row.test)).isEmpty());
    EXPECT_EQ(answerToTheEnd(w, QStringLiteral("test%1").arg(row.test)), QStringLiteral("END."));
    const std::optional<service::ResultRow> stored = storedResult(row.test);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    // One answer and one time for every item of the row.
    EXPECT_EQ(stored->answers.split(QLatin1Char(',')).size(), items) << stored->answers.toStdString();
    EXPECT_EQ(stored->times.split(QLatin1Char(',')).size(), items) << stored->times.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SampleTests, EveryWindowRoad, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.window); });
