/*
 * Builds a right-click menu whose items are known by number, and carries out the shared edit
 * commands by the same numbers. Choosing an item emits `command` with its number; the window can
 * pass that to runEditCommand(), and false means the item is the window's own affair. The caption
 * table, resetForMember() and the cases of runEditCommand() all rest on one numbering and must
 * change together.
 */
#include "assistant/frame/WebEditMenu.h"

#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/CAT_MDL_Printer.h"
#include "platform/WebPane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWebEngineView>

namespace pilo {

namespace {
// The position is the item number, and separators (5, 8, 10) count too, so an entry put in the
// middle shifts all later commands.
const char* const kEditCaptions[] = {
    "",         "复制      Ctrl+C", "粘贴      Ctrl+V", "剪切      Ctrl+X", "删除      Ctrl+D", "-",
    "全选      Ctrl+A", "取消      Ctrl+U", "-", "刷新      F5", "-", "打印...   Ctrl+P",
};
} // namespace

WebEditMenu::WebEditMenu(QWidget* parent) : QMenu(parent)
{
    for (const char* caption : kEditCaptions)
        addItem(QString::fromUtf8(caption));
    m_items[0]->setVisible(false);
}

QAction* WebEditMenu::addItem(const QString& caption)
{
    QAction* action = caption == QLatin1String("-") ? addSeparator() : addAction(caption);
    // The number is the count before adding: the table fills 0 to 11, so a window's first own item
    // is 12.
    const int n = int(m_items.size());
    m_items.append(action);
    connect(action, &QAction::triggered, this, [this, n] { emit command(n); });
    return action;
}

void WebEditMenu::enableItems(int from, int to, bool on)
{
    // The range is cut to the items there are: 1 to 50 on a menu of 12 touches 1 to 11.
    for (int n = std::max(from, 0); n <= to && n < count(); ++n)
        m_items[n]->setEnabled(on);
}

void WebEditMenu::resetForMember(bool vip)
{
    // This also enables items the window added, so a window must disable its own after this call.
    enableItems(1, count() - 1, true);
    if (!vip)
        for (int n : {1, 3, 11})
            m_items[n]->setEnabled(false);
}

void WebEditMenu::popupAt(platform::WebPane* pane, const QPoint& position)
{
    popup(pane->view()->mapToGlobal(position));
}

bool runEditCommand(platform::WebPane* pane, int n, QWidget* owner, const QString& printRefusal)
{
    static const char* const commands[] = {nullptr, nullptr, "Paste", "Cut", "Delete", nullptr, "SelectAll"};
    switch (n) {
    case 1:
        QGuiApplication::clipboard()->clear();
        // String() turns the selection object into plain text that a script can hand back.
        QGuiApplication::clipboard()->setText(pane->evaluate(QStringLiteral("String(window.getSelection())")).toString());
        return true;
    case 2:
    case 3:
    case 4:
    case 6:
        pane->execCommand(QLatin1String(commands[n]));
        return true;
    case 7:
        // removeAllRanges() yields nothing, so ",true" gives the script a definite result.
        pane->evaluate(QStringLiteral("window.getSelection().removeAllRanges(),true"));
        return true;
    case 11:
        // Membership is tested again here, since a command can be run without the menu and its
        // disabled items.
        if (meInfo().vip) {
            PrintMe(pane, owner);
        } else {
            const QString tobe = globals().BaseURL + QStringLiteral("/group/private/vip/tobe.asp");
            FrmTipShow(printRefusal.isEmpty() ? QStringLiteral("你没有打印本页的权限！<br>本功能仅提供给正式会员使用！\r\n是否需要了解如何成为正式会员？")
                                              : printRefusal,
                       true, true, 15, {}, tobe, tobe, -1, true);
        }
        return true;
    default:
        return false;
    }
}

} // namespace pilo
