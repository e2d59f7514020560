// The class the assistant library offers by programmatic identifier, with the library's windows
// behind the class's seams.
#include "assistant/core/PILOCLS.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Component.h"

namespace {

class PiloClass : public pilo::PILOCLS {
public:
    PiloClass()
    {
        pilo::ClassSeams& seams = pilo::classSeams();
        seams.unloadAll = [] { pilo::UnloadForms(); };
        seams.hideAll = [](const QString& except) { pilo::HideForms(except); };
        seams.openWebWindow = [](const QString& url, const QString& caption) { pilo::Pilo_UrlToGo(url, caption, {}, false); };
    }
};

} // namespace

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("PILOHELPER.PILOCLS", PiloClass))
