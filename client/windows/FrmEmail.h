#pragma once

#include "platform/Form.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Label;
}

namespace qemm {

// The e-mail address window: shows the address the service keeps for the member and sends a
// new one; the service answers with a message and the address now on record.
class FrmEmail : public platform::Form {
    Q_OBJECT
public:
    FrmEmail();

    // The member's address as the client last heard it from the service (empty after login).
    static QString& currentAddress();
    // Asks the service for the address when the client does not know it yet; false when the
    // service did not answer.
    static bool fetchCurrentAddress(QWidget* owner);

    QLineEdit* txtEmailNow() const { return m_now; }
    QLineEdit* TxtEmail() const { return m_new; }
    QPushButton* CmdEdit() const { return m_edit; }
    QPushButton* CmdCancel() const { return m_cancel; }

    void CmdEdit_Click();

protected:
    void onLoad() override;

private:
    QLineEdit* m_now = nullptr;
    QLineEdit* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_cancel = nullptr;
    platform::Label* m_lbl[2] = {};
};

} // namespace qemm
