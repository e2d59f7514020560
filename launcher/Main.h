#pragma once

#include "platform/Component.h"
#include "platform/SysInfo.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace launcher {

class FrmMain;
class FrmDllState_Other;

// The launcher's values for the life of its process.
struct LauncherState {
    QString proxyAddress;
    QString proxyPort;
    QString mainHostAddress;      // "http://" + main host name
    QString assistantHostAddress; // "http://" + assistant host name
    QString downloadBase;         // main host address + "/qem/dll/dl/"
    bool telvora = false;
    platform::SysInfo sysInfo;

    // The component fields of the version answer: length (B) and version (V).
    QString langB, langV, mcB, mcV, dlB, dlV, qemB, qemV;

    // The component steps: the step whose download runs, and the entries into the current step.
    QString stepName;
    int attempts = 0;
    platform::ObjectRef downloadObject;
    QString downloadPath;
    QString downloadAddress;

    // After the hand-over.
    platform::ObjectRef clientObject;

    // Every progress the launcher window showed ("40 Initializing A ..."), oldest first.
    QStringList progressShown;

    int lastReportedError = 0;
    bool ended = false;
    int exitCode = 0;
};

LauncherState& state();

// The component the launcher hands over to once its helpers are current: by default the main
// client. A program that hands over to another library (the assistant's own host) names its
// block of the version answer, its file and the hand-over and polling rules instead.
struct HandOverTarget {
    QString answerTag = QStringLiteral("QEM"); // block of the version answer (B and V)
    QString fileName;                          // in the program folder; empty: the main client's
    QString instanceName = QStringLiteral("qem-launcher"); // one running program of this name
    // Creates the library's class into the reference and writes its values; false on failure.
    std::function<bool(platform::ObjectRef& object)> handOver;
    // Called at each poll with the state the library reported (its AG); "END." ends the launcher
    // after this call.
    std::function<void(platform::ObjectRef& object, const QString& state)> onState;
};
// The target of this process (kept by resetLauncher).
void setHandOverTarget(HandOverTarget target);
const HandOverTarget& handOverTarget();
// The launcher window, while it exists.
FrmMain* mainWindow();
// The hidden poller window of the downloads; a new one once the last one has unloaded.
FrmDllState_Other* pollerWindow();

// Forgets an earlier run in this process, so that a test can start the launcher again.
void resetLauncher();

// The program's entry: keeps one instance, handles "-uninstall", reads the system information,
// refuses a too small screen, removes leftovers, reads the proxy and loads the launcher window,
// whose load runs the start-up up to its first wait for a timer. The rest runs from the
// window's timers; hasEnded() tells when the launcher is done.
void Main(const QString& commandLine);
bool hasEnded();
int exitCode();
// The exit code of a launcher whose program folder cannot be written, and what it tells.
inline constexpr int kExitFolderUnwritable = 2;
QString programFolderUnwritableText(const QString& folder);
// The exit code of a build whose code-signing key is malformed, and what it tells: with no
// sound key no fetched file can pass its check, whatever else the machine runs.
inline constexpr int kExitMalformedKey = 3;
inline constexpr const char* kMalformedKeyText =
    "Fail to start!\r\nThe code-signing key built into this program is malformed, so no component can be checked.\r\n"
    "Please install the program again.";
// Called once when the launcher ends (the program leaves its event loop there).
void setEndHandler(std::function<void(int exitCode)> handler);

// The one way out: removes leftover backups, cancels a running download, releases the main
// client and unloads the launcher's windows.
void AppEnd();
// The fatal notice with a failure code.
void FailCodeMsg(const QString& code);
bool ScreenSettingsCHK(int minimumWidth, int minimumHeight);
// Deletes every file of the program folder that matches the pattern ("*.ads").
void DelFile(const QString& pattern);
bool MarkerExists(const QString& fileName);
// The version of the browser library as major.minor (0 when it cannot be read).
double GetIEVersion();
QString GetVerPart(const QString& answer, const QString& tag, const QString& part);
// Chooses the server pair from the base addresses, or ends the launcher with "UU:".
void GetServerPair();

// The rules of the two answers of the start-up.
bool serverPairTaken(const QString& answer);
bool versionAnswerGood(const QString& answer);

// The launcher's own version "a.b.c".
QString launcherVersionText();
QString userAgentHeader();

} // namespace launcher
