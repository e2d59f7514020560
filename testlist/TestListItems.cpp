#include "testlist/TestListItems.h"

#include "common/Inflate.h"
#include "platform/CodePage.h"

#include <QFile>

namespace testlist {

namespace {

// The embedded files are named after their items: "KOS/TL.txt", "PNG/STAR1.png", "GIF/H1.gif".
QString resourcePath(const QString& name, const QString& type)
{
    const QString upperType = type.toUpper();
    QString ending;
    if (upperType == QLatin1String("KOS"))
        ending = QStringLiteral(".txt");
    else if (upperType == QLatin1String("PNG"))
        ending = QStringLiteral(".png");
    else if (upperType == QLatin1String("GIF"))
        ending = QStringLiteral(".gif");
    else
        return {};
    // Names are letters, digits and "_" only, so no name can reach outside its folder.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return {};
    return QStringLiteral(":/testlist/") + upperType + QLatin1Char('/') + name.toUpper() + ending;
}

} // namespace

std::optional<QByteArray> testListItem(const QString& name, const QString& type)
{
    const QString path = resourcePath(name, type);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (type.compare(QLatin1String("KOS"), Qt::CaseInsensitive) != 0)
        return bytes;
    // The texts are kept readable in the sources and handed out as the readers expect them.
    return common::deflateZlib(platform::codepage::toGbk(QString::fromUtf8(bytes)));
}

} // namespace testlist
