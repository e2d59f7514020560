#pragma once

#include "platform/Form.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Label;
}

namespace qemm {

// The balance transfer window: moves whole yuan of the member's balance to another member,
// leaving at least 10.00 yuan; a recipient written with a leading "#" is for the staff
// accounts alone.
class FrmMoveMoney : public platform::Form {
    Q_OBJECT
public:
    FrmMoveMoney();

    QLineEdit* TxtPW() const { return m_password; }
    QLineEdit* txtMyMoney() const { return m_balance; }
    QLineEdit* TxtUrName() const { return m_recipient; }
    QLineEdit* txtmovemoney() const { return m_amount; }
    QPushButton* ImgDone() const { return m_done; }
    QPushButton* CmdCancel() const { return m_cancel; }

    // The transfer record as the service reads it (before scrambling).
    static QString transferRecord(const QString& recipient, const QString& userIndex, const QString& name,
                                  const QString& password, const QString& amount, const QString& wallet);

    void ImgDone_Click();

protected:
    void onLoad() override;

private:
    QLineEdit* m_password = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_recipient = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_cancel = nullptr;
    platform::Label* m_lbl[4] = {};
};

} // namespace qemm
