#pragma once

#include <QString>

// Percent-encoding of values that go into a request's query or a posted form. Every form works
// on the code page 936 bytes of the text, so a Chinese character becomes two escapes.
namespace common::url {

// The query-value form: every byte outside letters, digits and "-", ".", "_", "~" becomes "%XX",
// so that a character such as "&", "#" or "=" stays part of the value.
QString queryValue(const QString& text);

// The reverse for values the service wrote into an address: percent escapes decoded as code
// page 936 bytes ("+" stays as it is); a text that is already decoded stays as it is.
QString queryValueDecoded(const QString& value);

// The form-value form: a blank becomes "+", a character of code 0 is dropped, the printable
// ASCII characters stay except & % + = ; : " [ ] { }, and every other byte becomes "%XX".
QString URLEnCode(const QString& text);

// A value of an error report: CR LF written "///" and blanks "_" (the form the service has
// always read), then every byte outside letters, digits and - _ . ~ / : ( ) , @ ! * $ ; as "%XX",
// so that no text can cut a field or add one.
QString reportValue(QString text);

} // namespace common::url
