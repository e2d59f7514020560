#pragma once

#include "support/ProbeWindow.h"

// A small test window of the test tree that follows the frame's contract: four answer buttons
// A to D, items in the engine's order, a 1-second countdown tick, 10 seconds of budget per item.
// Each answer records the option's number + 1, a time-out 9.
class FrmTestProbe : public ProbeWindow {
    Q_OBJECT
public:
    FrmTestProbe();

    // The countdown's tick (tests may lengthen it).
    static inline int tickMs = 1000;

protected:
    int secondsPerItem() const override { return 10; }
    void loadWindow() override;
    int tickIntervalMs(const QString&) const override { return tickMs; }
    int answerCode(int option) const override { return option + 1; }
};
