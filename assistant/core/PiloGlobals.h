#pragma once

#include <QString>

#include <functional>

// The assistant library's values for the life of one library instance: what its host writes
// into the public class, the addresses of the service, the member, and the state text the host
// polls. Every window and module of the library reads them here.
namespace pilo {

struct PiloGlobals {
    QString state = QStringLiteral("ini."); // DllState: "ini.", "chat.", "login.", "SUB.", "HIDE.", "END."
    QString callerToken;                     // AL
    QString hostTime;                        // BL, stored only
    QString captionSuffix;                   // CL
    QString callerValue;                     // DL; after a login the member's login name
    bool standAlone = false;                 // EL "PILO"; LL clears it
    QString BaseURL;                         // FL
    QString ChatHost;                        // FL without "http://"
    QString ChatWebURL;                      // the chat web base, set at login and by the chat link
    QString hostUserName;                    // GL
    QString hostUserIndex;                   // HL, ML
    QString assistantAccountIndex;           // LL
    QString loginSub;                        // RL
    int membersOnline = 0;                   // DG
    int unreadMessages = 0;                  // EG
    QString memberName;                      // the logged-in member (MeInfo)
    QString memberIndex;
    bool hiddenFlag = false;                 // HiddenFlag: the windows are hidden
    bool tipModalOpen = false;               // TipModalOpen: a modal tip box is open
    qint16 language = 0;                     // 0 Chinese, 2 Big5, else English (the marker files)
    QString lastWebToUrl;                    // LastWebToUrl: the address of the last WebTo
    qint64 lastErrNum = 0;                   // LastErrNum: the number last reported to the service
};

PiloGlobals& globals();
// Back to the values of a new library instance.
void resetGlobals();

// The library's version "a.b.c.d" and its revision (the last part), as headers and reports
// carry it.
QString libraryVersion();
QString revision();

// Built-in service address and chat host, used when the host writes an address without
// "http://" (settings "Assistant/DefaultServiceAddress" and "Assistant/DefaultChatHost").
QString defaultServiceAddress();
QString defaultChatHost();

// The settings of the library's address tests and reports.
QString ownDomainList();     // "Assistant/OwnDomainList": eleven comma-separated entries
QString developerAccount();  // "Assistant/DeveloperAccount"; empty: nobody
QString legacyHostAddress(); // "Assistant/LegacyHostAddress"

} // namespace pilo
