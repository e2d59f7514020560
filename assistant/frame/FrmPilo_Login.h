#pragma once

#include "platform/Form.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform {
class PictureBox;
}

namespace pilo {

// The assistant's login window: loading it runs the library's start-up (the version gate, the
// chat web base, the remembered login); it logs the member in, remembers the login on request,
// brings up the main window, and updates an outdated assistant. It stays loaded, hidden, while
// the library runs; unloading it ends the library.
class FrmPilo_Login : public platform::Form {
    Q_OBJECT
public:
    FrmPilo_Login();

    QLineEdit* TxtUrName = nullptr;
    QLineEdit* TxtPW = nullptr;
    QCheckBox* ChkRemember = nullptr;
    QPushButton* CmdLogin = nullptr;    // button 1 "会员登录"
    QPushButton* CmdRegister = nullptr; // button 2 "新会员申请"
    QPushButton* CmdRecover = nullptr;  // button 3 "Recover password"
    QPushButton* PicClose = nullptr;    // the close picture
    platform::PictureBox* PicSB = nullptr;

    // The start-up; false when it ended the library (gave up or updated).
    bool start();
    void LoginClick();
    void UpdateMe();
    // The progress strip: the percentage and its text.
    void PBs(int percent, const QString& tip);
    int stripPercent() const { return m_percent; }
    QString stripText() const { return m_stripText; }
    // The bar's width in twips for the strip's width.
    double barWidth() const;
    int attempts() const { return m_attempts; }

    // The one login window of the library, or null.
    static FrmPilo_Login* instance();

private:
    void setLoginEnabled(bool on);
    // The caption strip, the two input boxes' frames and their labels.
    void drawLayout();
    void fillRemembered();

    int m_attempts = 0;
    int m_percent = 0;
    QString m_stripText;
    QString m_keptPassword;
};

// What a login asks of later windows: the main window it loads.
struct LoginSeams {
    std::function<void()> loadMain;
};
LoginSeams& loginSeams();

// Creates and loads the login window (the class's start after a valid caller); the window of a
// hosted assistant stays invisible.
void loadLoginWindow();
// The host's account values (LL): the name box takes the host's user name, the password box a
// filler that is never sent.
void fillHostAccount();
// The host's RL write: an automatic login.
void hostLogin();

// The filler of the hosted password box.
inline constexpr const char* kHostedPasswordFiller = "hostlogin";

} // namespace pilo
