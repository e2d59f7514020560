/*
 * Watches a running download from a hidden window and turns its outcome into changes of the run
 * state and the test window. pollerWindow supplies the loaded instance, and each timer tick reads
 * the job through runState().Downloader. A finished, failed or cancelled job stops the timer,
 * releases the downloader and unloads the window, while a running one only moves the progress bar.
 * The timer is created stopped, so it has to be started through TmrState() for polling to begin.
 */
#include "tests/engine/FrmDllState_Other.h"

#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "common/SharedConstants.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestRunState.h"
#include "tests/frame/TestWindow.h"

namespace qemtest {

namespace {

const QString kName = QStringLiteral("FrmDllState_Other");
constexpr int kTickLimit = common::shared::kDownloadTickLimit;

} // namespace

FrmDllState_Other* pollerWindow()
{
    // A poller that already exists is used again, so a second timer does not watch the same job.
    if (auto* w = qobject_cast<FrmDllState_Other*>(platform::findForm(kName, QString::fromLatin1(kOwner))))
        return w;
    auto* w = new FrmDllState_Other();
    w->Load();
    return w;
}

FrmDllState_Other::FrmDllState_Other()
    : platform::Form(kName, QString::fromLatin1(kOwner))
{
    m_tmrState = new platform::Timer(this);
    m_tmrState->setInterval(500);
    m_tmrState->stop();
    connect(m_tmrState, &platform::Timer::timeout, this, [this] { TmrStateTick(); });
}

void FrmDllState_Other::onLoad()
{
    try {
        hide();
        Move(2 * platform::screenWidthTwips(), 2 * platform::screenHeightTwips());
        m_ticks = 0;
        runState().DownloadErrors = 0;
    } catch (...) {
    }
}

void FrmDllState_Other::onUnload() { m_tmrState->stop(); }

void FrmDllState_Other::TmrStateTick()
{
    TestRunState& s = runState();
    // Declared outside the try so that the handler can send the last job text as the detail of its
    // report.
    QString jobState;
    try {
        m_ticks += 1;
        if (m_ticks > kTickLimit) {
            m_tmrState->stop();
            Unload();
        }
        const common::DownloadState job = common::readDownloadState(s.Downloader, true);
        jobState = job.text;
        TestWindow* w = s.CurrentTestForm.data();

        if (job.kind == common::DownloadState::Kind::End) {
            m_tmrState->stop();
            s.Downloader.release();
            Unload();
            // For other job words the clean-up above is all there is to do; only a picture pack is
            // inflated and handed on.
            if (s.JobWord != QLatin1String("PIC."))
                return;
            // The window takes no input while the pack is unpacked; the failing and the normal
            // path below each enable it again.
            if (w)
                w->setEnabled(false);
            // A pack that does not inflate would be cut into garbage: the run ends instead.
            if (!FileDeCompress(s.JobFile)) {
                if (w)
                    w->setEnabled(true);
                s.StateText = state::Abort;
                return;
            }
            // Fills the bar completely, because the running ticks leave it short of the end.
            if (w && w->PicPB() && w->PicSpeed())
                w->PicSpeed()->setWidth(w->PicPB()->Width());
            QString file = s.JobFile;
            if (w) {
                w->GetPic(file);
                w->setEnabled(true);
                if (w->PicPB())
                    w->PicPB()->hide();
            }
        } else if (job.kind == common::DownloadState::Kind::Error) {
            s.DownloadErrors += 1;
            m_tmrState->stop();
            s.Downloader.release();
            Unload();
            if (s.DownloadErrors > 3)
                s.JobWord.clear();
            s.StateText = state::Abort;
        } else if (job.kind == common::DownloadState::Kind::Abort) {
            m_tmrState->stop();
            s.Downloader.release();
            Unload();
            s.StateText = state::Abort;
        } else if (job.kind == common::DownloadState::Kind::Percent && s.JobWord == QLatin1String("PIC.")) {
            // Dividing by 110 keeps the bar below its full width until the job has ended: at 100
            // percent a bar 2200 wide is filled to 2000.
            if (w && w->PicPB() && w->PicSpeed())
                w->PicSpeed()->setWidth(job.percent * w->PicPB()->Width() / 110);
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrState_Timer"), e.number, e.description, jobState);
    }
}

} // namespace qemtest
