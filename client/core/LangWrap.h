#pragma once

#include "common/LangWrap.h"

#include <QFont>
#include <QString>

class QWidget;

// The language wrapper: every Chinese text the client shows passes GBShow, every English label
// LangShow, both through the outside language library; and the client font every window puts
// on itself, chosen by language.
namespace qemm {

using common::lang::FontRec;

// Creates the language library's object; when it cannot be created the failure is reported
// and the client's state becomes "END." (the start-up goes on).
void LANGobjCreate();
using common::lang::hasLanguageObject;
using common::lang::releaseLanguageObject;

// A Chinese text as shown: in Big5 mode converted, otherwise unchanged.
QString GBShow(const QString& text);
// A GB text in Big5 through the language library; the text unchanged on failure (reported).
using common::lang::GB2BIG5;
// An English label in the current language; unchanged in English mode, on an empty
// translation and on failure (reported).
QString LangShow(const QString& text);

// Builds the client font for the language: "Verdana" 8 (English), "細明體" 9 (Big5), else
// "宋体" 9; bold, italic, underline and strikethrough off.
void SetAllFonts();
const QFont& ClientFont();
const FontRec& ClientFontRec();
// Puts the client font on a window and the font name on each of its controls.
void SetFormFont(QWidget* window);

} // namespace qemm
