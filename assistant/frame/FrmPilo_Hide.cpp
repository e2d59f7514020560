#include "assistant/frame/FrmPilo_Hide.h"

#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Screen.h"

namespace pilo {

FrmPilo_Hide::FrmPilo_Hide() : platform::Form(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner))
{
    setKeyPreview(true);
    setShowInTaskbar(false);
    // Tall enough to be seen and clicked: a strip of 30 twips is two pixels.
    Move(0, 0, 2535, kHeight);
    setBackColor(QColor(49, 106, 197));
    setAutoRedraw(true);
    setForeColor(Qt::white);
    setCurrentX(120);
    setCurrentY(60);
    Print(QStringLiteral("PiloKorvane助手  F8"));
}

FrmPilo_Hide* FrmPilo_Hide::open()
{
    if (auto* open = qobject_cast<FrmPilo_Hide*>(platform::findForm(QStringLiteral("FrmPilo_Hide"), QLatin1String(kLibraryOwner))))
        return open;
    auto* w = new FrmPilo_Hide;
    // At the screen's top right corner, inside the screen.
    w->Move(platform::screenWidthTwips() - w->Width() + 40, 0);
    int step = 15;
    platform::FormFade(w, true, step, 0, 150);
    w->Show(false);
    platform::SetFormTopmost(w, true);
    HideForms(w->name());
    // The member presses F8 on it: it takes the keys.
    w->activateWindow();
    w->setFocus();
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
