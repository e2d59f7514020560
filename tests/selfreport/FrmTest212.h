#pragma once

#include "tests/selfreport/StemScreenWindow.h"

namespace qemtest {

// The three-part questionnaire's rules, callable without its window.
namespace threepart {
inline constexpr int kItems = 201;
inline constexpr int kPairScreens = 33;   // part one: screens 1..33, items 1..66 in pairs
inline constexpr int kLastRatingScreen = 78; // part two: screens 34..78, items 67..111
inline constexpr int kScreens = 168;      // part three: screens 79..168, items 112..201
// The part a step belongs to (1, 2 or 3).
int partOf(int step);
// The option set of a part-two statement by its format code ("" for a code outside 0..3).
QString ratingOptions(int code);
// The format code of screen g from the codes that remain after the first 66 characters: the
// two characters at 2g - 1 as a number, 0 counting as 1.
int screenCode(const QString& codes, int screen);
// The screen text as shown at a step: part three drops the phrase's last character; parts two
// and three get their option sets.
QString shownScreenText(const QString& text, int step, int code);
// The instruction page before the step (empty for a step that opens no part).
QString instructionPage(int step);
// The items a screen's answer goes to, with their codes and times: part one writes the choice
// c to the pair's first item and 1 - c to its second (9 to both on a time-out), half the time
// each; parts two and three write the answer to item screen + 33.
struct ItemRecord {
    int item;
    int code;
    qint32 ms;
};
QVector<ItemRecord> screenRecords(int screen, int answer, qint32 ms);
} // namespace threepart

// The three-part questionnaire window (test 212): 33 forced choices between two statements,
// 45 statements rated on a three-point scale chosen per statement, 90 phrases rated on a fixed
// scale; each part opens with an instruction box and shows its screens in a random order.
class FrmTest212 : public StemScreenWindow {
    Q_OBJECT
public:
    FrmTest212();

protected:
    bool runsTest(qint32 testIndex) const override { return testIndex == 212; }
    void ItemIniCreate() override;
    bool randomOrder() const override { return true; }
    int budgetDecrement() const override { return 10; }
    void prepareScreen(QString& text, int screen) override;
    int screenTickMs(const QString& text, const QString& stem) const override;
    void recordScreen(int screen, int answer, qint32 ms) override;
    bool hidesStemInGap() const override { return true; }

private:
    QString m_codes; // the format codes after the first 66 characters
};

} // namespace qemtest
