#pragma once

#include "assistant/core/UrTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The member pop-up menu as data: its eight commands with captions and enabled states for one
// name, the pages they open, the test that turns an info link into the menu, and the auto-reply
// texts.
namespace pilo::infomenu {

enum Command { Chat, History, Info, Friend, Feelings, MyShow, MailTo, Letters };

struct Item {
    Command command;
    QString caption; // with its number
    bool enabled = true;
};

// The menu for a name: `connected` is the chat link's state, `isFriend` the friend list's.
QList<Item> items(const QString& name, const UrTable& table, bool connected, bool isFriend);

struct Page {
    QString address;
    QString title;
};
// The page a command opens for the name (the history of the user's own name has an empty "to").
Page page(Command command, const QString& name, const QString& user, const QString& base);

// The member name of an info link ("/info.asp?id=" without "&"), empty for any other address.
QString infoLinkName(const QString& address);

// The auto-reply texts: item 0 and the ten loaded with the main window.
QStringList autoReplyTexts();

} // namespace pilo::infomenu
