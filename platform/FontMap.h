#pragma once

#include <QList>
#include <QString>

namespace platform {

// The fonts the windows were designed with, and the installed family that takes each one's
// place: Liberation where it keeps the metrics, else DejaVu, AR PL UMing or WenQuanYi Zen Hei.
struct FontMapping {
    QString design;
    QString installed;
};
const QList<FontMapping>& fontMap();
// The installed family of a design font; other names as they are.
QString installedFamily(const QString& design);

// Puts the map in force for widgets (font substitutions) and for browser panes, whose
// renderer reads fontconfig: a configuration of the process's own that includes the system's
// and adds the map, named in FONTCONFIG_FILE before the first pane starts its renderer.
// Installing twice does nothing.
void installFontMap();

} // namespace platform
