#pragma once

#include "common/ComponentFiles.h"

#include <QString>

#include <functional>

// The second line's values for the life of one library instance: what the host writes into the
// public class, the addresses and component records the version answer gives, the state text
// the host polls, the running download job and the library's settings. Every module of the
// library reads them here.
namespace zub {

// A component record as this library fills it: the shared record, a definition text (a test's
// record whose definition is already at hand needs no file) and the count of its downloads.
struct CompRecord : common::CompFileInfo {
    QString Definition;
    int Attempts = 0;
};

struct ZubGlobals {
    bool ErrTrapOn = true;                     // errors are trapped and reported (see trapped())
    QString StateText = QStringLiteral("INI."); // "INI.", "TEST.", "END."
    qint16 ClassIndex = 0;                     // 0 all, 1..7 one category
    QString WinTitle;
    QString HostVersion;
    bool StandAloneMode = false;
    QString ServerTime;
    QString ServiceHost;
    QString ServiceUrl;
    QString BookBase;
    CompRecord CompDL, CompPiloClass, CompMidi, CompList; // from VL
    CompRecord CompExe, CompMc, CompLang;                 // from GetVersion
    QString ImgFolder;
    QString BlankPage;
    QString callerToken; // AL
    QString callerName;  // nl

    qint64 LastErrNum = 0;

    QString ProxyAddress;
    QString ProxyPort;
};

ZubGlobals& globals();
// Back to the values of a new library instance.
void resetGlobals();

// The library's version "a.b.c.d", its "a.b.d" form (major, minor and revision) and revision.
QString libraryVersion();
QString shortVersion();
QString revision();

// What the library's core asks of its windows. The windows install these when they exist; until
// then each does nothing.
struct Seams {
    std::function<void()> showMainWindow;       // the last step of the start
    std::function<void()> unloadAll;            // every window of the library
    std::function<void(bool)> enableMainWindow; // the main window's Enabled
    std::function<void(int)> setProgress;       // the main window's progress bar, in percent
};
Seams& seams();

// Settings of the library (built-in defaults in brackets):
// the server address the version answer may name, replaced by its LOCALHOST value
// ("SecondLine/DefaultServerAddress", "192.0.2.10");
QString defaultServerAddress();
// the address prefix of the developer's own network, on which errors are not trapped
// ("SecondLine/DeveloperNetworkPrefix", "http://10.26.3.");
QString developerNetworkPrefix();
// the developer account whose errors are also written to "error.log" ("SecondLine/DeveloperAccount",
// none);
QString developerAccount();
// the host name given to the download library ("SecondLine/DownloadHostName", "ZUB").
QString downloadHostName();

// Runs an operation of the library under its error rule: while ErrTrapOn holds, a failure is
// reported under `name` with the detail and the operation ends with its neutral result; without
// it, the failure is only logged and the operation ends all the same (nothing leaves the library).
// True when the operation ran to its end.
bool trapped(const QString& name, const QString& detail, const std::function<void()>& operation);

} // namespace zub
