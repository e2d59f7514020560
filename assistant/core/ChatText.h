#pragma once

#include <QString>

#include <optional>

// The texts of chat lines: cleaning typed text for a frame, and the obfuscation of private lines
// (a keyless character shift under Base64; it hides a line from a casual look, nothing more).
namespace pilo {

inline constexpr int kChatLineLength = 333;

// "#", "$" and "~" replaced ("@", "￥", "^"), runs of blanks and of line breaks shrunk to one,
// leading and trailing ones removed, the first 333 characters kept.
QString ChatTextClean(const QString& text);
// The coded form of a private line: Base64, without line breaks, of the shifted first 333
// characters. Nothing when the shift cannot code the text.
std::optional<QString> codePrivateText(const QString& text);
// A received private line: back from Base64 and the shift, paired U+0001 as CR LF, "… …" for
// an empty result.
QString decodePrivateText(const QString& coded);
// Text shown as text in a page.
QString htmlEscaped(const QString& text);

} // namespace pilo
