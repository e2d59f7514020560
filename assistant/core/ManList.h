#pragma once

#include "assistant/core/UrTable.h"

#include <QDateTime>
#include <QString>

namespace pilo {

// The table of the members online by age and sex, with their names, as the analysis window
// shows it; reserved accounts and offline members are not counted, ages outside 1 to 100 are
// counted but get no row.
QString ManListHtml(const UrTable& table, const QString& base, const QDateTime& now);

} // namespace pilo
