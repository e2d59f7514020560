#include "client/windows/ShowLogin.h"

#include "client/core/ClientState.h"

namespace qemm {

void ShowLogin()
{
    ClientState& s = state();
    s.LoginStepReached = true;
    qCInfo(lcClient).noquote() << QStringLiteral("start-up reached the login step%1; no login window yet, the client ends")
                                      .arg(s.TelvoraEdition ? QStringLiteral(" (partner portal)") : QString());
    s.StateText = QStringLiteral("END.");
}

} // namespace qemm
