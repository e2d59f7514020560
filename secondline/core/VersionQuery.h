#pragma once

#include "secondline/core/ZubGlobals.h"

// The version query that ends the catalogue load, and the self-update of the stand-alone
// program it may offer.
namespace zub {

// Asks the service's version page (three answers at most, until one carries INFO), fills the
// program, download-library, decompression and language records and the server time, and in
// stand-alone mode offers an update when the installed program is older. False when no usable
// answer came.
bool GetVersion();
// Downloads the setup program of the record (job "EXE_UPDATE").
void ExeUpdate(CompRecord& record);
// Starts the downloaded setup program when its signature holds, and ends the library's run.
// False (nothing happens) when the file is missing or fails the check.
bool ExeUpdateOpen();

} // namespace zub
