#pragma once

#include "platform/Form.h"

class QPushButton;
class QFrame;

namespace platform {
class Label;
class PictureBox;
class Timer;
} // namespace platform

namespace qemm {

// The fatal-error notice: tells the member that the program ends because of a network failure,
// offers the service's message board and the exit, closes itself after one minute, and on
// closing releases the client's objects and ends the client ("END.").
class FrmMsgEnd : public platform::Form {
    Q_OBJECT
public:
    FrmMsgEnd();

    platform::Label* Lbl() const { return m_lbl; }
    QPushButton* CmdSay() const { return m_cmdSay; }
    QPushButton* CmdOK() const { return m_cmdOK; }
    platform::Timer* Tmr() const { return m_tmr; }

    // The end message, built the first time the window loads.
    static QString endMessage();
    // The message-board address: the main web site (setting "Client/WebSite", else the main
    // site) + "/index_say.asp".
    static QString messageBoardAddress();

protected:
    void onLoad() override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    void CmdSay_Click();

    QFrame* m_frame = nullptr;
    platform::PictureBox* m_image = nullptr;
    platform::Label* m_lbl = nullptr;
    QPushButton* m_cmdSay = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QFrame* m_shp[2] = {};
    platform::Timer* m_tmr = nullptr;
};

// Shows the fatal-error notice, not modally.
FrmMsgEnd* showFatalNotice();

} // namespace qemm
