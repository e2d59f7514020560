#pragma once

#include "tests/speeded/SpeededSeries.h"

#include <QVector>

namespace platform {
class Timer;
}

namespace qemtest {

// The choice reaction window (test 244): five parts of 30, 30, 60, 30 and 30 trials made from
// the test's 18 items; each trial shows a ready box for its foreperiod, then A or L, and the
// member presses that key. In parts 4 and 5 about a third of the letters are swapped into a
// no-go signal: any press on it is wrong, and withholding leaves the trial uncounted. The window
// goes from trial to trial by itself; an item scores 1 when more than half of its counted
// trials were right.
class FrmTest244 : public SpeededWindow {
    Q_OBJECT
public:
    FrmTest244();

    static constexpr int kTrials = 180;
    static constexpr int kEarly = 1000;
    static constexpr int kTimedOut = 999;

    // The item (1 to 18) of each trial, 1-based (entry 0 unused).
    QVector<int> trialItems() const { return m_trialItem; }
    QString shownLetter() const { return m_letter; }
    bool noGo() const { return m_noGo; }
    // Per trial (1-based): right (1 or 0) and time; trials not yet run hold -1 and 0.
    QVector<int> trialRight() const { return m_right; }
    QVector<qint64> trialTimes() const { return m_times; }
    platform::Timer* TmrShow() const { return m_tmrShow; }
    // An item's answer and time from its trials: trials with a time above 0 count; the share of
    // right ones and the mean time, rounded (halves to even); 0 and 0 with none counted.
    static std::pair<int, qint64> itemResult(const QVector<int>& right, const QVector<qint64>& times);

protected:
    QString practiceCode() const override { return QStringLiteral("3A1"); }
    int seriesSecondsPerItem() const override { return 10; }
    int gapMs() const override { return m_gap; }
    double guessing() const override { return 0.05; }
    int answerButtons() const override { return 0; }
    QString usageHtml() const override;
    bool validCode(const QString& code) const override;
    void loadSeriesWindow() override;
    double startBandBelow() const override { return 420; }
    bool practiceWaits() const override { return true; }
    qint32 initialBudget() const override { return kTrials * 10; }
    int stepCount() const override { return kTrials; }
    QString stepText(int position) const override;
    bool advancesByItself() const override { return true; }
    void beforeItemShow() override;
    bool drawItem(const QString& text) override;
    int timeoutCode() const override { return kTimedOut; }
    int scoreOf(int code, qint64 ms) const override;
    qint64 recordedMs(int code, qint64 ms) const override;
    QString feedbackText(int code, int score, qint64 ms) const override;
    QStringList logFields(int code, int score, qint64 ms) const override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void showFeedback(int answerCode, qint64 ms) override;
    void onKeyDown(int& keyCode, int shift) override;
    void onKeyUp(int& keyCode, int shift) override;

private:
    void TmrShowTick();
    void PicShowPrintNew(const QString& text);
    QString keyText(int code) const;

    platform::Timer* m_tmrShow = nullptr;
    QVector<int> m_trialItem;
    QVector<int> m_right;
    QVector<qint64> m_times;
    QString m_letter;
    bool m_noGo = false;
    bool m_showing = false; // the letter is on the screen
    int m_gap = 1500;
};

} // namespace qemtest
