#pragma once

#include "platform/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

namespace zub {

// The small login window an action opens when it needs a member: it fills its boxes from the
// login window's remembered login, signs the member in with both requests, fills the current
// member and remembers the login on request. It lives for one login.
class FrmUrLogin : public platform::Form {
    Q_OBJECT
public:
    FrmUrLogin();
    ~FrmUrLogin() override;

    static FrmUrLogin* current();

    QLineEdit* TxtEmail = nullptr;
    QLineEdit* TxtPW = nullptr;
    QCheckBox* ChkAuto = nullptr;
    QPushButton* CmdLogin = nullptr;
    QLabel* lblReg = nullptr;
    QLabel* lblFindPW = nullptr;
    QPushButton* CmdCLose = nullptr;
    platform::PictureBox* PicLoading = nullptr;
    platform::Timer* TmrLoading = nullptr;

    void CmdLogin_Click();
    bool busyShown() const;
    int loadingFrame() const { return m_frame; }

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Busy(bool on);
    void TmrLoading_Timer();
    void paintFrame();

    int m_frame = 1;
};

} // namespace zub
