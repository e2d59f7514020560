#pragma once

#include <QString>

namespace common {

// An address, a form text or a report text with the value of every "code=" field (any case)
// replaced by "***": those values carry scrambled credentials. A value ends at "&", "#" or a
// blank; "code=" inside a longer name ("zipcode=") is left alone.
QString maskCodeValues(const QString& text);

} // namespace common
