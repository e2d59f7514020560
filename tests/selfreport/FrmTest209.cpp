/*
 * Runs choice tests in which one picked statement scores a whole group of items. ItemIniCreate
 * cuts the item list into screens and checks their number against the test; recordScreen later
 * spreads the answer over the items of the screen shown.
 */
#include "tests/selfreport/FrmTest209.h"

#include "common/ErrorReport.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest209, qemtest::FrmTest209)

namespace qemtest {

namespace grouped {

int screenCount(qint32 testIndex)
{
    switch (testIndex) {
    case 209: return 211;
    case 259: return 29;
    default: return 0;
    }
}

bool randomOrder(qint32 testIndex) { return testIndex == 209; }

// Answers count from 0, so answer 1 on three lines gives 0, 1, 0. Since 9 is tested first, it
// cannot also name a statement.
QVector<int> screenCodes(int lines, int answer)
{
    QVector<int> codes;
    for (int k = 0; k < lines; ++k)
        codes << (answer == 9 ? 9 : answer == k ? 1 : 0);
    return codes;
}

} // namespace grouped

FrmTest209::FrmTest209()
    : StemScreenWindow(QStringLiteral("FrmTest209"))
{
}

bool FrmTest209::randomOrder() const { return grouped::randomOrder(runState().TestIndex); }

void FrmTest209::ItemIniCreate()
{
    const TestRunState& s = runState();
    const int count = grouped::screenCount(s.TestIndex);
    m_screens = groupScreens(s.ItemTexts, 1, s.ItemCount);
    // Screen numbers up to count are drawn below and later index m_screens, so the two sizes must
    // agree.
    if (m_screens.size() != count)
        common::raise(common::err::SubscriptOutOfRange,
                      QStringLiteral("%1 groups of items for %2 screens").arg(m_screens.size()).arg(count));
    m_order = drawScreenOrder(count);
}

// The stem ends in a private-use mark that counts as a character and draws as nothing.
QString FrmTest209::shownStem(const QString& stem) const
{
    return stem + QStringLiteral("<span style=visibility:hidden>") + QChar(0xE5E5) + QStringLiteral("</span>");
}

int FrmTest209::screenTickMs(const QString& text, const QString& stem) const
{
    Q_UNUSED(stem)
    return groupedTickMs(int(text.size()));
}

// For a group of three that starts at item 4, answer 2 writes 0, 0, 1 to items 4, 5 and 6. Screens
// count from 1, the vector from 0.
void FrmTest209::recordScreen(int screen, int answer, qint32 ms)
{
    TestRunState& s = runState();
    const StemScreen& group = m_screens.at(screen - 1);
    const QVector<int> codes = grouped::screenCodes(group.lines, answer);
    for (int k = 0; k < group.lines; ++k) {
        const int item = group.first + k;
        if (item >= s.ItemAnswers.size() || item >= s.ItemTimes.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        s.ItemAnswers[item] = codes.at(k);
        s.ItemTimes[item] = shareOfTime(ms, group.lines);
    }
}

} // namespace qemtest
