/*
 * Points the hook tables of the library's class and login at the real window functions, so that
 * code holding only the tables can reach the windows. Each hook is a plain forward without state;
 * running the function again assigns the same forwards.
 */
#include "assistant/frame/LibrarySeams.h"

#include "assistant/core/PILOCLS.h"
#include "assistant/frame/FrmPilo_Login.h"
#include "assistant/frame/FrmPilo_Main.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"

namespace pilo {

void installLibrarySeams()
{
    ClassSeams& seams = classSeams();
    seams.loadLogin = [] { loadLoginWindow(); };
    seams.hostAccount = [] { fillHostAccount(); };
    seams.hostLogin = [] { hostLogin(); };
    seams.hostCommand = [](HostCommand command, const QString& text) { runHostCommand(command, text); };
    seams.unloadAll = [] { UnloadForms(); };
    seams.hideAll = [](const QString& except) { HideForms(except); };
    seams.openWebWindow = [](const QString& url, const QString& caption) { Pilo_UrlToGo(url, caption, {}, false); };
    loginSeams().loadMain = [] { loadMainWindow(); };
}

} // namespace pilo
