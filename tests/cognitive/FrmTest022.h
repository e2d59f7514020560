#pragma once

#include "tests/frame/TestWindow.h"

#include <QStringList>

namespace qemtest {

// --- The window's rules, callable without it ---

// An item of the speeded choice: the stem before the first "$" and the seven option texts
// after it ("#"-separated; anything after the seventh is ignored). Raises common::Error for a
// text without a stem or with fewer than seven option fields.
struct SpeededChoiceItem {
    QString stem;
    QStringList options; // seven, some possibly empty
};
SpeededChoiceItem speededChoiceItem(const QString& text);
// The stem's page in the item pane: very large bold Arial between two empty lines.
QString speededChoiceStemHtml(const QString& stem);
// The countdown's tick of an item position: 3 s for items 1 to 7, 5 s to 17, 7 s to 27, then
// 9 s (an unanswered item times out on the eleventh tick: 33, 55, 77 or 99 s).
int speededChoiceTickMs(int position);

// The speeded choice window (test 22): a short stem in very large type and a row of up to
// seven option boxes with a "no answer" box, items in stored order, a countdown growing with
// the item number. An option box records its place + 1, "no answer" 8, a time-out 10; keys do
// nothing.
class FrmTest022 : public TestWindow {
    Q_OBJECT
public:
    FrmTest022();

    static constexpr int kBoxes = 8;
    static constexpr int kNoAnswerBox = 7;

protected:
    int secondsPerItem() const override { return 30; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    int budgetTimerMs() const override { return 5000; }
    bool itemsInEngineOrder() const override { return false; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override { return 10; }
    int answerCode(int option) const override { return option + 1; }
    void clearItem() override;
    void finishRun() override;
    bool selKeyRoom() const override { return false; }
    bool takesKeyAnswers() const override { return false; }

private:
    void SelBoxesIni();
    void RandCmdSelPostion();
};

} // namespace qemtest
