#include "client/windows/ShowLogin.h"

#include "client/core/ClientState.h"

namespace qemm {

void ShowLogin()
{
    ClientState& s = state();
    s.LoginStepReached = true;
    qCInfo(lcClient) << "start-up reached the login step" << (s.TelvoraEdition ? "(partner portal)" : "")
                     << "- no login window yet, the client ends";
    s.StateText = QStringLiteral("END.");
}

} // namespace qemm
