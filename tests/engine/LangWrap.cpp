/*
 * Ties the shared language code to the current run: its Language decides conversion and font, and
 * its LanguageFont keeps the font once SetAllFonts has built it.
 */
#include "tests/engine/LangWrap.h"

#include "tests/engine/TestRunState.h"

namespace qemtest {

void LANGobjCreate() { common::lang::LANGobjCreate(); }

QString GBShow(const QString& text) { return runState().Language == common::lang::Big5 ? GB2BIG5(text) : text; }

QString GB2BIG5(const QString& text) { return hasLanguageObject() ? common::lang::GB2BIG5(text) : text; }

void SetAllFonts() { runState().LanguageFont = common::lang::fontOf(common::lang::fontRecFor(qint16(runState().Language))); }

QFont languageFont()
{
    // A font with no family, or still the application's default family, counts as not yet built;
    // one is then made for this call without being stored.
    const QFont f = runState().LanguageFont;
    if (f.family().isEmpty() || f.family() == QFont().family())
        return common::lang::fontOf(common::lang::fontRecFor(qint16(runState().Language)));
    return f;
}

QString languageFontName() { return languageFont().family(); }

void SetFormFont(QWidget* window) { common::lang::SetFormFont(window, languageFont()); }

} // namespace qemtest
