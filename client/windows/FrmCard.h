#pragma once

#include "platform/Form.h"

class QLineEdit;

namespace platform {
class Label;
class PictureBox;
} // namespace platform

namespace qemm {

// The prepaid card window: tops up the member's balance from a card of the older kind; the
// card number and password go to the service with the member's own credentials, one attempt
// per opening, and the balance is read again after a top-up.
class FrmCard : public platform::Form {
    Q_OBJECT
public:
    FrmCard();

    QLineEdit* TxtSer() const { return m_serial; }
    QLineEdit* TxtPW() const { return m_password; }
    platform::PictureBox* PicSubBg() const { return m_picSubBg; }
    platform::PictureBox* PicSubCmd(int index) const { return index == 0 ? m_cmd[0] : m_cmd[1]; }

    // The top-up record as the service reads it (before scrambling).
    static QString topUpRecord(const QString& serial, const QString& userIndex, const QString& name,
                               const QString& cardPassword, const QString& memberPassword, const QString& wallet);

    void CardTopUp();
    void PicSubCmdDraw(int index, int state);
    void PicSubCmd_Click(int index);

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanel();
    void hover(int index);

    platform::PictureBox* m_picBg = nullptr;
    platform::PictureBox* m_picSubBg = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_password = nullptr;
    platform::PictureBox* m_cmd[2] = {};
    platform::Label* m_lblCmd[2] = {};
    qint16 m_hover = 99;
};

} // namespace qemm
