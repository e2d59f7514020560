/*
 * Brings up the second line's library from within the assistant and returns to the assistant when
 * that library is done. start() looks for a server that answers and asks it for the version;
 * ShowMainForm then downloads the library if it is needed, or hands it the session's values and
 * minimizes this window. From there Tmr_State calls pollState, which hides the window or closes it
 * and shows the assistant again. One loader exists at a time, held in g_loader.
 */
#include "assistant/frame/FrmZUB_Loader.h"

#include "assistant/core/ErrRecord.h"
#include "assistant/core/PiloDownload.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/FrmPilo_Main.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "common/SecondLineLoader.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Timer.h"

#include <QPointer>
#include <QPushButton>

namespace pilo {

namespace {

// The window is deleted on unload, which turns this pointer null and lets loadSecondLineLoader
// build a new one. The attempt count stands outside the window and so outlives it.
QPointer<FrmZUB_Loader> g_loader;
int g_attempts = 0;

common::loader::Request assistantRequest()
{
    return [](const QString& address, const QString& method, const QString& body, int seconds, QString& answer) {
        return InetFunc(address, answer, nullptr, true, false, true, method, seconds, body);
    };
}

// The library's version as the second line's version query names it: major, minor, revision.
QString queryVersionText()
{
    const QStringList p = libraryVersion().split(QLatin1Char('.'));
    return p.value(0) + QLatin1Char('.') + p.value(1) + QLatin1Char('.') + p.value(3);
}

} // namespace

int& loaderAttempts() { return g_attempts; }
FrmZUB_Loader* FrmZUB_Loader::instance() { return g_loader; }

FrmZUB_Loader::FrmZUB_Loader() : common::LoaderWindow(QStringLiteral("FrmZUB_Loader"), QLatin1String(kLibraryOwner))
{
    Tmr_State = new platform::Timer(this);
    connect(Tmr_State, &platform::Timer::timeout, this, &FrmZUB_Loader::pollState);
    setDeleteOnUnload(true);
}

// Drops the download callback, which was made for this window.
FrmZUB_Loader::~FrmZUB_Loader()
{
    if (downloadSeams().secondLineFetched)
        downloadSeams().secondLineFetched = nullptr;
}

// False means the window was unloaded, so the caller must not use it further. True says only that
// the checks passed; a download may still be running. Failed checks need no restoreAssistant, as
// the forms are hidden only in ShowMainForm.
bool FrmZUB_Loader::start()
{
    try {
        m_hiddenOnce = false;
        platform::SetFormTopmost(this, true);
        setCaption(QStringLiteral("Velto专业心理测评"));
        platform::RemoveTitleBar(this);
        const QSize screen = platform::screenSizePixels();
        move((screen.width() - width()) / 2, (screen.height() - height()) / 4);
        Show(false);
        SB(5, QStringLiteral("A Checking ..."));
        SB(15, QStringLiteral("B Checking ..."));
        const common::loader::ProbeResult probe =
            common::loader::probe(common::loader::probeBases(globals().BaseURL), assistantRequest());
        if (!probe.ok) {
            platform::msgBox(QStringLiteral("Failed to connect the ZUB web server!\r\nPlease check the state of network!"),
                             platform::mb::Information | platform::mb::SystemModal, QStringLiteral("Message"));
            Unload();
            return false;
        }
        m_host = probe.host;
        SB(25, QStringLiteral("C Checking ..."));
        const common::loader::VersionResult v =
            common::loader::queryVersion(m_host, queryVersionText(), platform::programFolder(), assistantRequest());
        if (!v.ok) {
            Unload();
            return false;
        }
        // Kept in members because ShowMainForm needs them again after a download.
        m_versionAnswer = v.answer;
        m_serverTime = v.serverTime;
        m_library = v.library;
        SB(40, QStringLiteral("Initializing A ... ..."));
        ShowMainForm();
        return true;
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmZUB_Loader_Form_Load"), e.number, e.description);
        Unload();
        return false;
    }
}

// Called after Unload() in two places, so it must use no member of the loader.
void FrmZUB_Loader::restoreAssistant()
{
    ReShowForms();
    if (FrmPilo_Main* main = FrmPilo_Main::instance())
        main->Show(false);
}

// Runs once more after each download. The callback ignores the success flag: a library still
// needed is fetched again until attemptAllowed refuses, and then the assistant comes back.
void FrmZUB_Loader::ShowMainForm()
{
    try {
        if (!common::loader::attemptAllowed(g_attempts)) {
            platform::msgBox(QStringLiteral("Fail to inialize!\r\nMaybe some anti-virus software limited the program to run!"),
                             platform::mb::Exclamation | platform::mb::SystemModal, QStringLiteral("Message"));
            Unload();
            restoreAssistant();
            return;
        }
        HideForms(name());
        if (common::loader::libraryNeeded(m_library)) {
            installStep() = QLatin1String(kStepSecondLine);
            // The weak pointer covers a window closed while the download runs.
            downloadSeams().secondLineFetched = [w = QPointer<FrmZUB_Loader>(this)](bool) {
                if (w)
                    w->ShowMainForm();
            };
            FileDownload(QString(), QString(), m_library.LocalPath, m_library.RemoteAddress, m_library.Version, m_library.Length,
                         QStringLiteral("Initializing Korvane Helper System ..."), false, false);
            return;
        }
        g_attempts = 0;
        const QStringList version = libraryVersion().split(QLatin1Char('.'));
        common::loader::HandOver values;
        values.token = common::token::buildSecondLineToken(globals().callerValue);
        values.callerValue = globals().callerValue;
        values.callerVersion = version.value(0) + QLatin1Char('.') + version.value(3);
        values.versionAnswer = m_versionAnswer;
        values.serverTime = m_serverTime;
        QString why;
        // A failure is raised into the catch below, which shows the forms hidden above again.
        if (!common::loader::handOver(m_secondLine, values, &why))
            common::raise(common::err::CannotCreateObject, why);
        SB(100, QStringLiteral("Ready."));
        showMinimized();
        Tmr_State->start(3000);
        PicClose->setEnabled(false);
    } catch (const common::Error& e) {
        restoreAssistant();
        ErrRecord(QStringLiteral("ShowXWForm"), e.number, e.description);
    }
}

void FrmZUB_Loader::pollState()
{
    // Without a library or a readable state the timer keeps running and the next round asks again.
    if (!m_secondLine)
        return;
    const QVariant state = m_secondLine.get(QStringLiteral("AG"));
    if (m_secondLine.lastError() != 0)
        return;
    switch (common::loader::pollAction(state.toString(), m_hiddenOnce)) {
    case common::loader::PollAction::Restore:
        // Stopped first so that no further round starts during the closing.
        Tmr_State->stop();
        Unload();
        restoreAssistant();
        break;
    case common::loader::PollAction::HideOnce:
        hide();
        break;
    case common::loader::PollAction::None:
        break;
    }
}

void loadSecondLineLoader()
{
    if (g_loader)
        return;
    g_loader = new FrmZUB_Loader;
    g_loader->Load();
    g_loader->start();
}

} // namespace pilo
