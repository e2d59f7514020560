#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace testlist {

// The items the test-list library carries in its own file: its lists and style sheets ("KOS",
// handed out as zlib streams of code page 936 text) and its pictures ("PNG", "GIF"), found by
// name and type without regard to case.
std::optional<QByteArray> testListItem(const QString& name, const QString& type);

} // namespace testlist
