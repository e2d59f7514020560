#include "assistant/frame/FrmPilo_Hide.h"

#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Screen.h"

namespace pilo {

FrmPilo_Hide::FrmPilo_Hide() : platform::Form(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner))
{
    setKeyPreview(true);
    setShowInTaskbar(false);
    Move(0, 0, 2535, 30);
}

FrmPilo_Hide* FrmPilo_Hide::open()
{
    if (auto* open = qobject_cast<FrmPilo_Hide*>(platform::findForm(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner))))
        return open;
    auto* w = new FrmPilo_Hide;
    w->Move(platform::screenWidthTwips() - w->Width() + 40, -30);
    int step = 15;
    platform::FormFade(w, true, step, 0, 150);
    w->Show(false);
    platform::SetFormTopmost(w, true);
    HideForms(w->name());
    return w;
}

void FrmPilo_Hide::onKeyDown(int& keyCode, int)
{
    if (keyCode == 119) {
        keyCode = 0;
        Unload();
    }
}

void FrmPilo_Hide::onUnload() { ReShowForms(); }

} // namespace pilo
