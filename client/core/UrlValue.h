#pragma once

#include <QString>

// Values written into the query strings of service addresses.
namespace qemm {

// A text as a query value: its code page 936 bytes, every byte other than letters, digits and
// "-._~" percent-encoded, so that a name, an e-mail address or a test name can neither add
// fields to the query nor break the request line. The service decodes code page 936.
QString urlValue(const QString& text);

// The reverse for values the service wrote into an address: percent escapes decoded as code
// page 936 bytes ("+" stays as it is).
QString urlValueDecoded(const QString& value);

} // namespace qemm
