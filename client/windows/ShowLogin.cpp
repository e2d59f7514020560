#include "client/windows/ShowLogin.h"

#include "client/core/ClientState.h"
#include "client/windows/FrmLogin.h"
#include "client/windows/FrmLoginTelvora.h"
#include "client/windows/RunRoad.h"
#include "platform/Timer.h"

#include <QLineEdit>
#include <QPointer>

namespace qemm {

namespace {

// The run command's scripted member ("name:password" in QEM_RUN_LOGIN): typed into the login
// window and sent shortly after the window has shown, as a member would.
void scheduleRunLogin(FrmLogin* login)
{
    const QString value = qEnvironmentVariable("QEM_RUN_LOGIN");
    const int colon = int(value.indexOf(QLatin1Char(':')));
    if (colon <= 0 || !login)
        return;
    const QString name = value.left(colon);
    const QString password = value.mid(colon + 1);
    auto* timer = new platform::Timer(1500, login);
    QPointer<FrmLogin> guard(login);
    QObject::connect(timer, &platform::Timer::timeout, login, [guard, timer, name, password] {
        timer->stop();
        if (!guard || !guard->isVisible())
            return;
        guard->TxtUserName()->setText(name);
        guard->TxtUserPW()->setText(password);
        guard->saveSnapshot(QStringLiteral("filled"));
        guard->LoginQEM();
    });
    timer->start();
}

} // namespace

void ShowLogin()
{
    ClientState& s = state();
    s.LoginStepReached = true;
    if (s.TelvoraEdition) {
        qCInfo(lcClient) << "start-up reached the login step: the partner portal's login window";
        auto* portal = new FrmLoginTelvora;
        portal->Load();
        return;
    }
    qCInfo(lcClient) << "start-up reached the login step: the login window";
    auto* login = new FrmLogin;
    login->Load();
    if (login->isLoaded() && s.StateText != QLatin1String("END.")) {
        scheduleRunLogin(login);
        startRunRoad();
    }
}

} // namespace qemm
