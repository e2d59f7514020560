/*
 * Follows a running download and moves the start-up on when it finishes. A tick reads the state of
 * the shared download object and either moves the progress bar or closes the job, unpacks the file
 * and enters the job's step again. Ticks come from the timer or, once the starting write has
 * returned, from tickSoon; the m_ticking flag and the timer's own state keep the two from
 * overlapping.
 */
#include "launcher/FrmDllState_Other.h"

#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "launcher/ComponentFiles.h"
#include "launcher/ComponentSteps.h"
#include "launcher/ErrReport.h"
#include "launcher/FrmMain.h"
#include "launcher/Main.h"
#include "platform/Screen.h"
#include "platform/Timer.h"

#include <QPointer>

namespace launcher {

FrmDllState_Other::FrmDllState_Other() : platform::Form(QStringLiteral("FrmDllState_Other"), QStringLiteral("qem"))
{
    TmrState = new platform::Timer(this);
    connect(TmrState, &platform::Timer::timeout, this, &FrmDllState_Other::TmrState_Timer);
}

void FrmDllState_Other::onLoad()
{
    // Hidden, and out of the screen should anything show it.
    Move(platform::screenWidthTwips() * 2, platform::screenHeightTwips() * 2);
    // Loading the window starts the count towards kTickLimit afresh.
    m_ticks = 0;
}

void FrmDllState_Other::tickSoon()
{
    // The queued call may run after the window is gone; the guarded pointer is null then.
    QPointer<FrmDllState_Other> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // A stopped timer means that an earlier tick has already handled the end, so acting
            // again would run the step twice. A tick in progress is left to finish.
            if (self && self->TmrState->isEnabled() && !self->TmrState->isFiring() && !self->m_ticking)
                self->TmrState_Timer();
        },
        Qt::QueuedConnection);
}

void FrmDllState_Other::TmrState_Timer()
{
    QPointer<FrmDllState_Other> self(this);
    m_ticking = true;
    // Clears the flag on every way out of the tick, exceptions included. The tick unloads the
    // window, so the flag is touched only if the window still exists.
    struct Done {
        QPointer<FrmDllState_Other>& window;
        ~Done()
        {
            if (window)
                window->m_ticking = false;
        }
    } done{self};
    LauncherState& s = state();
    QString st;
    try {
        ++m_ticks;
        if (m_ticks > kTickLimit) {
            TmrState->stop();
            Unload();
        }
        const common::DownloadState job = common::readDownloadState(s.downloadObject, true);
        // Kept outside the try block so that the error report can include the state text last
        // read.
        st = job.text;
        const QString step = s.stepName;
        if (job.kind == common::DownloadState::Kind::End) {
            // Timer, object and window are finished with before the step is entered, because the
            // step may start a new download that uses the same timer and the same object slot.
            TmrState->stop();
            s.downloadObject.release();
            Unload();
            if (step == QLatin1String(kStepClient)) {
                if (FrmMain* w = mainWindow())
                    w->PBs(95, QStringLiteral("Initializtion Finished  ..."));
                // The file is unpacked before the step runs, as the step decides by the version it
                // reads from the file. If that is still too old, the step counts one more attempt
                // and downloads again.
                FileDeCompress(s.downloadPath, {}, nullptr, true, true);
                QEM_DLL_CHK();
            } else if (step == QLatin1String(kStepLanguage)) {
                FileDeCompress(s.downloadPath, {}, nullptr, true, true);
                LANG_CHK(s.langV, s.langB);
            } else if (step == QLatin1String(kStepDecompress)) {
                FileDeCompress(s.downloadPath, {}, nullptr, true, true);
                KODeCompress_CHK(s.mcV, s.mcB);
            }
        } else if (job.kind == common::DownloadState::Kind::Error) {
            TmrState->stop();
            s.downloadObject.release();
            Unload();
            // The step runs again; its attempt counter ends the repeats.
            if (step == QLatin1String(kStepClient))
                QEM_DLL_CHK();
            else if (step == QLatin1String(kStepLanguage))
                LANG_CHK(s.langV, s.langB);
            else if (step == QLatin1String(kStepDecompress))
                KODeCompress_CHK(s.mcV, s.mcB);
        } else if (job.kind == common::DownloadState::Kind::Abort) {
            // An aborted job does not enter its step again, so the chain of steps stops here.
            TmrState->stop();
            s.downloadObject.release();
            Unload();
        } else if (job.kind == common::DownloadState::Kind::Percent) {
            if (FrmMain* w = mainWindow())
                w->PBs(stepProgress(step, job.percent), stepProgressText(step));
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmDllState_Other_TmrState_Timer"), e.number, e.description, st);
    }
}

} // namespace launcher
