#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace qemtest {

// The relationship inventory's rules, callable without its window.
namespace inventory {
inline constexpr int kStatements = 42; // part one
inline constexpr int kShown = 122;     // statements and traits
inline constexpr int kItems = 202;     // with the partner's 80 ratings behind them
inline constexpr int kPartner = 80;    // offset of a trait's partner rating
// The log mark of a rating a time-out left missing (ratings log 1 to 5).
inline constexpr char kMissedMark = '0';
// What a click on box `box` (0..4 the member's row, 5..9 the partner's) stores for item
// `item`: the item it goes to, the answer and the log digit.
struct Rating {
    int item;
    int answer;
    int digit;
};
Rating rating(int item, int box);
// The log text after a rating: part one the digit; part two the member's digit before the
// partner's, whichever came first.
QString addToRecord(const QString& record, int item, int box);
// A part-two item is complete when both ratings are in its record.
bool complete(int item, const QString& record);
// The record a time-out leaves: part one "10"; part two the missed mark in the place of each
// rating still missing (the member's first, the partner's second).
QString timedOutRecord(int item, const QString& record, bool memberGiven, bool partnerGiven);
QString partBoxTitle(int item);
QString partBoxText(int item);
} // namespace inventory

// The relationship inventory window (test 185): 42 statements rated once on five levels of
// agreement, then 80 traits rated for the member and for the partner; the partner's ratings go
// to 80 places behind the shown items, and the run log goes to the service.
class FrmTest185 : public TestWindow {
    Q_OBJECT
public:
    FrmTest185();

    platform::PictureBox* levelBox(int i) const { return m_boxes[i]; }
    void levelClicked(int box);
    QString record(int item) const { return m_records.value(item); }

protected:
    bool runsTest(qint32 testIndex) const override { return testIndex == 185; }
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2100; }
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    qint32 initialBudget() const override { return inventory::kShown * 15; }
    int stepCount() const override { return inventory::kShown; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override
    {
        Q_UNUSED(text)
        return 5000;
    }
    // Apart from every box index, so that a time-out is never taken for the partner's E.
    int timeoutCode() const override { return -1; }
    void recordAnswer(int answerCode, qint32 ms) override;
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    QString runLogCode() const override;
    bool takesKeyAnswers() const override { return false; }

private:
    void paintBox(int i, const QColor& back);
    void hover(int i);

    platform::PictureBox* m_title = nullptr;
    platform::PictureBox* m_boxes[10] = {};
    platform::Label* m_labels[10] = {};
    platform::Label* m_tips[2] = {};
    QVector<QString> m_records;
    int m_hovered = -1;
};

} // namespace qemtest
