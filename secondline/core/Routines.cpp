/*
 * Small helpers for the modules: reading tagged answers, splitting text, ranking numbers and
 * writing files. The file writers all end in FileBytesSaving, and those that take text or the
 * blank page convert it to code page 936 first. Nothing is kept between calls.
 */
#include "secondline/core/Routines.h"

#include "common/EmailCheck.h"
#include "common/TagText.h"
#include "common/UrlEncode.h"
#include "platform/CodePage.h"

#include <QFile>

#include <algorithm>

namespace zub {

QString GetXML(QString& text, const QString& tag, bool remove, const QString& defaultValue)
{
    QString value = common::GetTagText(text, tag.toUpper(), remove);
    if (value.isEmpty())
        value = defaultValue;
    // Reached with an empty value only when the default is empty too, so a non-empty default
    // prevents the lower-case lookup.
    if (value.isEmpty()) {
        value = common::GetTagText(text, tag.toLower(), remove);
        if (value.isEmpty())
            value = defaultValue;
    }
    return value;
}

QString GetXML(const QString& text, const QString& tag)
{
    // The other overload takes a text it may cut from, so a constant text is read through a copy.
    QString copy = text;
    return GetXML(copy, tag, false, {});
}

QString URLEnCode(const QString& text) { return common::url::URLEnCode(text); }

QStringList GetSplit(const QString& text, QChar separator)
{
    QString s = text;
    while (s.startsWith(separator))
        s.remove(0, 1);
    // One pass only: "a,,b" becomes "a,b", but "a,,,,b" becomes "a,,b" and still yields an empty
    // middle piece.
    s.replace(QString(2, separator), QString(separator));
    while (s.endsWith(separator))
        s.chop(1);
    return s.split(separator);
}

bool isEmailValid(const QString& text) { return common::isEmailValid(text); }

bool isPWValid(const QString& text)
{
    if (text.size() < 3 || text.size() > 35)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

void QuickSort(const QList<double>& values, QList<int>& ranks, QList<double>& sorted)
{
    sorted = values;
    std::sort(sorted.begin(), sorted.end());
    ranks.clear();
    // The count of smaller values plus 1 is the rank: 5, 2, 5, 9 sort to 2, 5, 5, 9 and rank 2, 1,
    // 2, 4.
    for (const double v : values)
        ranks << int(std::lower_bound(sorted.cbegin(), sorted.cend(), v) - sorted.cbegin()) + 1;
}

QByteArray blankPageBytes()
{
    const QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"),
        QStringLiteral("<title></title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return platform::codepage::toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool FileBytesSaving(const QString& path, const QByteArray& bytes)
{
    if (QFile::exists(path) && !QFile::remove(path))
        return false;
    // A short write counts as failure, though the older file is already gone by then.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void ResImgLocalSave(const std::optional<QByteArray>& value, const QString& path)
{
    if (value && value->size() > 31)
        FileBytesSaving(path, *value);
}

bool HttpDefalutCheck(const QString& path) { return FileBytesSaving(path, blankPageBytes()); }

bool TextFileSaving(const QString& path, const QString& text)
{
    return FileBytesSaving(path, platform::codepage::toGbk(text + QStringLiteral("\r\n")));
}

QString GetInfoFromUrl(const QString& text, const QString& from, const QString& to)
{
    const qsizetype a = text.indexOf(from);
    if (a < 0)
        return {};
    const qsizetype start = a + from.size();
    // The search starts behind `from`, so an earlier `to` is ignored.
    const qsizetype b = text.indexOf(to, start);
    return b < 0 ? QString() : text.mid(start, b - start);
}

} // namespace zub
