#pragma once

#include <QString>

class QWidget;

namespace platform {
class Form;
}

// Payment and balance calls: a charged test is paid from the member's balance before it
// starts (the balance read, the member's confirmation, the debit), the other ways to pay are
// offered when the balance is too small, and the balance is checked before a transfer.
namespace qemm {

// Reads the balance page; true when it answered with a number (the answer holds it). The user
// name is not sent: the service knows the member by the session.
bool GetNowMoney(QString& answer, const QString& userName, QWidget* owner);

// Pays the test of a table row from the balance, after the member's confirmation; true when
// the row's test is paid (its PaidAmount above 0). A row other than the selected test is not
// paid.
bool PayForTest(int row, QWidget* owner);

// Shows the ways to pay a price (whole yuan as text) the balance does not cover.
void NeedMoney(const QString& price, QWidget* owner);
// The small help picture in the payment and result notices.
QString chmPicture();

// Has the service debit the account (an empty page means the test payment page); true when
// the answer is "OK." or "@OK.".
bool CutMoney(qint32 testId, qint32 userIndex, const QString& userName, qint32 pt, qint32 mu, const QString& wa, qint32 ag,
              QString& answer, QWidget* owner, const QString& page = {});

// The scrambled-before debit record of CutMoney.
QString debitRecord(qint32 testId, qint32 userIndex, const QString& userName, qint32 pt, qint32 mu, const QString& wa,
                    qint32 ag);

// Checks the balance (at least 10.00 yuan) and opens the transfer window.
void MoveMoney(platform::Form* owner = nullptr);

// An amount as shown: whole yuan with ".00".
QString moneyText(qint64 yuan);

// The partner-payment edition's pay-page parameter: the last 4 digits of the test id, the
// last 10 of the member index and the last 4 of the price, each padded with zeros in front.
QString partnerPayParameter(qint32 testId, const QString& userIndex, qint32 price);

// The addresses the payment offers open (settings): the sister site's payment page, the
// partner portal's top-up page and the partner's pay page (which ends in "?par=").
QString sisterPaymentPage();
QString partnerTopUpPage();
QString partnerPayPage();

} // namespace qemm
