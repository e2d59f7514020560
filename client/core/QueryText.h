#pragma once

#include <QString>

// Values the client puts into a request's query: typed or catalogue texts (a member's name, an
// e-mail address, a test name) go as their code page 936 bytes, percent-encoded, so that a
// character such as "&", "#" or "=" stays part of the value.
namespace qemm {

// Every byte outside letters, digits and "-", ".", "_", "~" becomes "%XX".
QString queryValue(const QString& text);

} // namespace qemm
