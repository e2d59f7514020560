#pragma once

#include <QPoint>
#include <QString>
#include "platform/Form.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QPushButton;

namespace platform {
class WebPane;
}

namespace pilo {

class ChatLink;

// The member message viewer: one message of the queue at a time (sender, time, text), stepping
// to the next unread one, deleting, refusing the sender or everybody, the switch of its own
// automatic opening, a private chat with the sender, and the queue's command links. One
// instance, made when first shown; closing it hides it and remembers where it stood. It is one
// of the library's windows, so hiding and unloading them all takes it along.
class FrmPilo_Msg : public platform::Form {
public:
    explicit FrmPilo_Msg(ChatLink& link);

    // Asks the viewer to show a message: a closed viewer opens on it, an open one stays.
    void FrmMsgShow(int number);
    void IniForm(int number);
    void ReadMsg(int number);
    void ShowNextUnread(int number);
    void ShowFirstOrLast(bool first);
    void DeleteMsg(int number);
    void DeleteMsgsFrom(const QString& name);
    void DeleteAllMsgs();
    void MsgClose();
    // A link clicked in the message page, by its absolute address.
    void routeLink(const QString& address, const QString& linkText);
    bool isOpen() const { return m_open; }

    // The buttons and boxes, for the main window's keys and for tests.
    QPushButton* cmdMsg() const { return m_cmdMsg; }
    QPushButton* cmdDelAll() const { return m_cmdDelAll; }
    QPushButton* cmd(int i) const { return m_cmd[i]; }
    QCheckBox* chkDeny() const { return m_chkDeny; }
    QCheckBox* chkDenyAll() const { return m_chkDenyAll; }
    QCheckBox* chkAll() const { return m_chkAll; }
    platform::WebPane* page() const { return m_wb; }
    QString denyTag() const { return m_denyTag; }

    // Seams to the main window: its blinking timer and opening a private chat.
    std::function<void()> startTimer;
    std::function<void(const QString& name)> showChatName;

protected:
    void onKeyDown(int& keyCode, int shift) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void load();
    void unload();
    void layoutControls();
    void setInner(const QString& id, const QString& html);
    void emptyQueue();

    ChatLink& m_link;
    platform::WebPane* m_wb;
    QPushButton* m_cmdMsg;
    QPushButton* m_cmdDelAll;
    QPushButton* m_cmd[3];
    QCheckBox* m_chkDeny;
    QCheckBox* m_chkDenyAll;
    QCheckBox* m_chkAll;
    QString m_denyTag;
    bool m_open = false;
    bool m_pageReady = false;
    QPoint m_dragFrom;
};

} // namespace pilo
