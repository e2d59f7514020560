#pragma once

#include <QString>

namespace common {

// The value between the first "<tag>" and the next "</tag>" behind it; with `remove`, the whole
// block with both marks is cut out of the text. Empty when either mark is missing or the value
// is empty.
QString GetTagText(QString& text, const QString& tag, bool remove);

} // namespace common
