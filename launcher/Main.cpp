/*
 * Controls the launcher's life from entry to exit and owns its process-wide state. Main passes its
 * checks in order, then loads FrmMain, whose load and timers carry on the start-up using the
 * helpers here, such as GetServerPair and GetVerPart. Other units share the values through
 * state(). Endings before the window exists may call finish directly; later ones go through
 * AppEnd, which cleans up and then calls finish. Since waits keep handling events, code that waits
 * has to check hasEnded() afterwards.
 */
#include "launcher/Main.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "launcher/ErrReport.h"
#include "launcher/FrmDllState_Other.h"
#include "launcher/FrmMain.h"
#include "launcher/GetProxy.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Signature.h"
#include "platform/SingleInstance.h"
#include "platform/Twips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <memory>

namespace launcher {

namespace {

LauncherState g_state;
QPointer<FrmMain> g_mainWindow;
QPointer<FrmDllState_Other> g_poller;
std::unique_ptr<platform::SingleInstance> g_instance;
std::function<void(int)> g_endHandler;
HandOverTarget g_target;

const QString kCrLf = QStringLiteral("\r\n");

// Marks the end, frees the single-instance lock so that another launcher can start, and calls the
// end handler last, when state and exit code are already set.
void finish(int code)
{
    g_state.ended = true;
    g_state.exitCode = code;
    if (g_instance)
        g_instance->release();
    if (g_endHandler)
        g_endHandler(code);
}

} // namespace

LauncherState& state() { return g_state; }
void setHandOverTarget(HandOverTarget target) { g_target = std::move(target); }
const HandOverTarget& handOverTarget() { return g_target; }
FrmMain* mainWindow() { return g_mainWindow; }

FrmDllState_Other* pollerWindow()
{
    // A poller that has unloaded may still exist as an object, so the loaded state is tested as
    // well as the pointer.
    if (!g_poller || !g_poller->isLoaded()) {
        g_poller = new FrmDllState_Other;
        g_poller->Load();
    }
    return g_poller;
}

// Windows and component references go first, then the state is replaced as a whole, which also
// clears the ended flag. The hand-over target and the end handler survive.
void resetLauncher()
{
    if (g_mainWindow)
        delete g_mainWindow.data();
    if (g_poller)
        delete g_poller.data();
    g_state.downloadObject.release();
    g_state.clientObject.release();
    g_state = LauncherState();
    g_state.mainHostAddress = QStringLiteral("http://") + defaults::mainHost();
    g_state.assistantHostAddress = QStringLiteral("http://") + defaults::assistantHost();
    g_instance.reset();
    resetErrReport();
    resetInetFunc();
}

QString programFolderUnwritableText(const QString& folder)
{
    return QStringLiteral("Fail to start!") + kCrLf + QStringLiteral("The program folder cannot be written:") + kCrLf + folder;
}

bool hasEnded() { return g_state.ended; }
int exitCode() { return g_state.exitCode; }
void setEndHandler(std::function<void(int)> handler) { g_endHandler = std::move(handler); }

QString launcherVersionText()
{
    return QStringLiteral("%1.%2.%3").arg(defaults::kMajor).arg(defaults::kMinor).arg(defaults::kRevision);
}

QString userAgentHeader()
{
    return QStringLiteral("User-Agent: Microsoft URL Control QEM/%1b.").arg(defaults::kRevision) + kCrLf;
}

void Main(const QString& commandLine)
{
    if (g_state.mainHostAddress.isEmpty())
        resetLauncher();
    // The first two steps ignore every error.
    g_state.telvora = false;
    g_instance = std::make_unique<platform::SingleInstance>(g_target.instanceName);
    if (!g_instance->tryAcquire()) {
        // Acquiring fails for two reasons that need different endings, so the cause is read before
        // the object is dropped. Dropping it also keeps finish from releasing a lock that was
        // never obtained.
        const bool another = g_instance->heldByAnother();
        g_instance.reset();
        if (another) {
            // Another launcher runs: this one ends at once, without a message.
            finish(0);
            return;
        }
        // Nothing can be fetched, registered or kept in a folder that cannot be written.
        platform::msgBox(programFolderUnwritableText(platform::programFolder()),
                         platform::mb::OkOnly | platform::mb::Critical | platform::mb::SystemModal, QStringLiteral("Message"));
        finish(kExitFolderUnwritable);
        return;
    }
    if (!platform::signing::publicKeySound()) {
        platform::msgBox(QString::fromLatin1(kMalformedKeyText),
                         platform::mb::OkOnly | platform::mb::Critical | platform::mb::SystemModal, QStringLiteral("Message"));
        finish(kExitMalformedKey);
        return;
    }
    // Handled ahead of the screen check and the window, so uninstalling also works on a screen the
    // launcher would refuse.
    if (commandLine.trimmed() == QLatin1String("-uninstall")) {
        platform::shellOpen(defaults::uninstallSite() + QStringLiteral("/test/2008/uninstall.asp?Ver=QEM") +
                            launcherVersionText());
        DelFile(QStringLiteral("*.dll"));
        finish(0);
        return;
    }
    try {
        platform::GetSysInfo(g_state.sysInfo);
        if (!ScreenSettingsCHK(800, 600)) {
            AppEnd();
            return;
        }
        DelFile(QStringLiteral("*.ads"));
        // Must precede the window's load, whose requests take their proxy from the state.
        GetProxy();
        g_mainWindow = new FrmMain;
        g_mainWindow->Load();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("Main"), e.number, e.description, g_state.telvora ? QStringLiteral("True") : QStringLiteral("False"));
        AppEnd();
    }
}

void AppEnd()
{
    if (g_state.ended)
        return;
    // Set before the clean-up, so that a second AppEnd call arriving while the windows unload
    // returns at once.
    g_state.ended = true;
    DelFile(QStringLiteral("*.dll.bak"));
    DelFile(QStringLiteral("*.bak.bak"));
    // A download of this launcher stops with it.
    if (g_state.downloadObject)
        g_state.downloadObject.set(QStringLiteral("ZL"), QStringLiteral("1"));
    // The stop value above has to be written before this release, since the reference is given up
    // here.
    g_state.downloadObject.release();
    g_state.clientObject.release();
    platform::unloadForms(QStringLiteral("qem"));
    finish(g_state.exitCode);
}

// Shows the notice and returns; ending the launcher is left to the caller.
void FailCodeMsg(const QString& code)
{
    const QString now = QLocale::system().toString(platform::clock().now(), QLocale::ShortFormat);
    const QString text = QStringLiteral("Sorry, this software fail to continue ...") + kCrLf + kCrLf +
                         QStringLiteral("You'd better contact to ") + defaults::supportEmail() +
                         QStringLiteral(" for reporting below information.") + kCrLf + kCrLf + QStringLiteral("#Code: ") +
                         code + QStringLiteral("   time: ") + now + kCrLf + kCrLf + QStringLiteral("Thanks very much!");
    platform::msgBox(text, platform::mb::OkOnly | platform::mb::Information | platform::mb::SystemModal,
                     QStringLiteral("You Get a Message!"));
}

bool ScreenSettingsCHK(int minimumWidth, int minimumHeight)
{
    // Declared outside the try block so that the error report can show how far the measuring got.
    qint64 width = 0, height = 0;
    const int tppX = platform::twipsPerPixelX();
    try {
        width = qint64(common::num::roundHalfEven(platform::screenWidthTwips() / tppX));
        height = qint64(common::num::roundHalfEven(platform::screenHeightTwips() / platform::twipsPerPixelY()));
        // Refuses a screen when both sides are below the minimum: with 800 by 600, a 640 by 480
        // screen fails, while 1024 by 500 passes.
        if (width < minimumWidth && height < minimumHeight) {
            FailCodeMsg(QStringLiteral("HS:%1*%2/%3").arg(width).arg(height).arg(tppX));
            return false;
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ScreenSettingsCHK"), e.number, e.description,
                  QStringLiteral("%1X%2 - %3").arg(width).arg(height).arg(tppX));
        return false;
    }
}

// Looks in the program folder itself, not in subfolders. A file that cannot be removed, for
// example because it is in use, is left without any report.
void DelFile(const QString& pattern)
{
    const QDir folder(platform::programFolder());
    for (const QString& name : folder.entryList({pattern}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

bool MarkerExists(const QString& fileName) { return QFileInfo::exists(platform::programFile(fileName)); }

double GetIEVersion()
{
    // The first two parts of the version become the number; a text with fewer than two parts gives
    // 0.
    const QStringList parts = QString::fromLatin1(qWebEngineVersion()).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    return common::num::val(parts.at(0) + QLatin1Char('.') + parts.at(1));
}

QString GetVerPart(const QString& answer, const QString& tag, const QString& part)
{
    // Copies the text between the first opening and the first closing tag of that name. It fails
    // when either is missing or the closing tag comes before the end of the opening one.
    auto cut = [](const QString& text, const QString& name, QString* out) {
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        const int start = text.indexOf(open);
        const int end = text.indexOf(close);
        if (start < 0 || end < 0 || end < start + open.size())
            return false;
        *out = text.mid(start + open.size(), end - start - open.size());
        return true;
    };
    QString block;
    // Without the block the whole answer is searched. For "<QEM><B>120</B><V>7</V></QEM>" with tag
    // QEM and part V, the block is "<B>120</B><V>7</V>" and the result "7".
    if (!cut(answer, tag, &block))
        block = answer;
    QString value;
    return cut(block, part, &value) ? value : QString();
}

bool serverPairTaken(const QString& answer)
{
    const int comma = answer.indexOf(QLatin1Char(','));
    // The host before the comma needs at least 10 characters: "localhost" puts the comma at 9, and
    // 9 + 1 > 10 is false. Without a comma the sum is 0, which fails too. The whole answer must
    // stay under 50 characters.
    return comma + 1 > 10 && answer.size() < 50;
}

bool versionAnswerGood(const QString& answer)
{
    // Both length limits are inclusive. The QEM block is required even when the hand-over target
    // names another tag.
    return answer.size() >= 90 && answer.size() <= 200 && answer.contains(QLatin1String("<QEM>"));
}

void GetServerPair()
{
    const qint64 start = platform::clock().monotonicMs();
    for (const QString& base : defaults::baseAddresses()) {
        QString answer;
        // One try of 15 seconds per address, so nine silent addresses take about 135 seconds. CR
        // LF is stripped to keep a line end out of the host names.
        if (!InetFunc(base + QStringLiteral("group/private/xw/qemto2013.asp"), answer, g_mainWindow, true, false, true,
                      QStringLiteral("GET"), 15))
            continue;
        if (hasEnded())
            return;
        if (serverPairTaken(answer)) {
            // The assistant's host comes first and the main host second; swapping them would send
            // downloads to the wrong server.
            const int comma = answer.indexOf(QLatin1Char(','));
            g_state.assistantHostAddress = QStringLiteral("http://") + answer.left(comma);
            g_state.mainHostAddress = QStringLiteral("http://") + answer.mid(comma + 1);
            g_state.downloadBase = g_state.mainHostAddress + QStringLiteral("/qem/dll/dl/");
            return;
        }
    }
    // The launcher may have ended during the last wait; in that case no failure notice may appear.
    if (hasEnded())
        return;
    // The elapsed time becomes part of the failure code, rounded half to even: 2500 ms gives 2.
    const qint64 seconds = qint64(common::num::roundHalfEven((platform::clock().monotonicMs() - start) / 1000.0));
    if (g_mainWindow)
        g_mainWindow->hide();
    FailCodeMsg(QStringLiteral("UU:%1").arg(seconds));
    AppEnd();
}

} // namespace launcher
