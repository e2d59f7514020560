// The class the assistant library offers by programmatic identifier, with the library's windows
// behind the class's seams.
#include "assistant/core/PILOCLS.h"
#include "assistant/frame/FrmPilo_Login.h"
#include "assistant/frame/FrmPilo_Main.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/FrmZUB_Loader.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Component.h"

namespace {

class PiloClass : public pilo::PILOCLS {
public:
    PiloClass()
    {
        pilo::ClassSeams& seams = pilo::classSeams();
        seams.loadLogin = [] { pilo::loadLoginWindow(); };
        seams.hostAccount = [] { pilo::fillHostAccount(); };
        seams.hostLogin = [] { pilo::hostLogin(); };
        seams.hostCommand = [](pilo::HostCommand command, const QString& text) { pilo::runHostCommand(command, text); };
        pilo::mainSeams().openKind = [](const QString& kind) {
            if (kind == QLatin1String("exe_zub"))
                pilo::loadSecondLineLoader();
        };
        pilo::loginSeams().loadMain = [] { pilo::loadMainWindow(); };
        seams.unloadAll = [] { pilo::UnloadForms(); };
        seams.hideAll = [](const QString& except) { pilo::HideForms(except); };
        seams.openWebWindow = [](const QString& url, const QString& caption) { pilo::Pilo_UrlToGo(url, caption, {}, false); };
    }
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("PILOHELPER.PILOCLS", PiloClass))
