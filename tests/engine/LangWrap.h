#pragma once

#include "common/LangWrap.h"

#include <QFont>
#include <QString>

class QWidget;

// The test library's language wrapper: Chinese texts are shown as written, or in Big5 through
// the outside language library when the program folder holds "big5.ini"; and the language font
// that every window and painter uses.
namespace qemtest {

// Creates the language library's object (the start of every run). A library that cannot be
// created is reported once as "LANGobjCreate"; texts are then shown as written.
void LANGobjCreate();
// Ends the language object (the class's end).
using common::lang::hasLanguageObject;
using common::lang::releaseLanguageObject;

// A Chinese text as it is to be shown: in Big5 mode converted, otherwise unchanged.
QString GBShow(const QString& text);
// GB text to Big5 through the language library; the text unchanged when the library is
// missing (its creation was reported once) or fails (reported as "GB2BIG5").
QString GB2BIG5(const QString& text);

// Builds the language font for the run's language.
void SetAllFonts();
QFont languageFont();
QString languageFontName();
// Puts the language font on a window and its font name on each of its controls.
void SetFormFont(QWidget* window);

} // namespace qemtest
