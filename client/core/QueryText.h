#pragma once

#include <QString>

// Values the client puts into a request's query: typed or catalogue texts (a member's name, an
// e-mail address, a test name) go as their code page 936 bytes, percent-encoded, so that a
// character such as "&", "#" or "=" stays part of the value.
namespace qemm {

// Every byte outside letters, digits and "-", ".", "_", "~" becomes "%XX".
QString queryValue(const QString& text);

// The reverse for values the service wrote into an address: percent escapes decoded as code
// page 936 bytes ("+" stays as it is); a text that is already decoded stays as it is.
QString queryValueDecoded(const QString& value);

} // namespace qemm
