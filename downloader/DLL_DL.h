#pragma once

#include "common/MemberTable.h"

namespace downloader {

// The download library's public class (DLL_DOWNLOAD.DLL_DL): the caller writes the job's
// settings, then the token into OL; a token that passes runs the whole download inside that
// write. AG reads the state, ZL cancels. The settings and the state belong to the process.
class DLL_DL : public common::MemberTable {
public:
    DLL_DL();
    ~DLL_DL() override;

    // The token check: "DL.DLL" + the ML caption + the shared constant at the start, the CL path
    // inside, and a time at most one minute ahead of this clock.
    static bool CHKmyName();

private:
    static void StartJob();
};

} // namespace downloader
