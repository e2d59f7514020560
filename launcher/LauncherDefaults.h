#pragma once

#include "common/SharedConstants.h"

#include <QString>
#include <QStringList>

// What the launcher leaves to the installation: the base addresses it asks for its servers,
// the default hosts, the uninstall site, the support address, the host name it hands to the
// download library and the product title. Each is a run-time setting whose built-in default
// points at the stand-in service on loopback.
namespace launcher::defaults {

using common::shared::kServicePort;

// The launcher's own version.
inline constexpr int kMajor = 1;
inline constexpr int kMinor = 0;
inline constexpr int kRevision = 25;

// The compatibility code the launcher hands to the main client, which compares it with its own.
inline constexpr const char* kCompatibilityCode = "ABCDEF00003";

// Settings (group "Launcher") and their built-in defaults.
inline constexpr int kBaseAddressCount = 9;
// "Launcher/BaseAddress1" ... "Launcher/BaseAddress9": "http://" + host + "/" (a path may
// follow the host, so that several base addresses can reach one service). Seven host names,
// then two numeric host addresses. A base address set to the empty text is passed over.
QString baseAddressKey(int index);
QString builtInBaseAddress(int index);
QStringList baseAddresses();

QString mainHost();        // "Launcher/MainHost", a host name (with port), without "http://"
QString assistantHost();   // "Launcher/AssistantHost"
QString uninstallSite();   // "Launcher/UninstallSite", "http://" + host
QString supportEmail();    // "Launcher/SupportEmail"
QString serviceHostName(); // "Launcher/HostName": the service's host name written to the download library
QString productTitle();    // "Launcher/ProductTitle": the launcher window's caption

// The largest size an inflated component may reach (the decompression component's setting).
inline constexpr const char* kInflateCapKey = "Decompress/MaxInflatedBytes";
inline constexpr qint64 kInflateCap = qint64(256) * 1024 * 1024;
qint64 inflateCap();

} // namespace launcher::defaults
