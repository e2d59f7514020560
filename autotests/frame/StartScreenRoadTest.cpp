// A window with a start screen on the member's real road: the test library served to the
// client carries a start-screen window for a questionnaire of the catalogue; the member reads
// the usage, practises, confirms the start and goes from item to item with the next button,
// and the result reaches the service's store.
#include "support/TestRoad.h"
#include "support/ScriptedTips.h"

#include "platform/Form.h"

namespace {

class StartScreenRoad : public TestRoadTest {
protected:
    StartScreenRoad() { m_extraServedFolders << QStringLiteral(QEM_FRAME_PROBE_SERVED_DIR); }
};

} // namespace

TEST_F(StartScreenRoad, AStartScreenTestRunsFromItsRowToTheStoredResult)
{
    platform::Form* w = startTest(304);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTestStartProbe"));
    advance(10);
    advance(5000); // the start screen waits
    auto* start = w->findChild<QWidget*>(QStringLiteral("CmdStart"));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible() && start->isEnabled());
    EXPECT_EQ(libraryState(), QStringLiteral("DOING."));
    EXPECT_FALSE(saveScreen(w, QStringLiteral("start-screen")).isEmpty());

    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("使用方法"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
    click(w, QStringLiteral("CmdPreface"));
    click(w, QStringLiteral("CmdExample")); // a practice item, answered: nothing recorded
    advance(700);
    click(w, QStringLiteral("PicSel(0)"));
    click(w, QStringLiteral("CmdStart"));
    advance(500);
    const int items = 6;
    for (int k = 1; k <= items; ++k) {
        SCOPED_TRACE(k);
        advance(1000);
        click(w, QStringLiteral("PicSel(%1)").arg(k % 2));
        if (k < items) {
            EXPECT_EQ(libraryState(), QStringLiteral("DOING."));
            click(w, QStringLiteral("CmdNext"));
            advance(300);
        }
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), QStringLiteral("0201").repeated(3));
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("1000.").repeated(items));
    const std::optional<service::ResultRow> stored = storedResult(304);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
    EXPECT_EQ(stored->answers, QStringLiteral("2,1,2,1,2,1"));
}
