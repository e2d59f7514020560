/*
 * Connects the core's seams to the real windows and then runs the installers of the other window
 * groups; the enable and progress seams look up the main window at the moment of the call, so they
 * do nothing while there is none.
 */
#include "secondline/frame/Windows.h"

#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/ExtrasActions.h"
#include "secondline/frame/FrmExp.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/TestActions.h"
#include "secondline/frame/FrmTest.h"
#include "secondline/frame/MemberActions.h"

namespace zub {

void installWindows()
{
    Seams& s = seams();
    s.showMainWindow = [] {
        auto* main = new FrmMain;
        main->Load();
    };
    s.unloadAll = [] { platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true); };
    s.enableMainWindow = [](bool on) {
        if (FrmMain* main = FrmMain::current())
            main->setEnabled(on);
    };
    s.setProgress = [](int percent) {
        if (FrmMain* main = FrmMain::current())
            main->PBs(percent);
    };
    installExtras();
    installTestActions();
    installReportWindow();
    installTestWindow();
    installMember();
}

} // namespace zub
