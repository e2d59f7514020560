#pragma once

#include "common/ComponentFiles.h"
#include "common/LoaderWindow.h"
#include "platform/Component.h"

namespace platform {
class Timer;
}

namespace pilo {

// The assistant's loader of the second line: finds a server, asks for the version answer, makes
// sure the library is present and current, hands the start values to a new second-line object,
// hides the assistant while the second line runs and brings it back at its end.
class FrmZUB_Loader : public common::LoaderWindow {
    Q_OBJECT
public:
    FrmZUB_Loader();
    ~FrmZUB_Loader() override;

    // The whole start; false when it ended (no server, no version answer).
    bool start();
    void ShowMainForm();
    void pollState();

    platform::ObjectRef& secondLine() { return m_secondLine; }
    const common::CompFileInfo& library() const { return m_library; }
    platform::Timer* Tmr_State = nullptr;

    static FrmZUB_Loader* instance();

private:
    void restoreAssistant();

    QString m_host;
    QString m_versionAnswer;
    QString m_serverTime;
    common::CompFileInfo m_library;
    platform::ObjectRef m_secondLine;
    bool m_hiddenOnce = false;
};

// Loads the loader (the host's "KYX" command, the "exe_zub" sub-command).
void loadSecondLineLoader();
// Hand-over attempts since the last success, library-wide.
int& loaderAttempts();

} // namespace pilo
