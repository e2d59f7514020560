#pragma once

// Puts the library's windows behind the seams its core calls: the main window at the end of the
// start, the unload of every window at the class termination, the main window's Enabled and its
// progress bar for the download poller.
namespace zub {

void installWindows();

} // namespace zub
