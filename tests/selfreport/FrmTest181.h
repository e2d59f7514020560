#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace qemtest {

// The most-and-least choice's rules, callable without its window.
namespace mostleast {
inline constexpr int kItems = 99;
// Splits "key#statement" texts 1..count into keys and statements (in place); raises
// common::Error for a text without "#" or a key that is not a whole number.
QVector<int> takeKeys(QVector<QString>& texts, int count);
// The key rank of each of three statements: how many of the three have a key at most its own.
QVector<int> keyRanks(const QVector<int>& keys);
// The member's rank of statements 1..3 from the one clicked first (most important, rank 1)
// and second (least important, rank 3); the other ranks 2.
QVector<int> memberRanks(int first, int second);
// The part (1..3) of the group starting at position p, and its opening box (empty text for a
// group that opens no part).
int partOf(int position);
struct PartBox {
    QString title, text;
};
PartBox partBox(int position);
QString instruction(int part);
} // namespace mostleast

// The most and least important statement window (test 181): groups of three statements from
// three parts; the member clicks the most important, then the least important; each statement
// scores 1 when the member's rank matches its key rank. The run log goes to the service.
class FrmTest181 : public TestWindow {
    Q_OBJECT
public:
    FrmTest181();

    platform::PictureBox* statementBox(int i) const { return m_boxes[i]; }
    // The statement (0..2) shown in slot `slot` of the group on screen.
    int statementAt(int slot) const { return m_slotStatement[slot]; }
    void statementClicked(int statement);
    const QVector<int>& keys() const { return m_keys; }
    QString record(int item) const { return m_records.value(item); }

protected:
    bool runsTest(qint32 testIndex) const override { return testIndex == 181; }
    int secondsPerItem() const override { return 30; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2100; }
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    QString stepText(int position) const override;
    QString itemNumberText(int position) const override;
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override
    {
        Q_UNUSED(text)
        return 5000;
    }
    int timeoutLimit() const override { return 0; }
    bool lastTimeoutEndsRun() const override { return false; }
    void recordAnswer(int answerCode, qint32 ms) override;
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    QString runLogCode() const override;
    bool takesKeyAnswers() const override { return false; }

private:
    void drawStatement(int i, const QColor& back);
    void hover(int i);

    platform::PictureBox* m_title = nullptr;
    platform::PictureBox* m_boxes[3] = {};
    platform::PictureBox* m_tip = nullptr;
    QString m_captions[3];
    int m_slotStatement[3] = {0, 1, 2};
    QVector<int> m_keys;
    QVector<QString> m_records;
    int m_clicks[4] = {};
    int m_clickCount = 0;
    int m_hovered = -1;
};

} // namespace qemtest
