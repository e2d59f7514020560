#pragma once

#include "platform/SysInfo.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcClient)

// The main client library: its client-wide values, filled by the launcher's hand-over and the
// start-up and read by every procedure and window of the library.
namespace qemm {

// The owner name under which the library's windows are listed (platform::openForms).
inline constexpr const char* kOwner = "QEMM";

// The compatibility code this build of the client expects from the launcher.
inline constexpr const char* kCompatCode = "ABCDEF00003";

// Languages of the texts the client shows.
enum Language : qint16 { English = 0, SimplifiedChinese = 1, Big5 = 2 };

// The client-wide values of one library instance.
struct ClientState {
    QString StateText = QStringLiteral("DOING."); // read through AG: "DOING." or "END."

    // Written by the launcher (AL, BL, CL, DL, EL, FL, HL).
    QString DownloadBase;
    QString DLVersion, DLLength;
    QString MainVersion, MainLength;
    QString MCVersion, MCLength;
    QString LangVersion, LangLength;
    QString LauncherVersion;
    QString MainSite;      // "http://" + main host
    QString AssistantSite; // "http://" + assistant host, port included
    QString AssistantHost; // the assistant host without "http://" and port
    QString CompatCode;

    // Set by the start-up.
    bool AgentEdition = false;
    bool TelvoraEdition = false;
    bool QuilletEdition = false;
    qint16 Language = SimplifiedChinese;
    qint32 PortalNumber = 0;
    double PixelScale = 1.0;
    QString BrowserUserAgent;
    platform::SysInfo SysInfo;
    QString ProxyAddress, ProxyPort;

    // The client's main caption (set by the login window).
    QString AppCaption;

    // The word naming the running download job ("LIST.", "ITEM.", "QEM.UPDATE.").
    QString JobWord;
    // Tells the download pollers to stop and show the hidden windows again.
    bool DownloadStop = false;
    // True between HideForms(..., true) and the next ReShowForms.
    bool ClientHidden = false;
    // True once the start-up has reached the login step.
    bool LoginStepReached = false;
};

// The logged-in member's values (filled by the login).
struct MemberInfo {
    QString UserName;  // the login name in lower case
    QString Password;  // as typed; kept in memory only
    QString UserIndex;
    qint32 Balance = 0; // whole yuan
    QString WalletCode;
    QString PeriodText;
    QString AssistantPair; // assistant number + "#" + its login text, or empty
    qint32 AssistantSub = 0;
    qint32 AssignedTests = 0;
    QString ListStamp;
    qint32 ListNumber = 0;
    QString CurrentEmail; // the e-mail address on record, once fetched from the service
};

ClientState& state();
MemberInfo& member();
// Back to the values of a freshly created class (the built-in sites, "DOING.").
void resetClientState();
// Puts every process-wide value of the library back as a newly created class finds it: the
// client's and the member's values, the test table and selection, the run and hand-over
// records, the windows' remembered values, the objects the library holds (released) and its
// error reporter with the last reported number. The class's creation and every test call it.
void resetClientLibrary();

// This library's version "a.b.c.d" and its revision number (the last part).
QString libraryVersion();
QString revision();

// The built-in sites (settings "Client/MainSite", "Client/AssistantSite",
// "Client/AssistantHost"), which point at the stand-in service on loopback.
QString defaultMainSite();
QString defaultAssistantSite();
QString defaultAssistantHost();

// The main host name without "http://" (the name a download carries before login).
QString mainHostName();

} // namespace qemm
