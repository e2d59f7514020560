#pragma once

#include "tests/frame/TestWindow.h"

namespace platform {
class Label;
}

namespace qemtest {

// The feedback's seconds: the milliseconds / 1000 as the shortest decimal (2531 gives 2.531).
QString feedbackSeconds(qint64 ms);
// The difficulties of the series' ability estimate: item i of n at 4 i / n - 2 (1-based).
QVector<double> seriesDifficulties(int itemCount);

// The design the speeded windows share: a start screen with usage, practice, start and next;
// items made from short codes in stored order and scored right (1) or wrong (0), a time-out
// included; feedback after each item; one log line per formal item; an ability estimate
// under the three-parameter model with the window's guessing value in front of the answers and
// the scrambled log behind them. A code no item can be made from stops the load ("ERROR.").
class SpeededWindow : public TestWindow {
    Q_OBJECT
public:
    explicit SpeededWindow(const QString& name);

    // The last feedback text shown (empty for none).
    QString feedback() const { return m_feedback; }
    platform::Label* lblMath() const { return m_lblMath; }

protected:
    // --- What each window of the series gives ---
    virtual QString practiceCode() const = 0;
    virtual int seriesSecondsPerItem() const = 0;
    // The gap before the next item.
    virtual int gapMs() const = 0;
    // The guessing value c of the ability estimate.
    virtual double guessing() const = 0;
    // Answer buttons (captioned by SelButtonsSet); 0 for none.
    virtual int answerButtons() const { return 10; }
    // An item code the window can make an item from.
    virtual bool validCode(const QString& code) const = 0;
    // The practice item follows a cleared picture after 0.6 s.
    virtual bool practiceWaits() const { return false; }
    // The window's own preparation at load.
    virtual void loadSeriesWindow() {}
    // 1 for a right answer, 0 for a wrong one or a time-out.
    virtual int scoreOf(int code, qint64 ms) const = 0;
    virtual QString feedbackText(int code, int score, qint64 ms) const = 0;
    // The log line's fields after "$" (joined by ","; the time last).
    virtual QStringList logFields(int code, int score, qint64 ms) const = 0;
    // The time recorded for the item (by default the measured one).
    virtual qint64 recordedMs(int code, qint64 ms) const
    {
        Q_UNUSED(code)
        return ms;
    }

    // Lays out the answer buttons with these captions (each followed by "#") centred near the
    // bottom of PicShow, shown and enabled in the normal look.
    void SelButtonsSet(const QString& list);
    // Paints every answer button in the disabled look and disables it.
    void selButtonsOff();
    // Prints a line of black Verdana 23 bold centred across PicShow at y.
    void printCentred(const QString& text, double y);
    // The item code of the current formal item, or the practice code.
    QString currentCode() const;

    // --- The frame's hooks, the series' way ---
    int secondsPerItem() const final { return seriesSecondsPerItem(); }
    void loadWindow() final;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    QString itemShowReportSuffix() const override { return QStringLiteral("_TmrItem_Timer"); }
    bool hasStartScreen() const final { return true; }
    QString practiceItem() const final { return practiceCode(); }
    bool itemsInEngineOrder() const final { return false; }
    int timeoutLimit() const final { return kNoTimeoutLimit; }
    int answerCode(int option) const override { return option; }
    int answerGapMs() const override { return gapMs(); }
    bool selKeyRoom() const override { return false; }
    bool takesKeyAnswers() const override { return false; }
    RunEnd runEnd() const final { return RunEnd::ThetaAndLog; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void showFeedback(int answerCode, qint64 ms) override;
    void clearItem() override;
    void onPracticeStart() override;
    // The answer buttons go at the end; the last feedback and "Finished." stay on the screen.
    void finishRun() override;

private:
    platform::Label* m_lblMath = nullptr;
    QString m_feedback;
};

} // namespace qemtest
