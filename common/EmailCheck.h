#pragma once

#include <QString>

namespace common {

// The e-mail address rule of the member forms: no blank, none of # $ ! ~ % ^ & * ( ) + = \ | : ; ?
// ` / < > } { ] [ , or the double quote, no character of two bytes, 10 to 50 characters, no "@.",
// the first "@" at the third position or later with more than 4 characters after it, and a last
// part after the last "." of 2 or 3 characters.
bool isEmailValid(const QString& text);

} // namespace common
