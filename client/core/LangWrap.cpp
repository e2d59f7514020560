/*
 * Passes the client's current language to the shared language functions and keeps one font with
 * its record, built on first use, so that a later change of language reaches the font only when
 * SetAllFonts runs again.
 */
#include "client/core/LangWrap.h"

#include "client/core/ClientState.h"

namespace qemm {

namespace {

struct Fonts {
    QFont font;
    FontRec rec;
    bool built = false;
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

} // namespace

void LANGobjCreate()
{
    if (!common::lang::LANGobjCreate())
        state().StateText = QStringLiteral("END.");
}

QString GBShow(const QString& text) { return common::lang::GBShow(state().Language, text); }

QString LangShow(const QString& text) { return common::lang::LangShow(state().Language, text); }

void SetAllFonts()
{
    Fonts& f = fonts();
    f.rec = common::lang::fontRecFor(state().Language);
    f.font = common::lang::fontOf(f.rec);
    f.built = true;
}

// The reference is to the one static object, whose contents SetAllFonts replaces in place.
const QFont& ClientFont()
{
    if (!fonts().built)
        SetAllFonts();
    return fonts().font;
}

const FontRec& ClientFontRec()
{
    if (!fonts().built)
        SetAllFonts();
    return fonts().rec;
}

void SetFormFont(QWidget* window) { common::lang::SetFormFont(window, ClientFont()); }

} // namespace qemm
