#pragma once

#include "platform/Component.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

namespace common {

// The members of a component's public class, registered by name and found without regard
// to case. An error raised inside a member (common::raise) reaches the caller as that
// error's number; nothing thrown leaves the library.
class MemberTable : public platform::ComponentObject {
public:
    void invoke(platform::Invocation& invocation) noexcept override;

protected:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant&)>;
    // Receives the arguments by reference: what it writes into them goes back to the caller.
    using Method = std::function<QVariant(QVariantList&)>;

    // A setter that takes its value as text and ignores every error of its own.
    static Setter quietSetter(std::function<void(const QString&)> f)
    {
        return [f = std::move(f)](const QVariant& v) {
            try {
                f(v.toString());
            } catch (...) {
            }
        };
    }

    void addProperty(const QString& name, Getter getter, Setter setter);
    void addGetter(const QString& name, Getter getter) { addProperty(name, std::move(getter), {}); }
    void addSetter(const QString& name, Setter setter) { addProperty(name, {}, std::move(setter)); }
    // A method taking from minArguments to maxArguments arguments (maxArguments -1: any number).
    void addMethod(const QString& name, int minArguments, int maxArguments, Method method);
    void addMethod(const QString& name, int arguments, Method method)
    {
        addMethod(name, arguments, arguments, std::move(method));
    }

private:
    struct Member {
        Getter get;
        Setter set;
        Method call;
        int minArguments = 0;
        int maxArguments = 0;
    };
    void dispatch(platform::Invocation& invocation);
    QHash<QString, Member> m_members; // by the name in lower case
};

} // namespace common
