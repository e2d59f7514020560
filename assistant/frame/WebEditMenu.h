#pragma once

#include <QMenu>
#include <QVector>

class QAction;

namespace platform {
class WebPane;
}

namespace pilo {

// The right-click menu of the assistant's web panes: item 0 hidden, items 1 to 11 the edit
// commands every pane shares (copy, paste, cut, delete, select all, unselect, refresh, print,
// with their separators), further items numbered by the window that adds them. The logic is
// callable without the menu shown: set the items, then run a command by its number.
class WebEditMenu : public QMenu {
    Q_OBJECT
public:
    explicit WebEditMenu(QWidget* parent = nullptr);

    // Item n (0 to count - 1); items are numbered in the order they were added.
    QAction* item(int n) const { return n >= 0 && n < m_items.size() ? m_items[n] : nullptr; }
    int count() const { return int(m_items.size()); }
    // Adds the next numbered item ("-" a separator); its command reaches `command` with its number.
    QAction* addItem(const QString& caption);
    // Enables items from..to.
    void enableItems(int from, int to, bool on);
    // Enables all numbered items and disables 1, 3 and 11 for a member without VIP months.
    void resetForMember(bool vip);
    // Shows the menu at the point of the pane's page (pixels of its view).
    void popupAt(platform::WebPane* pane, const QPoint& position);

signals:
    void command(int n);

private:
    QVector<QAction*> m_items;
};

// Runs one of the shared edit commands on the pane: 1 copy (the selection's text replaces the
// clipboard's), 2 paste, 3 cut, 4 delete, 6 select all, 7 unselect, 11 print (a paying member
// prints the page; others are told how to become one, in `printRefusal` when given). False for
// any other item.
bool runEditCommand(platform::WebPane* pane, int n, QWidget* owner, const QString& printRefusal = {});

} // namespace pilo
