#pragma once

#include "platform/Component.h"

// Where the client's downloads run. The download library is not installed with the client yet,
// so a download runs in process, behind the same members and state words ("DLL_DOWNLOAD.DLL_DL":
// AL to OL written, OL last with the caller token, AG read, ZL aborts), and FileDownload keeps
// its steps.
namespace qemm {

// True when the download library can be used (always, in process).
bool ensureDownloadLibrary();
// A new download object; null with the failure in lastError() when none can be made.
platform::ObjectRef createDownloadObject();

} // namespace qemm
