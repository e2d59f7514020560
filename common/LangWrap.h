#pragma once

#include <QFont>
#include <QString>

class QWidget;

// The language wrapper every library carries: Chinese texts pass GBShow, English labels
// LangShow, both through the outside language library; and the library font, chosen by
// language. Each library holds its own language object.
namespace common::lang {

// Language modes.
inline constexpr qint16 English = 0;
inline constexpr qint16 GB = 1;
inline constexpr qint16 Big5 = 2;

// The font's values kept for painters and message HTML.
struct FontRec {
    QString Name;
    float Size = 9;
    bool Bold = false;
    qint16 Charset = 134;
};

// Creates this library's language object; false, reported as "LANGobjCreate", when the
// language library cannot be created.
bool LANGobjCreate();
void releaseLanguageObject();
bool hasLanguageObject();

// A Chinese text as shown: in Big5 mode converted, otherwise unchanged.
QString GBShow(qint16 language, const QString& text);
// A GB text in Big5 through the language library; the text unchanged on failure (reported as
// "GB2BIG5"). An empty text is not sent.
QString GB2BIG5(const QString& text);
// An English label in the language; unchanged in English mode, on an empty translation and on
// failure (reported as "LangShow").
QString LangShow(qint16 language, const QString& text);

// The library font of a language: "Verdana" 8 (English), "細明體" 9 (Big5), else "宋体" 9;
// bold, italic, underline and strikethrough off.
FontRec fontRecFor(qint16 language);
QFont fontOf(const FontRec& rec);
// Puts a font on a window and its family on each of the window's controls.
void SetFormFont(QWidget* window, const QFont& font);

} // namespace common::lang
