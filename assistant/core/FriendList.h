#pragma once

#include <QString>
#include <QStringList>

// The user's friends as the chat keeps them: "$a$b$", membership tested with "$" + name + "$".
namespace pilo {

class FriendList {
public:
    // Takes the list page's answer ("OK." and each name followed by "$"); false, and the list
    // unchanged, for any other answer.
    bool load(const QString& answer);
    bool contains(const QString& name) const;
    void add(const QString& name);
    void remove(const QString& name);
    QStringList names() const;
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace pilo
