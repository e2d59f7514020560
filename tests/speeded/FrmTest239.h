#pragma once

#include "tests/speeded/SeriesItems.h"
#include "tests/speeded/SpeededSeries.h"

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

namespace qemtest {

// The digit span window with sums (test 239): a string of digits shown one at a time, then
// sums until three are answered right (wrong ones and time-outs bring new sums), then the
// question which digit stood in the marked box; only that answer is scored.
class FrmTest239 : public SpeededWindow {
    Q_OBJECT
public:
    FrmTest239();

    enum class Phase { None, Presentation, Sums, Recall };
    Phase phase() const { return m_phase; }
    QString digits() const { return m_digits; }
    int askPosition() const { return m_ask; }
    QString mask() const { return spanMask(int(m_digits.size()), m_ask); }
    const SignedSum& sum() const { return m_sum; }
    int sumsShown() const { return m_sumsShown; }
    platform::PictureBox* PicAsk() const { return m_picAsk; }
    platform::Timer* Tmr1() const { return m_tmr1; }
    void Tmr1Tick();

protected:
    QString practiceCode() const override { return QStringLiteral("22"); }
    int seriesSecondsPerItem() const override { return 30; }
    int gapMs() const override { return 300; }
    double guessing() const override { return 0.25; }
    QString usageHtml() const override;
    bool validCode(const QString& code) const override;
    void loadSeriesWindow() override;
    bool drawItem(const QString& text) override;
    int timeoutCode() const override { return 99; }
    bool handleTimeout() override;
    void selClicked(int index) override;
    int scoreOf(int code, qint64 ms) const override;
    QString feedbackText(int code, int score, qint64 ms) const override;
    QStringList logFields(int code, int score, qint64 ms) const override;
    void clearItem() override;

private:
    void DigitBoxesDraw(const QString& text, int choice);
    void SumTaskShow();
    void RecallAsk();

    platform::PictureBox* m_picAsk = nullptr;
    platform::Timer* m_tmr1 = nullptr;
    Phase m_phase = Phase::None;
    QString m_digits;
    int m_ask = 1;
    int m_operands = 1;
    int m_shown = 0;
    int m_rightSums = 1;
    int m_sumsShown = 0;
    qint64 m_sumTime = 0;
    SignedSum m_sum;
    QString m_history;
};

} // namespace qemtest
