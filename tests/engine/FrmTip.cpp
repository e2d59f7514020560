/*
 * Builds the look of the test library's message box from the run's state: language font, shared
 * button pictures and pixel scale are read on each call. The style is therefore to be fetched anew
 * for each box, as a kept copy would miss a later change of font or scale.
 */
#include "tests/engine/FrmTip.h"

#include "tests/engine/FrmImg.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"

namespace qemtest {

common::TipBoxStyle tipStyle()
{
    common::TipBoxStyle style;
    style.owner = QString::fromLatin1(kOwner);
    style.fontName = languageFontName();
    style.captions[0] = QStringLiteral("取 消(Esc)");
    style.captions[1] = QStringLiteral("帮 助(F1)");
    style.captions[2] = QStringLiteral("确 定(Enter)");
    style.buttonFont = QFont(QStringLiteral("宋体"), 9);
    style.replacesOpenBoxes = false;
    style.opensOffScreenBoxes = true;
    style.panel = true;
    style.pageKeyCode = 0;
    style.onLinkClick = nullptr;
    style.drawTitle = [](platform::Surface& panel, bool asWindow) {
        DrawTitle(&panel, QStringLiteral("Information Board"), asWindow ? 4 : 2);
    };
    const PictureStore& store = FrmImg();
    // Each button has three pictures under the same index in store and style; the close picture
    // has only two.
    for (int i = 0; i < 3; ++i) {
        style.pictures.cancel[i] = store.ImgCancel[i];
        style.pictures.help[i] = store.ImgHelp[i];
        style.pictures.ok[i] = store.ImgOk[i];
    }
    style.pictures.close[0] = store.CmdCLose[0];
    style.pictures.close[1] = store.CmdCLose[1];
    style.pixelScale = runState().PixelScale;
    return style;
}

} // namespace qemtest
