#pragma once

#include "tests/frame/TestWindow.h"

// A small test window of the test tree that follows the frame's contract: four answer buttons
// A to D, items in the engine's order, a 1-second countdown tick, 10 seconds of budget per item.
// Each answer records the option's number + 1, a time-out 9.
class FrmTestProbe : public qemtest::TestWindow {
    Q_OBJECT
public:
    FrmTestProbe();

    // The countdown's tick (tests may lengthen it).
    static inline int tickMs = 1000;
    QString shownText() const { return m_shown; }

protected:
    int secondsPerItem() const override { return 10; }
    void loadWindow() override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return tickMs; }
    int answerCode(int option) const override { return option + 1; }

private:
    QString m_shown;
};
