#pragma once

#include <QString>

namespace platform {

// The seven texts of the system information that start-up reads and error reports carry.
struct SysInfo {
    QString platformId;   // "2": the current system family
    QString major;        // version of the running system kernel: major, minor, build
    QString minor;
    QString build;
    QString processor;    // "I386", "I486", "IP", "MR", "DA21064" or "ZR"
    QString totalMemory;  // physical memory in KB, "###,###,###"
    QString freeMemory;   // available physical memory in KB, "###,###,###"
};

// Fills the seven texts; leaves them unchanged and gives false when the system version
// cannot be read. The setting "SysInfo/Release" stands in for the kernel release text
// ("4.19.0"), so a test can try an old system.
bool GetSysInfo(SysInfo& info);

// The system part of an error report: platform/major.minor.build.processor/total/free.
QString sysInfoReportText(const SysInfo& info);

// The processor text of a machine name as uname gives it ("x86_64" -> "IP").
QString processorText(const QString& machine);
// Kilobytes written "###,###,###" with the system's thousands separator (0 gives "").
QString memoryText(quint64 kilobytes);

} // namespace platform
