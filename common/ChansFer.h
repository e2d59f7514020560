#pragma once

#include <QString>
#include <optional>

// The character-shift cipher of private chat lines: each character's code page 936 code is
// shifted by an amount taken from a key table row chosen by the text's length.
namespace common {

// Builds the key table; must run before the first ChansFer.
void ChansKeyInit();
// Scrambles (decode false) or unscrambles (decode true) the first 333 characters of a text.
// Nothing after an error (a key row shorter than the text, a code with no character), which
// is reported as "ChansFer".
std::optional<QString> ChansFer(const QString& text, bool decode);
// The key text in use (the setting, or the built-in one).
QString chansKeyText();

} // namespace common
