#pragma once

#include "platform/Form.h"

#include <QPointer>
#include <memory>

class QLineEdit;

namespace platform {
class Label;
class PictureBox;
class SingleInstance;
class Timer;
} // namespace platform

namespace qemm {

// The login window of every edition: asks for member name and password (and the agent
// edition's service code), checks them, sends the login and serves as the progress window
// while the test list loads; it fixes the client's caption, keeps the client to one instance,
// and ends the client when it closes.
class FrmLogin : public platform::Form {
    Q_OBJECT
public:
    FrmLogin();
    ~FrmLogin() override;

    // The loaded login window, or null.
    static FrmLogin* current();

    // Checks the fields and sends the login.
    void LoginQEM();
    // Paints button 1..3 (0 counts as 1) in state 0 normal, 2 hover, 3 pressed, 4 disabled;
    // 0 also enables the button and 4 disables it.
    void PicSubDraw(qint16 index, qint16 state);
    // The progress bar: percent (capped at 100) and the status text.
    void showProgress(double percent, const QString& text);
    // The actions of the window's keys and of the buttons' pseudo key codes: 13 the login,
    // 112 the free-account page, 0 the password-recovery page.
    void keyAction(int keyCode);
    // A click on button 1..3.
    void buttonClick(int index);

    QLineEdit* TxtUserName() const { return m_name; }
    QLineEdit* TxtUserPW() const { return m_password; }
    QLineEdit* txtAgent() const { return m_agent; }
    platform::PictureBox* PicBg() const { return m_bg; }
    platform::PictureBox* PicSubBg() const { return m_subBg; }
    platform::PictureBox* PicSubCmd(int index) const;
    platform::Label* lblSubCmd(int index) const;
    platform::PictureBox* PicPB() const { return m_track; }
    platform::PictureBox* PB() const { return m_bar; }
    platform::Label* lblmsg() const { return m_msg; }
    platform::Label* lblPer() const { return m_per; }
    platform::PictureBox* CmdCLose() const { return m_close; }
    platform::Label* LblCaption() const { return m_caption; }
    // The state each button was last painted in.
    qint16 buttonState(int index) const;
    bool isButtonEnabled(int index) const;

    // The password-recovery page's address.
    static QString passwordRecoveryAddress();

protected:
    void onLoad() override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintBackground();
    void hoverButton(int index);
    void hoverReset();
    void showMessage(const QString& html, bool registerOffer, int timeOut, bool question);
    void loadFailed(const QString& description, qint64 number);

    platform::PictureBox* m_bg = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_agent = nullptr;
    platform::PictureBox* m_subBg = nullptr;
    platform::PictureBox* m_sub[4] = {};
    platform::Label* m_lblSub[4] = {};
    qint16 m_state[4] = {0, 0, 0, 0};
    platform::PictureBox* m_track = nullptr;
    platform::PictureBox* m_bar = nullptr;
    platform::Label* m_msg = nullptr;
    platform::Label* m_per = nullptr;
    platform::PictureBox* m_close = nullptr;
    platform::Label* m_sb = nullptr;
    platform::Label* m_caption = nullptr;
    int m_hover = 0;
    bool m_loadedOk = false;
    std::unique_ptr<platform::SingleInstance> m_instance;
};

// Log-in attempts since the login window was loaded.
qint16& LoginTries();

// The messages of the login checks (before GBShow), by case: "tries", "name", "password",
// "check", "code"; F is the client font's name.
QString loginCheckMessage(const QString& which, const QString& fontName, bool agent);

} // namespace qemm
