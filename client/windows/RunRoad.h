#pragma once

// The run command's member after the login (only when the run script sets QEM_RUN_ROAD): it
// waits for the main window's index page and, with "road", takes a charged sample
// questionnaire through its introduction, payment, test, upload and report, taking a picture of
// each window on the way (QEM_SNAPSHOT_DIR), and then ends the client. It exists for the run
// command's pictures of its windows and is no part of the program a member uses: it is built
// only into development builds (QEM_RUN_DRIVER, on for Debug builds), never into a release.
namespace qemm {

// Starts the run's member when QEM_RUN_ROAD is set ("main": the main window only; "road": the
// whole road); otherwise does nothing.
void startRunRoad();

} // namespace qemm
