/*
 * Maps design fonts to installed ones, for widgets and for browser panes. One table feeds Qt's
 * font substitutions, the lookup by name and a generated fontconfig file. Installing writes that
 * file to the user's runtime folder and names it in the environment, which a renderer started
 * later inherits.
 */
#include "platform/FontMap.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QStandardPaths>
#include <QtGlobal>

namespace platform {

const QList<FontMapping>& fontMap()
{
    static const QList<FontMapping> map = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("黑体"), QStringLiteral("WenQuanYi Zen Hei")},
    };
    return map;
}

QString installedFamily(const QString& design)
{
    // The match ignores case, so "arial" finds Liberation Sans too.
    for (const FontMapping& m : fontMap())
        if (m.design.compare(design, Qt::CaseInsensitive) == 0)
            return m.installed;
    return design;
}

namespace {

QString fontconfigText(const QString& included)
{
    // Names and path are escaped because they land in XML; a missing included file is no error to
    // fontconfig.
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "  <include ignore_missing=\"yes\">%1</include>\n")
                       .arg(included.toHtmlEscaped());
    for (const FontMapping& m : fontMap())
        text += QStringLiteral("  <alias binding=\"same\"><family>%1</family><prefer><family>%2</family></prefer></alias>\n")
                    .arg(m.design.toHtmlEscaped(), m.installed.toHtmlEscaped());
    return text + QStringLiteral("</fontconfig>\n");
}

} // namespace

void installFontMap()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the work, so a failed write is not tried again; the widget substitutions hold
    // even then.
    installed = true;
    for (const FontMapping& m : fontMap())
        QFont::insertSubstitution(m.design, m.installed);
    // The renderer of the browser panes inherits the environment.
    const QString current = qEnvironmentVariable("FONTCONFIG_FILE");
    // A configuration already named in the environment is included, so its settings stay in force.
    const QString included = current.isEmpty() ? QStringLiteral("/etc/fonts/fonts.conf") : current;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    const QString path = dir + QStringLiteral("/qem-fonts.conf");
    const QByteArray text = fontconfigText(included).toUtf8();
    QFile file(path);
    // An equal file is left untouched; one that cannot be read counts as different and is written.
    const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == text;
    file.close();
    if (!same && (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()))
        return;
    file.close();
    // Reached only with the whole text written; on a failure above, the environment stays as it
    // was.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

} // namespace platform
