#pragma once

#include "tests/frame/TestWindow.h"
#include "tests/selfreport/ItemGroups.h"

#include <QString>
#include <QVector>

namespace qemtest {

// The stem of a screen text (before its first "#") and its options (six at most; raises
// common::Error for a text without "#" or with more).
QString screenStem(const QString& text);
QStringList screenOptions(const QString& text);
// The countdown ticks: round(sqrt(L) / 3 x 2000 x 1.3) for the grouped statements (L the whole
// screen text), round(sqrt(L) / 3 x 1500) for the three-part questionnaire (L its stem).
int groupedTickMs(int length);
int threePartTickMs(int length);

// The screen family of the HTML-stem questionnaires: each screen shows a stem in the item pane
// and up to six answer boxes on a ruled panel below it, answered by click, by the letters A to
// F or by the keypad's 1 to 6. The engine's current item counts screens; each window says how
// a screen's answer reaches its items.
class StemScreenWindow : public TestWindow {
    Q_OBJECT
public:
    static constexpr int kBoxes = 6;
    static constexpr int kSecondsPerScreen = 12;

    int screenCount() const { return int(m_screens.size()); }
    const QVector<StemScreen>& screens() const { return m_screens; }
    // The screen shown at a step (1-based; 0 when there is none).
    int screenAt(int position) const;
    platform::PictureBox* PicSels() const { return m_picSels; }

protected:
    explicit StemScreenWindow(const QString& name);

    // --- What each window of the family gives ---
    // Builds the screen list and its order; raises common::Error for an item list that cannot
    // make the window's screens.
    virtual void ItemIniCreate() = 0;
    virtual bool randomOrder() const = 0;
    // Seconds taken off the budget at each 10-s tick.
    virtual int budgetDecrement() const = 0;
    // Turns the screen text into what is shown (instruction boxes, option sets); may pause.
    virtual void prepareScreen(QString& text, int screen) { Q_UNUSED(text) Q_UNUSED(screen) }
    // The stem as the pane shows it.
    virtual QString shownStem(const QString& stem) const { return stem; }
    virtual int screenTickMs(const QString& text, const QString& stem) const = 0;
    // Writes the answer (box index, or 9 for a time-out) of the screen to its items.
    virtual void recordScreen(int screen, int answer, qint32 ms) = 0;
    // The stem disappears during the gap.
    virtual bool hidesStemInGap() const { return false; }

    QVector<StemScreen> m_screens; // screen s at s - 1
    QVector<int> m_order;          // the screen of step j at j - 1

    // --- The frame's steps as the family takes them ---
    int secondsPerItem() const override { return kSecondsPerScreen; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2000; }
    int startCountdownSeconds() const override { return 5; }
    CountdownLook countdownLook() const override;
    void paintStartBackground() override;
    bool prepareRun() override;
    int firstGapMs() const override { return 100; }
    BudgetRule budgetRule() const override;
    qint32 initialBudget() const override { return screenCount() * kSecondsPerScreen; }
    bool itemsInEngineOrder() const override { return false; }
    int stepCount() const override { return screenCount(); }
    QString stepText(int position) const override;
    QString itemNumberText(int position) const override;
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override { return 9; }
    int timeoutLimit() const override { return 3; }
    void recordAnswer(int answerCode, qint32 ms) override;
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    bool holdsKeysAfterAnswer() const override { return false; }

private:
    platform::PictureBox* m_picSels = nullptr;
    int m_tickMs = 0;
};

} // namespace qemtest
