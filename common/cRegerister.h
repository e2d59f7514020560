#pragma once

#include <QString>

// Text values of the per-user registry by a key path written as one text
// ("HKEY_CURRENT_USER\Software\...\PageSetup"), over the platform's registry file.
namespace common {

class cRegerister {
public:
    // The root keys by name; 0 for any other text (names compared exactly).
    static int GetMainKeyHandle(const QString& rootName);

    // True with the value (blanks at either end removed) when the key and the value exist and
    // the value fits the 255-byte buffer with its terminating zero.
    bool GetStringValue(const QString& keyPath, const QString& valueName, QString& value);
    // True when the value was written into an existing key (a missing key is not created).
    bool SetStringValue(const QString& keyPath, const QString& valueName, const QString& value);

    // Creates a key (the browser's own keys exist where the browser is installed).
    static bool createKey(const QString& keyPath);
    static bool keyExists(const QString& keyPath);

    int lastResult() const { return m_result; }

private:
    // Splits the path into root and sub key; shows "Incorrect Format:" and gives 0 for a path
    // that does not begin with "HKEY_" or ends with "\".
    int parseKey(const QString& keyPath, QString& subKey);
    // Parses the path and finds the key; false (result 2 for a missing key) otherwise.
    bool openKey(const QString& keyPath);

    int m_rootKey = 0;
    int m_key = 0;
    int m_result = 0;
    QString m_buffer;
};

// The web browser's page-setup values that printing changes: under the page-setup key
// "header", "footer", "margin_left", "margin_top"; under the main key "Print_Background".
inline constexpr const char* kPageSetupKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\PageSetup";
inline constexpr const char* kBrowserMainKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main";
// Makes sure the browser's keys exist, with the browser's defaults.
void ensureBrowserPageSetup();

} // namespace common
