#pragma once

// The login step the start-up ends in: the login window of the edition.
namespace qemm {

// Loads the partner-portal login window in the partner-portal edition and the login window
// otherwise. Until the login windows are in place the start-up ends here: the step is marked
// reached and the client ends ("END."), so that its caller does not wait for a window that
// never comes.
void ShowLogin();

} // namespace qemm
