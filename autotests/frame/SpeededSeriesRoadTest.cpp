// A speeded-series test on the member's real road: the catalogue row's item codes reach the
// window in the build's own test library, the member practises, confirms and answers every
// chain, and the answers with their ability block and run log reach the service's store.
#include "support/TestRoad.h"
#include "support/ScriptedTips.h"

#include "platform/Form.h"

#include <QRegularExpression>

namespace {

class SpeededSeriesRoad : public TestRoadTest {};

} // namespace

TEST_F(SpeededSeriesRoad, TheChainTestRunsFromItsRowToTheStoredResult)
{
    platform::Form* w = startTest(240);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest240"));
    advance(10);
    advance(5000); // the start screen waits
    EXPECT_EQ(libraryState(), QStringLiteral("DOING."));

    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要正式开始测验吗"));
    click(w, QStringLiteral("CmdExample"));
    advance(1000);
    click(w, QStringLiteral("PicSel(3)"));
    click(w, QStringLiteral("CmdStart"));
    advance(500);
    const int items = 10;
    for (int k = 1; k <= items; ++k) {
        SCOPED_TRACE(k);
        advance(1000);
        click(w, QStringLiteral("PicSel(%1)").arg(k % 10));
        if (k < items) {
            click(w, QStringLiteral("CmdNext"));
            advance(600);
        }
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    EXPECT_FALSE(saveScreen(w, QStringLiteral("test240-end")).isEmpty());
    const QString cg = library(QStringLiteral("CG")).toString();
    static const QRegularExpression shape(QStringLiteral(R"(^(<N>1</N><1>-?[0-9.]+</1>,){2}<N>1</N><1>-?[0-9.]+</1>\$(0[01]){10}#.+$)"));
    EXPECT_TRUE(shape.match(cg).hasMatch()) << cg.toStdString();
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("1000.").repeated(items));
    const std::optional<service::ResultRow> stored = storedResult(240);
    ASSERT_TRUE(stored.has_value()) << "the result was not stored";
}
