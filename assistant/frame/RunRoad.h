#pragma once

#include <QString>

namespace pilo {

// The run command's road after the login (development builds, QEM_RUN_DRIVER): with the chat
// peer program named in QEM_RUN_PEER and its member in QEM_RUN_PEER_LOGIN ("e-mail:password:chat
// name"), a second member talks with the run's member, who then opens every sub-command's
// window, the side windows and the menus, hides the assistant with F8 and brings it back, and
// closes it; a picture of each step is saved. Nothing without those two values.
void scheduleRunRoad();

// The member answers the next HTML box with Enter once its page has shown, after a picture of it
// tagged `pictureTag`.
void confirmNextBox(const QString& pictureTag);

} // namespace pilo
