/*
 * Stores and fetches text values in the registry by full key path, and sets up the browser keys
 * that printing relies on. Both value methods go through openKey, which checks the shape of the
 * path and then that the key exists. The outcome stays in m_result as a Windows error number,
 * while the bool tells only success or failure. Exceptions inside the value methods end as false.
 */
#include "common/cRegerister.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QStringList>

namespace common {

namespace {

// The position of a name is the low part of its handle in GetMainKeyHandle, so reordering or
// inserting names changes the handles.
const QStringList& rootNames()
{
    static const QStringList names = {QStringLiteral("HKEY_CLASSES_ROOT"),     QStringLiteral("HKEY_CURRENT_USER"),
                                      QStringLiteral("HKEY_LOCAL_MACHINE"),    QStringLiteral("HKEY_USERS"),
                                      QStringLiteral("HKEY_PERFORMANCE_DATA"), QStringLiteral("HKEY_CURRENT_CONFIG"),
                                      QStringLiteral("HKEY_DYN_DATA")};
    return names;
}

// A value with its terminating zero must fit this buffer.
constexpr int kValueBuffer = 255;

} // namespace

int cRegerister::GetMainKeyHandle(const QString& rootName)
{
    // HKEY_LOCAL_MACHINE stands at index 2 and gives 0x80000002. As an int that is negative, so
    // test the result against 0 and not by its sign.
    const int i = int(rootNames().indexOf(rootName));
    // The predefined handles of the system, in the order of the names.
    return i < 0 ? 0 : int(0x80000000u | unsigned(i));
}

int cRegerister::parseKey(const QString& keyPath, QString& subKey)
{
    m_rootKey = 0;
    subKey.clear();
    if (!keyPath.startsWith(QLatin1String("HKEY_")) || keyPath.endsWith(QLatin1Char('\\'))) {
        platform::msgBox(QStringLiteral("Incorrect Format:\n\n") + keyPath, platform::mb::OkOnly);
        return 0;
    }
    const int slash = int(keyPath.indexOf(QLatin1Char('\\')));
    const QString root = slash < 0 ? keyPath : keyPath.left(slash);
    // "HKEY_CURRENT_USER\Software\X" splits into "HKEY_CURRENT_USER" and "Software\X"; a path
    // without a backslash is a root alone with an empty sub key.
    subKey = slash < 0 ? QString() : keyPath.mid(slash + 1);
    // A root such as "HKEY_OTHER" passes the prefix test but is not in the list, so it gives 0
    // without a message.
    m_rootKey = GetMainKeyHandle(root);
    return m_rootKey;
}

bool cRegerister::keyExists(const QString& keyPath) { return platform::registry::keyExists(keyPath); }

bool cRegerister::createKey(const QString& keyPath) { return platform::registry::createKey(keyPath); }

bool cRegerister::openKey(const QString& keyPath)
{
    QString subKey;
    if (!parseKey(keyPath, subKey))
        return false;
    if (!keyExists(keyPath)) {
        // 2 is the Windows code for "file not found", also used below for a missing value.
        m_result = 2;
        return false;
    }
    return true;
}

bool cRegerister::GetStringValue(const QString& keyPath, const QString& valueName, QString& value)
{
    try {
        if (!openKey(keyPath))
            return false;
        const std::optional<QString> stored = platform::registry::value(keyPath, valueName);
        if (!stored) {
            m_result = 2;
            return false;
        }
        // The limit counts GBK bytes, not characters: 127 two-byte characters need 254 + 1 = 255
        // and fit, 128 need 257 and are refused with 234, the Windows code for "more data".
        if (platform::codepage::toGbk(*stored).size() + 1 > kValueBuffer) {
            m_result = 234;
            return false;
        }
        m_result = 0;
        // The buffer keeps the text untrimmed; only the caller's copy loses its outer blanks. On
        // the failing paths value is left untouched.
        m_buffer = *stored;
        value = stored->trimmed();
        return true;
    } catch (...) {
    }
    return false;
}

bool cRegerister::SetStringValue(const QString& keyPath, const QString& valueName, const QString& value)
{
    try {
        if (!openKey(keyPath))
            return false;
        m_result = platform::registry::setValue(keyPath, valueName, value) ? 0 : 5;
        return m_result == 0;
    } catch (...) {
    }
    return false;
}

void ensureBrowserPageSetup()
{
    const QString pageSetup = QLatin1String(kPageSetupKey);
    const QString main = QLatin1String(kBrowserMainKey);
    // The defaults are written only when the key is missing, so settings already there are kept.
    // createKey has to come first, because SetStringValue refuses a key that does not exist.
    if (!cRegerister::keyExists(pageSetup)) {
        cRegerister::createKey(pageSetup);
        cRegerister reg;
        reg.SetStringValue(pageSetup, QStringLiteral("header"), QStringLiteral("&w&b页码，&p/&P"));
        reg.SetStringValue(pageSetup, QStringLiteral("footer"), QStringLiteral("&u&b&d"));
        reg.SetStringValue(pageSetup, QStringLiteral("margin_left"), QStringLiteral("0.750000"));
        reg.SetStringValue(pageSetup, QStringLiteral("margin_top"), QStringLiteral("0.750000"));
    }
    if (!cRegerister::keyExists(main)) {
        cRegerister::createKey(main);
        cRegerister().SetStringValue(main, QStringLiteral("Print_Background"), QStringLiteral("no"));
    }
}

} // namespace common
