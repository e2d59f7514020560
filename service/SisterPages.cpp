// The sister site: its payment page and its automatic login.
//   /alipaynew/qem.asp            (form myindex=&fee=) the online payment page for the member
//   /alipaynew/qem_paid.asp       (form myindex=&fee=) stands in for the outside payment service:
//                                 credits the whole yuan to the session's member
//   /user/UserLoginAuto/<index>,<signature>,<target>   automatic login: the signature must be
//                                 MD5(index + name + yyyyMMdd + target + salt) of today; a good
//                                 one signs the session in and goes on to /user/page/<target>.asp
//   /user/page/<target>.asp       a page of the sister site for its signed-in member
#include "common/ServiceDefaults.h"
#include "service/ClientContext.h"

#include <QRegularExpression>

namespace service {

namespace {

// The largest payment that paid() accepts, in whole yuan: 10000 is credited, 10001 is refused.
constexpr qint64 kMaxTopUp = 10000;

// "12.50" as whole yuan (12); -1 when it is not an amount.
qint64 wholeYuan(const QString& fee)
{
    // At most seven digits and no sign, so the number fits easily and a negative fee gives -1.
    // Cents are dropped, not rounded: "0.50" gives 0, which counts as an amount here and not as an
    // error.
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,7})(\\.\\d{1,2})?$"));
    const QRegularExpressionMatch m = amount.match(fee.trimmed());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Shows the page and books nothing. The index in the form must be that of the session's member, so
// a form left over from another login gets the message page. A fee of 0 passes and is shown as an
// empty value.
void paymentPage(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const QString index = ClientContext::field(call, QStringLiteral("myindex")).trimmed();
    const qint64 fee = wholeYuan(ClientContext::field(call, QStringLiteral("fee")));
    if (!m || index != QString::number(m->index) || fee < 0) {
        context.answerPage(call, QStringLiteral("sister/message.htm"), QStringLiteral("在线支付"),
                           {{QStringLiteral("message"), QStringLiteral("无法确认付款人的身份，请重新登录后再支付！")}});
        return;
    }
    context.answerPage(call, QStringLiteral("sister/pay.htm"), QStringLiteral("在线支付"),
                       {{QStringLiteral("name"), ClientContext::escape(m->name)},
                        {QStringLiteral("index"), QString::number(m->index)},
                        {QStringLiteral("fee"), fee > 0 ? QString::number(fee) : QString()}});
}

// Repeats the checks of paymentPage on the posted fields, since it can be called without that
// page. It is stricter on the fee: 0 and amounts above kMaxTopUp are refused before any money
// moves.
void paid(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const qint64 fee = wholeYuan(ClientContext::postField(call, QStringLiteral("fee")));
    if (!m || ClientContext::postField(call, QStringLiteral("myindex")).trimmed() != QString::number(m->index) || fee <= 0 ||
        fee > kMaxTopUp) {
        context.answerPage(call, QStringLiteral("sister/message.htm"), QStringLiteral("在线支付"),
                           {{QStringLiteral("message"), QStringLiteral("支付失败，请确认金额后重新支付！")}});
        return;
    }
    // The cents are gone by now, so the ".00" in the message is exact: a fee of 12.50 books 12 and
    // reports 12.00.
    context.store().credit(m->index, fee, QStringLiteral("topup"), QStringLiteral("alipay"), ClientContext::nowText());
    context.answerPage(call, QStringLiteral("sister/message.htm"), QStringLiteral("在线支付"),
                       {{QStringLiteral("message"), QStringLiteral("支付成功！已经将 %1.00 元加入您的帐户。").arg(fee)}});
}

void autoLogin(Call& call, ClientContext& context)
{
    // The digit limits keep the conversions below in range: twelve digits fit a qint64, nine fit
    // an int.
    static const QRegularExpression shape(QStringLiteral("^/user/UserLoginAuto/(\\d{1,12}),([0-9A-Fa-f]{32}),(\\d{1,9})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(call.path());
    // The signature covers the member's name, which the path does not carry, so the member is
    // looked up first. A malformed path and an unknown index end in the same 403 page.
    const std::optional<MemberRecord> member = m.hasMatch() ? context.store().memberByIndex(m.captured(1).toLongLong()) : std::nullopt;
    if (!member) {
        call.setStatus(403);
        context.answerPage(call, QStringLiteral("sister/login_failed.htm"), QStringLiteral("自动登录"));
        return;
    }
    const int target = m.captured(3).toInt();
    // Signed again from the stored member and the parsed numbers, so leading zeros do not count:
    // target 007 is signed as 7. A link signed yesterday no longer matches.
    const QString expected = common::servicedefaults::sisterLoginSignature(
        QString::number(member->index), member->name, ClientContext::now().date(), target,
        common::servicedefaults::sisterSigningSalt());
    if (expected.compare(m.captured(2), Qt::CaseInsensitive) != 0) {
        call.setStatus(403);
        context.answerPage(call, QStringLiteral("sister/login_failed.htm"), QStringLiteral("自动登录"));
        return;
    }
    call.renewSession();
    call.setSessionValue(QStringLiteral("sisterMember"), QString::number(member->index));
    ClientContext::redirect(call, QStringLiteral("/user/page/%1.asp").arg(target));
}

void sisterPage(Call& call, ClientContext& context)
{
    bool ok = false;
    // A missing or non-numeric value makes ok false and skips the lookup. The member is read at
    // each request, so one removed meanwhile gets the failure page.
    const qint64 index = context.sessionValue(call, QStringLiteral("sisterMember")).toLongLong(&ok);
    const std::optional<MemberRecord> m = ok ? context.store().memberByIndex(index) : std::nullopt;
    static const QRegularExpression shape(QStringLiteral("/user/page/(\\d{1,9})\\.asp$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch target = shape.match(call.path());
    if (!m || !target.hasMatch()) {
        context.answerPage(call, QStringLiteral("sister/login_failed.htm"), QStringLiteral("姊妹网站"));
        return;
    }
    context.answerPage(call, QStringLiteral("sister/page.htm"), QStringLiteral("姊妹网站"),
                       {{QStringLiteral("name"), ClientContext::escape(m->name)}, {QStringLiteral("target"), target.captured(1)}});
}

} // namespace

// Each handler holds its own copy of the shared pointer, which keeps the context alive as long as
// the handler.
void registerSisterPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    server.addPage(QStringLiteral("/alipaynew/qem.asp"), [context](Call& call) { paymentPage(call, *context); });
    server.addPage(QStringLiteral("/alipaynew/qem_paid.asp"), [context](Call& call) { paid(call, *context); });
    server.addPrefix(QStringLiteral("/user/UserLoginAuto/"), [context](Call& call) { autoLogin(call, *context); });
    server.addPrefix(QStringLiteral("/user/page/"), [context](Call& call) { sisterPage(call, *context); });
}

} // namespace service
