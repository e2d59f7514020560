/*
 * Creates and loads the login window that the edition flag in the client state selects, and the
 * main window for a given kind. Builds with QEM_RUN_DRIVER can also type a scripted member into
 * the ordinary login window and start the run road, but only once that window has loaded. The
 * windows are made with new and no pointer to them is kept here.
 */
#include "client/core/WindowSeams.h"

#include "client/core/ClientState.h"
#include "client/windows/FrmAgent.h"
#include "client/windows/FrmLogin.h"
#include "client/windows/FrmLoginTelvora.h"
#include "client/windows/FrmTestList.h"
#include "client/windows/FrmTestListSimple.h"
#ifdef QEM_RUN_DRIVER
#include "client/windows/RunRoad.h"
#endif
#include "platform/Timer.h"

#include <QLineEdit>
#include <QPointer>

namespace qemm {

#ifdef QEM_RUN_DRIVER
namespace {

// The run command's scripted member ("name:password" in QEM_RUN_LOGIN): typed into the login
// window and sent shortly after the window has shown, as a member would.
void scheduleRunLogin(FrmLogin* login)
{
    const QString value = qEnvironmentVariable("QEM_RUN_LOGIN");
    const int colon = int(value.indexOf(QLatin1Char(':')));
    // Only the first colon splits: "ann:x:1" gives the name "ann" and the password "x:1". An unset
    // value (-1) or an empty name (0) sends nothing.
    if (colon <= 0 || !login)
        return;
    const QString name = value.left(colon);
    const QString password = value.mid(colon + 1);
    auto* timer = new platform::Timer(1500, login);
    QPointer<FrmLogin> guard(login);
    QObject::connect(timer, &platform::Timer::timeout, login, [guard, timer, name, password] {
        // Stopped before the checks, so the login is tried only once, even when the window is gone
        // or hidden.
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
#endif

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
#ifdef QEM_RUN_DRIVER
    if (login->isLoaded() && s.StateText != QLatin1String("END.")) {
        scheduleRunLogin(login);
        startRunRoad();
    }
#endif
}

void LoadMainWindow(MainWindowKind kind)
{
    // Starts as null and is used right after the switch, so a new kind needs its own case.
    platform::Form* w = nullptr;
    switch (kind) {
    case MainWindowKind::Agent: w = new FrmAgent; break;
    case MainWindowKind::Simple: w = new FrmTestListSimple; break;
    case MainWindowKind::Full: w = new FrmTestList; break;
    }
    w->Load();
}

} // namespace qemm
