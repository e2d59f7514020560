#pragma once

// The login step the start-up ends in: the login window of the edition.
namespace qemm {

// Loads the partner-portal login window in the partner-portal edition and the login window
// otherwise; from then on the client lives in its windows. For the run command, the
// environment variable QEM_RUN_LOGIN ("name:password") types a member into the login window
// and sends it.
void ShowLogin();

} // namespace qemm
