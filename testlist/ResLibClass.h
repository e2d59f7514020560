#pragma once

#include "common/CallerToken.h"
#include "common/MemberTable.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace testlist {

// Where a resource library's items come from: the bytes of the item of a name and type (both
// matched without regard to case), none when there is no such item.
using ItemSource = std::function<std::optional<QByteArray>(const QString& name, const QString& type)>;

// The public class every resource library answers with: the caller writes its token
// (MyName_Let) and the time it put into it (IniL, which runs the check), then per item its name
// (Title_Let) and type (Type_Let), and reads Value_Get: the item's bytes, "INVALID" while the
// caller has not proved itself, "NOTHING" for an item the library does not hold. Items are
// handed out only through Value_Get. Every member ignores its own errors.
class ResLibClass : public common::MemberTable {
public:
    ResLibClass(common::token::ResLibKind kind, ItemSource items);

    bool valid() const { return m_valid; }

protected:
    void setKind(common::token::ResLibKind kind) { m_kind = kind; }

private:
    bool ResGet(const QString& title, const QString& type, QByteArray& bytes) const;

    common::token::ResLibKind m_kind;
    ItemSource m_items;
    QString m_token;
    bool m_valid = false;
    QString m_type;
    QString m_title;
    QString m_state = QStringLiteral("ini.");
};

} // namespace testlist
