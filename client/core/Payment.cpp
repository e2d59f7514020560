/*
 * Takes a test's fee from the member's account through two service pages, one that answers with
 * the balance as a number and one that debits. PayForTest drives the sequence: refresh the
 * balance, compare it with the price, ask, debit through CutMoney, then bring the shared test
 * table and member().Balance into line. When the balance is too small, NeedMoney takes over and
 * opens a page or window chosen by the edition flags. MoveMoney reads the same balance page as a
 * gate before a transfer. PayForTest, NeedMoney, CutMoney and MoveMoney hand a common::Error to
 * ErrReport instead of passing it on.
 */
#include "client/core/Payment.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/TestTable.h"
#include "client/core/ClientTips.h"
#include "client/core/SeamCalls.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "platform/Form.h"
#include "platform/Settings.h"

namespace qemm {

namespace {

const QString kPayPage = QStringLiteral("/qem/pri/qem_payit.asp");
const QString kBalancePage = QStringLiteral("/qem/pri/qem_nowmoney.asp");

qint32 wholeNumber(const QString& text) { return common::num::cLng(common::num::toDouble(text)); }

// The last `digits` digits of a number, padded with zeros in front.
QString lastDigits(qint64 number, int digits)
{
    // The sign is dropped first, then a short number is padded and a long one loses its leading
    // digits: with 4 digits, -42 gives "0042" and 123456 gives "3456".
    const QString text = QString::number(number < 0 ? -number : number).rightJustified(digits, QLatin1Char('0'));
    return text.right(digits);
}

} // namespace

QString chmPicture() { return QStringLiteral("<img src=") + state().AssistantSite + QStringLiteral("/i/ext/chm.gif height=16 width=16>"); }

QString moneyText(qint64 yuan) { return QString::number(yuan) + QStringLiteral(".00"); }

QString sisterPaymentPage()
{
    // The setting replaces only the site, the path is fixed. The settings of the two partner pages
    // below replace the whole address instead.
    return platform::setting(QStringLiteral("Client/SisterSite"), state().MainSite).toString() + QStringLiteral("/alipaynew/qem.asp");
}

QString partnerTopUpPage()
{
    return platform::setting(QStringLiteral("Partner/TopUpPage"), state().MainSite + QStringLiteral("/telvora/topup.asp")).toString();
}

QString partnerPayPage()
{
    // NeedMoney appends partnerPayParameter() directly, so an address from the setting must also
    // end where the parameter's value begins.
    return platform::setting(QStringLiteral("Partner/PayPage"), state().MainSite + QStringLiteral("/Check/Test_Pay.aspx?par="))
        .toString();
}

QString partnerPayParameter(qint32 testId, const QString& userIndex, qint32 price)
{
    // The fixed widths make 18 digits that can be split by position: test 123, member "45678" and
    // price 50 give "0123", "0000045678" and "0050". Longer numbers lose their front, so tests
    // 12345 and 2345 both give "2345".
    return lastDigits(testId, 4) + lastDigits(qint64(common::num::val(userIndex)), 10) + lastDigits(price, 4);
}

bool GetNowMoney(QString& answer, const QString&, QWidget* owner)
{
    // Emptied first, so text left from an earlier call cannot pass for a balance.
    answer.clear();
    const bool answered = InetFunc(state().MainSite + kBalancePage, answer, owner, true, false, false, false, false,
                                   QStringLiteral("GET"), 25);
    // An answered request is not enough, since the page can answer with a message instead of a
    // number. Callers may convert the answer only when this is true.
    return answered && common::num::isNumeric(answer);
}

bool PayForTest(int row, QWidget* owner)
{
    QString answer;
    try {
        // Rows count from 1. Zero or less means no row and returns quietly, while a row past the
        // end is raised as an error that the catch below reports.
        if (row <= 0)
            return false;
        if (row > testRowCount())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // The last known balance stays when the page does not answer.
        if (GetNowMoney(answer, member().UserName, owner))
            member().Balance = wholeNumber(answer);
        // Read after the refresh, so the question shows the same figures that were compared: a
        // balance of 50 and a price of 30 show 20 remaining. A balance equal to the price is
        // enough.
        const qint32 price = testTable()[row].Price;
        const qint32 balance = member().Balance;
        if (balance < price) {
            NeedMoney(QString::number(price), owner);
            return false;
        }
        // Only the selected row goes on to the debit. This check follows the balance check, so a
        // row that is not selected can still bring up NeedMoney.
        if (row != selection().SelectedTest)
            return false;
        const QString question =
            QStringLiteral("<div align=center><br><table style=font-size:9pt;letter-spacing:1pt>"
                           "<tr><td align=right nowrap>现有费用：</td><td nowrap align=right>") +
            QString::number(balance) +
            QStringLiteral(".00 元</td></tr><tr><td align=right nowrap>本测评使用费：</td><td nowrap align=right><font color=#CC0000>") +
            QString::number(price) +
            QStringLiteral(".00</font> 元</td></tr><tr><td align=right colspan=2>------------------------------<td></tr>"
                           "<tr><td align=right nowrap>剩余金额：</td><td nowrap align=right>") +
            QString::number(balance - price) +
            QStringLiteral(".00 元</td></tr></table><br><p style=font-size:10.5pt;letter-spacing:1pt;color:#006600>") + chmPicture() +
            QStringLiteral(" 确定立即支付心理测评费吗？</p></div>");
        if (FrmTipShow(question, true, false, 45, {}, {}, {}, true, true).Confirmed) {
            MousePointerSet(false, owner);
            QString cut;
            // A copy of the row, so the debit's arguments do not depend on the table while the
            // request runs.
            const TestRec rec = testTable()[row];
            const bool accepted = CutMoney(rec.TestId, wholeNumber(member().UserIndex), member().UserName, 0, 0,
                                           member().WalletCode, 0, cut, owner);
            MousePointerSet(true, owner);
            if (accepted) {
                FrmTipShow(QStringLiteral("<p align=center style=font-size:10.5pt;line-height:28pt;color:#006600><img src=") +
                               state().MainSite +
                               QStringLiteral("/i/current.gif height=31 width=32> 在线支付成功！<br><font style=font-size:10.5pt;color:#000000>"
                                              "您已经顺利为此测验支付了测评使用费 ...</font></p><p align=center style=font-size:9pt>[ <a href=") +
                               state().MainSite + QStringLiteral("/close.asp><font color=#808080>关闭本窗口</font></a> ]</p>"),
                           true, false, 15, {}, {}, {}, true, false);
                const int selected = selection().SelectedTest;
                if (selected > 0 && selected <= testRowCount())
                    testTable()[selected].PaidAmount = testTable()[selected].Price;
                // The service has already accepted the debit here. A failing refresh is swallowed,
                // because an exception would skip the balance update below and make the call
                // return false for a paid test.
                try {
                    SelectedItemRefresh();
                } catch (...) {
                }
                // Lowers the client's copy without another request: 50 less 30 leaves 20, until
                // the balance page is next read.
                member().Balance -= price;
            } else {
                FrmTipShow(cut, true, false, 15, {}, {}, {}, true, false);
            }
        }
        // The result comes from the table, not from the member's answer: a row whose PaidAmount
        // was already above 0 gives true even when the question was declined. The row is checked
        // against the count again because the dialogs and requests ran in between.
        return row <= testRowCount() && testTable()[row].PaidAmount > 0;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("PayForTest"), e.number, e.description, answer);
    }
    return false;
}

// The edition flags are tested in order, so the first one wins if both are set. The first edition
// asks and then opens the top-up page, the second opens the pay page at once without showing the
// notice text, and with neither flag the payment window is offered.
void NeedMoney(const QString& price, QWidget* owner)
{
    try {
        const qint32 balance = member().Balance;
        const QString text =
            QStringLiteral("<br><p style=font-size:10.5pt;letter-spacing:1pt><img src=") + state().MainSite +
            QStringLiteral("/i/dota.gif height=7 width=6> <b><font color=#CC0000>本服务需要花费 ") + price +
            QStringLiteral(".00 元</font></b><br><font style=font-size:9pt>") +
            (balance > 0 ? QStringLiteral("您当前帐上余额仅为 <b>") + QString::number(balance) +
                               QStringLiteral(".00</b> 元，不足以使用本服务 ...")
                         : QStringLiteral("您的用户帐上没有任何费用，无法使用本服务 ...")) +
            QStringLiteral("</font></p>");
        // Null when the owner is null or is not a Form; the window calls below then receive a null
        // form.
        auto* form = qobject_cast<platform::Form*>(owner);
        if (state().TelvoraEdition) {
            if (askQuestion(text + QStringLiteral("<p style=font-size:10.5pt;letter-spacing:1pt>") + chmPicture() +
                                QStringLiteral(" 需要在线支付QEM专业心理测验相关的服务费用吗？</p>"),
                            45))
                ShowBrowserWindow(partnerTopUpPage(), {}, form);
            return;
        }
        if (state().QuilletEdition) {
            ShowBrowserWindow(partnerPayPage() + partnerPayParameter(selection().SelectedTestId, member().UserIndex,
                                                                     wholeNumber(price)),
                              {}, form);
            return;
        }
        const QString offer =
            text + QStringLiteral("<div style='color:#006600;font-weight:bold;font-size:15px;'>") + chmPicture() +
            QStringLiteral(" 通过支付宝或银行卡，立即在线支付本次测评费？</div>"
                           "<div style='font-size:12px;color:#000;padding:30px;letter-spacing:1px;line-height:22px;'>"
                           "本服务由阿里巴巴集团下属的“支付宝”提供，无手续费，极速支付，立即使用专业心理测验，深刻了解自己！</div>");
        // The window gets the shortfall, not the price: a price of 30 with 12 on the account asks
        // for 18.
        if (askQuestion(offer, 45))
            ShowPaymentWindow(wholeNumber(price) - balance, form);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("NeedMoney"), e.number, e.description);
    }
}

QString debitRecord(qint32 testId, qint32 userIndex, const QString& userName, qint32 pt, qint32 mu, const QString& wa, qint32 ag)
{
    // The two free texts are joined with + and not passed through arg(), because a name containing
    // "%1" would be taken for a placeholder by the next arg(). Test 7 of member 42 starts the
    // record with "<TI>7</TI><UI>42</UI><UN>".
    return QStringLiteral("<TI>%1</TI><UI>%2</UI><UN>").arg(testId).arg(userIndex) + userName +
           QStringLiteral("</UN><PT>%1</PT><MU>%2</MU><WA>").arg(pt).arg(mu) + wa + QStringLiteral("</WA><AG>%1</AG>").arg(ag);
}

bool CutMoney(qint32 testId, qint32 userIndex, const QString& userName, qint32 pt, qint32 mu, const QString& wa, qint32 ag,
              QString& answer, QWidget* owner, const QString& page)
{
    try {
        const QString code = common::CyptSimple(debitRecord(testId, userIndex, userName, pt, mu, wa, ag));
        const QString url = state().MainSite + (page.isEmpty() ? kPayPage : page) + QStringLiteral("?code=") + code;
        if (!InetFunc(url, answer, owner, true, false, false, false, false, QStringLiteral("POST"), 25))
            return false;
        // The match is exact, so "OK" without its full stop counts as a refusal. Whatever came
        // back stays in answer, which PayForTest shows to the member.
        return answer == QLatin1String("OK.") || answer == QLatin1String("@OK.");
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CutMoney"), e.number, e.description,
                  QStringLiteral("%1/%2/").arg(testId).arg(userIndex) + userName + QLatin1Char('/') + wa +
                      QStringLiteral("/%1").arg(ag));
    }
    return false;
}

void MoveMoney(platform::Form* owner)
{
    QString answer;
    try {
        if (!InetFunc(state().MainSite + kBalancePage, answer, owner, true, false, false, false, false, QStringLiteral("GET"), 25))
            answer = QStringLiteral("无法完成本次转账！转账失败！");
        // The failure text set above is not a number, so a failed request and a page that answers
        // with a message leave by the same notice.
        if (!common::num::isNumeric(answer)) {
            showNotice(answer);
            return;
        }
        const qint32 balance = wholeNumber(answer);
        // A balance of 10 passes and 9 does not. Below the limit member().Balance keeps its
        // earlier value.
        if (balance < 10) {
            showNotice(QStringLiteral("当前帐户需有 10.00 元以上底金才能使用转账功能！\r\n您的帐户余额为 ") + answer +
                       QStringLiteral(".00 元，无法转账给他人！"));
            return;
        }
        // Stored before the transfer opens, so code there that reads member().Balance finds the
        // fresh amount.
        member().Balance = balance;
        openTransfer(owner);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("MoveMoney"), e.number, e.description, answer);
    }
}

} // namespace qemm
