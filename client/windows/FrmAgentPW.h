#pragma once

#include "platform/Form.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Label;
}

namespace qemm {

// The password change window: checks the old password against the one the member logged in
// with, the new one twice and its form, and sends the change to the service; the agent
// edition sends its own record to its own page.
class FrmAgentPW : public platform::Form {
    Q_OBJECT
public:
    FrmAgentPW();

    QLineEdit* txtPWold() const { return m_old; }
    QLineEdit* txtPW(int index) const { return index == 0 ? m_new : m_again; }
    QPushButton* Cmd(int index) const { return index == 0 ? m_cancel : m_apply; }
    int applyCount() const { return m_applyCount; }

    // The change records as the service reads them (before scrambling).
    static QString changeRecord(bool agentEdition, const QString& name, const QString& oldPassword,
                                const QString& newPassword, const QString& wallet, const QString& userIndex);

    void Cmd_Click(int index);

protected:
    void onLoad() override;

private:
    void apply();
    void notice(const QString& text, bool bold);

    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_again = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    platform::Label* m_lbl[3] = {};
    qint16 m_applyCount = 0;
};

} // namespace qemm
