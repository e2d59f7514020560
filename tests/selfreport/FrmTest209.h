#pragma once

#include "tests/selfreport/StemScreenWindow.h"

namespace qemtest {

// The grouped-statement window's rules, callable without it.
namespace grouped {
// The tests it runs and their screen counts (0 for any other index).
int screenCount(qint32 testIndex);
// Screens in a random order (209) or in stored order (259).
bool randomOrder(qint32 testIndex);
// The codes a screen's answer writes to its items: 1 for the chosen statement, 0 for the
// others, 9 for each on a time-out.
QVector<int> screenCodes(int lines, int answer);
} // namespace grouped

// The grouped-statement choice window (tests 209 and 259): each screen shows a stem and the
// statements of a group of items; the member picks the one that fits best, and every item of
// the group records whether it was the one chosen, with an equal share of the screen's time.
class FrmTest209 : public StemScreenWindow {
    Q_OBJECT
public:
    FrmTest209();

protected:
    bool runsTest(qint32 testIndex) const override { return grouped::screenCount(testIndex) > 0; }
    void ItemIniCreate() override;
    bool randomOrder() const override;
    int budgetDecrement() const override { return 1; }
    QString shownStem(const QString& stem) const override;
    int screenTickMs(const QString& text, const QString& stem) const override;
    void recordScreen(int screen, int answer, qint32 ms) override;
};

} // namespace qemtest
