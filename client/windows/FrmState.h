#pragma once

#include "platform/Form.h"

#include <QString>

namespace platform {
class Timer;
}

namespace qemm {

// The test watch: a hidden window whose timer follows the running test through the test
// library's state, and at its end reads the answers and times, marks them right or wrong where
// the test asks for it, keeps the result record in a pending file and hands it to the upload.
// A broken-off test still sends its answer log and progress log.
class FrmState : public platform::Form {
    Q_OBJECT
public:
    FrmState();

    // The loaded watch, loaded first when needed.
    static FrmState* instance();

    platform::Timer* TmrState() const { return m_tmrState; }
    // The ability block of the current run, or empty.
    QString thetaText() const { return m_theta; }

    // One tick: reads the test library's state and acts on a final one.
    void TmrState_Timer();
    // Reads the test object's answers, times and logs, and sends the logs. False when nothing
    // was read (no item shown, no answers, or an error).
    bool SaveMyData();
    // The result path after "END.".
    void DLL_END();

    // Sends the answer log in pieces of 1000 characters with a commit; true when committed.
    bool sendAnswerLog(const QString& log, qint32 testId);

private:
    platform::Timer* m_tmrState = nullptr;
    QString m_theta;
};

} // namespace qemm
