#pragma once

#include "common/CallerToken.h"
#include "platform/Component.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The one conversation the second line holds with every resource library (the test list, a
// test's pack, the community classes, the music, a book): create by programmatic identifier,
// prove the caller with a token, then ask for items by name and type.
namespace zub {

class ResLibProtocol {
public:
    // Creates the library's class and writes the caller token and IniL; isOpen() false when the
    // class cannot be created.
    ResLibProtocol(const QString& progId, common::token::ResLibKind kind);
    ~ResLibProtocol();
    ResLibProtocol(const ResLibProtocol&) = delete;
    ResLibProtocol& operator=(const ResLibProtocol&) = delete;

    bool isOpen() const { return !m_object.isNull(); }
    QString failure() const { return m_failure; }

    // An item's bytes; none when the library answers "INVALID" or "NOTHING" (or anything but
    // bytes).
    std::optional<QByteArray> item(const QString& name, const QString& type);
    // A "KOS" item inflated (within the cap) and read from code page 936; none when it is missing
    // or does not inflate.
    std::optional<QString> text(const QString& name);

    // The largest a "KOS" item may inflate to.
    static constexpr qint64 kTextCap = qint64(32) * 1024 * 1024;

private:
    platform::ObjectRef m_object;
    QString m_failure;
};

} // namespace zub
