#pragma once

#include <QString>

// The start-up of the main client: the caller check, edition and language from the marker
// files, the component checks, the language library and fonts, the screen check, the proxy,
// and the compatibility code, whose mismatch leads to the upgrade offer; otherwise the login.
namespace qemm {

// The caller token of the launcher: the client's prefix and a time at most one minute ahead.
bool CHKmyName(const QString& token);

// Runs the start-up (inside the launcher's write of the token).
void Main();

// True when the program folder holds a file of this name.
bool MarkerExists(const QString& name);

// Unloads every loaded window of the library whose name differs from `keep`.
void UnloadAllForms(const QString& keep);

// The setup program of an upgrade, by edition.
QString setupProgramName();

// The partner portal's number from the command line: a whole number in the partner-portal
// edition, else 0.
qint32 portalNumberFromCommandLine(const QString& commandLine, bool telvoraEdition);
// The process's command line after the program name.
QString commandLine();

// The User-Agent the browser windows send with posted forms.
QString browserUserAgent();

// The upgrade offer's message (before GBShow).
QString upgradeOfferText();

} // namespace qemm
