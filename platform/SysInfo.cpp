/*
 * Collects the kernel version, processor class and memory sizes as display texts and joins them
 * into one line for error reports. GetSysInfo settles the version first and returns before
 * touching the record if uname fails or the release has no leading number. Memory comes last and
 * is optional: if that query fails, the result is still true and the two memory texts keep what
 * they held.
 */
#include "platform/SysInfo.h"

#include "platform/Settings.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace platform {

namespace {

// Available memory as the kernel estimates it (free plus reclaimable cache); 0 when unknown.
quint64 availableKilobytes()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The whole file is matched as one string, so the multiline option is needed for ^ to match at
    // the start of an inner line.
    static const QRegularExpression re(QStringLiteral("^MemAvailable:\\s+(\\d+)\\s*kB"), QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toULongLong() : 0;
}

} // namespace

QString processorText(const QString& machine)
{
    const QString m = machine.toLower();
    if (m == QLatin1String("i386"))
        return QStringLiteral("I386");
    if (m == QLatin1String("i486"))
        return QStringLiteral("I486");
    // Every later x86, 64-bit ones included, reports itself as the 586 class.
    if (m == QLatin1String("i586") || m == QLatin1String("i686") || m == QLatin1String("x86_64") ||
        m == QLatin1String("amd64") || m == QLatin1String("i86pc"))
        return QStringLiteral("IP");
    if (m.startsWith(QLatin1String("mips")))
        return QStringLiteral("MR");
    if (m.startsWith(QLatin1String("alpha")))
        return QStringLiteral("DA21064");
    return QStringLiteral("ZR");
}

QString memoryText(quint64 kilobytes)
{
    if (kilobytes == 0)
        return {};
    const QString digits = QString::number(kilobytes);
    const QString sep = QLocale::system().groupSeparator();
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left, this one included, are a multiple of three:
        // 1234567 breaks at i = 1 and i = 4, giving 1,234,567 with a comma. Without i > 0, 123456
        // would begin with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += sep;
        out += digits.at(i);
    }
    return out;
}

bool GetSysInfo(SysInfo& info)
{
    struct utsname uts {};
    if (uname(&uts) != 0)
        return false;
    QString release = setting(QStringLiteral("SysInfo/Release")).toString();
    if (release.isEmpty())
        release = QString::fromLocal8Bit(uts.release);
    // Missing parts become "0" below and any suffix is ignored: "5.15.0-91-generic" gives 5, 15, 0
    // and "6.1-rc3" gives 6, 1, 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto m = numbers.match(release);
    if (!m.hasMatch())
        return false;
    info.platformId = QStringLiteral("2");
    info.major = m.captured(1);
    info.minor = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    info.build = m.captured(3).isEmpty() ? QStringLiteral("0") : m.captured(3);
    info.processor = processorText(QString::fromLocal8Bit(uts.machine));

    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // Sizes come in blocks of mem_unit bytes, with 0 taken as 1.
        const quint64 unit = si.mem_unit ? si.mem_unit : 1;
        info.totalMemory = memoryText(quint64(si.totalram) * unit / 1024);
        quint64 avail = availableKilobytes();
        if (avail == 0)
            avail = quint64(si.freeram) * unit / 1024;
        info.freeMemory = memoryText(avail);
    }
    return true;
}

QString sysInfoReportText(const SysInfo& info)
{
    return info.platformId + '/' + info.major + '.' + info.minor + '.' + info.build + '.' + info.processor + '/' +
           info.totalMemory + '/' + info.freeMemory;
}

} // namespace platform
