#pragma once

#include "platform/Form.h"

namespace platform {
class Timer;
}

namespace qemtest {

// The hidden window that watches a download job of the test library: its timer reads the
// download library's state, moves the pack's progress bar, and at the end of a picture-pack job
// inflates the file and hands it to the test window; a failed or cancelled job ends the run.
class FrmDllState_Other : public platform::Form {
    Q_OBJECT
public:
    FrmDllState_Other();

    platform::Timer* TmrState() const { return m_tmrState; }
    int tickCount() const { return m_ticks; }
    // One poll of the job's state.
    void TmrStateTick();

protected:
    void onLoad() override;
    void onUnload() override;

private:
    platform::Timer* m_tmrState = nullptr;
    int m_ticks = 0;
};

// The loaded poller window; one is made and loaded when none is.
FrmDllState_Other* pollerWindow();

} // namespace qemtest
