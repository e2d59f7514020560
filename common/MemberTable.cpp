/*
 * Routes a late-bound call by member name to the function registered for it. Derived classes fill
 * m_members through addProperty and addMethod. invoke clears the error fields, lets dispatch pick
 * the getter, setter or method for the kind of access, and turns whatever was thrown into an error
 * number and text. The result travels back in the invocation's value.
 */
#include "common/MemberTable.h"

#include "common/ErrorReport.h"

#include <exception>

namespace common {

namespace ce = platform::componentError;

// Replaces getter and setter together, so registering a name again drops the half left empty; a
// property that is both read and written needs both in one call. A method under the same name
// stays.
void MemberTable::addProperty(const QString& name, Getter getter, Setter setter)
{
    Member& m = m_members[name.toLower()];
    m.get = std::move(getter);
    m.set = std::move(setter);
}

void MemberTable::addMethod(const QString& name, int minArguments, int maxArguments, Method method)
{
    Member& m = m_members[name.toLower()];
    m.call = std::move(method);
    m.minArguments = minArguments;
    m.maxArguments = maxArguments;
}

void MemberTable::invoke(platform::Invocation& invocation) noexcept
{
    invocation.error = 0;
    invocation.description.clear();
    try {
        dispatch(invocation);
    } catch (const Error& e) {
        invocation.error = e.number;
        invocation.description = e.description;
    } catch (const std::exception& e) {
        invocation.error = ce::AutomationError;
        invocation.description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        invocation.error = ce::AutomationError;
        invocation.description = QStringLiteral("Automation error");
    }
}

void MemberTable::dispatch(platform::Invocation& inv)
{
    // A copy: the member may pump events that reach this object again.
    const auto found = m_members.constFind(inv.member.toLower());
    if (found == m_members.cend())
        raise(ce::NoSuchMember, QStringLiteral("Object doesn't support this property or method"));
    const Member m = *found;
    switch (inv.kind) {
    case platform::Invocation::Kind::Set:
        // A name with a getter but no setter is read-only; one with just a method counts as
        // unknown when assigned to.
        if (!m.set)
            raise(m.get ? ce::ReadOnly : ce::NoSuchMember, QStringLiteral("Can't set %1").arg(inv.member));
        m.set(inv.value);
        return;
    case platform::Invocation::Kind::Get:
        // A method without arguments reads like a property, as late-bound callers expect.
        if (m.get) {
            inv.value = m.get();
        } else if (m.call && m.minArguments == 0) {
            QVariantList none;
            inv.value = m.call(none);
        } else {
            raise(m.set ? ce::WriteOnly : ce::NoSuchMember, QStringLiteral("Can't read %1").arg(inv.member));
        }
        return;
    case platform::Invocation::Kind::Call: {
        QVariantList none;
        // The caller may pass no argument list; the empty local one then stands in, so the count
        // check works the same way.
        QVariantList& args = inv.arguments ? *inv.arguments : none;
        if (m.call) {
            if (args.size() < m.minArguments || (m.maxArguments >= 0 && args.size() > m.maxArguments))
                raise(ce::WrongArguments, QStringLiteral("Wrong number of arguments"));
            inv.value = m.call(args);
        } else if (m.get && args.isEmpty()) {
            // A property called with empty parentheses is simply read; with arguments it is
            // refused below.
            inv.value = m.get();
        } else {
            raise(m.set ? ce::WriteOnly : ce::NoSuchMember, QStringLiteral("Can't call %1").arg(inv.member));
        }
        return;
    }
    }
}

} // namespace common
