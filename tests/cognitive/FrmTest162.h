#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace platform {
class CommandButton;
class ImageArea;
} // namespace platform

namespace qemtest {

// --- The letter patterns' rules, callable without the window ---

// The pattern length of an item text (five patterns of equal length): its length / 5, rounded.
int letterPatternLength(const QString& text);
// The type size of patterns of that length: 1 → 70, 2 → 65, 3 → 60, 4 → 55 points.
int letterPatternPoints(int length);
// The countdown's tick of item n: 4 s up to item 5, 8 s to 15, 11 s to 30, then 15 s.
int letterPatternTickMs(int item);
// The changed pattern of item n (its two digits of the response codes), 1 to 4. Raises
// common::Error for digits that name no pattern.
int letterPatternKey(const QString& responseCodes, int item);
// PatternAlter: the pattern with its letter at position p (1-based) replaced by the last letter
// of the probe that differs from it; empty when every probe letter equals it.
QString PatternAlter(const QString& pattern, const QString& probe, int position);
// The print columns of the four places after the column rule (places 0 and 2, 1 and 3 share
// their x when the places stand in two columns).
QVector<double> alignedColumns(QVector<double> x);

// The letter pattern memory test (tests 162, 163): four letter patterns to memorise; after
// "我已经记住了" they come back in a row in a new order with one letter changed in the keyed
// pattern. A click records the pattern's number (1 to 4) and shows "TRUE" or "FALSE"; a
// time-out records 10. The member goes on with the next button.
class FrmTest162 : public TestWindow {
    Q_OBJECT
public:
    FrmTest162();

    platform::CommandButton* CmdSure() const { return m_cmdSure; }
    // The click area of pattern f + 1 (0 to 3) in the answer row.
    platform::ImageArea* CmdSel(int f) const { return f >= 0 && f < 4 ? m_cmdSel[f] : nullptr; }
    // The four patterns of the item on screen (pattern k at k - 1), the changed one altered
    // after "我已经记住了", and the key.
    QStringList patterns() const { return m_patterns; }
    int key() const { return m_key; }
    // The font size the patterns were printed in last, and the feedback shown last.
    int patternPoints() const { return m_points; }
    QString feedbackText() const { return m_feedback; }
    void CmdSureClick();

protected:
    int secondsPerItem() const override { return 30; }
    void loadWindow() override;
    double showTop() const override { return 2100; }
    bool prepareRun() override;
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    bool itemsInEngineOrder() const override { return false; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override;
    int timeoutCode() const override { return 10; }
    int answerGapMs() const override { return 600; }
    void clearItem() override;
    bool waitsForNextButton() const override { return true; }
    void showFeedback(int answerCode, qint64 ms) override;
    void finishRun() override;
    bool showsTheEnd() const override { return false; }
    bool takesKeyAnswers() const override { return false; }

private:
    void printPattern(const QString& text, double x, double y, const QColor& color);
    void answer(int f);

    platform::CommandButton* m_cmdSure = nullptr;
    platform::ImageArea* m_cmdSel[4] = {};
    QPointF m_home[4];
    double m_x[4] = {};
    double m_y[4] = {};
    int m_atPlace[4] = {0, 1, 2, 3};
    int m_placeOf[4] = {0, 1, 2, 3};
    QStringList m_patterns;
    QString m_probe;
    int m_key = 0;
    int m_length = 0;
    int m_points = 0;
    QString m_feedback;
};

} // namespace qemtest
