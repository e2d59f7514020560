#pragma once

namespace pilo {

// Wires the library's class and windows together: what the class asks of the windows (the
// login, the host's commands, hiding and unloading, web windows) and the main window the login
// loads. The component's factory installs this, and so does every test that drives the library,
// so that both reach the windows the same way.
void installLibrarySeams();

} // namespace pilo
