#pragma once

#include "common/SharedConstants.h"
#include "platform/Form.h"

namespace platform {
class Timer;
}

namespace launcher {

// The hidden poller window of a download: reads the download library's state every 100 ms,
// moves the launcher's progress, and at the end unpacks the file and runs its step again.
class FrmDllState_Other : public platform::Form {
    Q_OBJECT
public:
    FrmDllState_Other();

    platform::Timer* TmrState = nullptr;
    int ticks() const { return m_ticks; }

    // One tick of the poller (the timer's handler).
    void TmrState_Timer();
    // A tick as soon as the event loop is free, unless a tick is running: a download's end is
    // acted on when it happens, and the timer keeps only the rhythm of the progress.
    void tickSoon();

    // A poller stops on its own after this many ticks.
    static constexpr int kTickLimit = common::shared::kDownloadTickLimit;

protected:
    void onLoad() override;

private:
    int m_ticks = 0;
    bool m_ticking = false;
};

} // namespace launcher
