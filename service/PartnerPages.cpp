// The partner portal and the partner edition's pages (edition host and portal login host):
//   /telvora/needtoreg.asp?id=<entry>&ACI=<n>          first page: log in at the portal or register
//   /zx/TelvoraInterface/TelvoraForSP/login.aspx       portal login form; a good login of a partner
//                                                      member goes on to the entry page
//   /reg/success.asp                                   registration done
//   /qem/pri/index.asp                                 entry page (the client then asks for the credentials)
//   /qem/pri/qem_getmylogin.asp                        CyptSimple(name + "#" + password) of the portal
//                                                      login of this session; empty without one
//   /telvora/exittelvora.asp                           program end in the partner edition
//   /telvora/topup.asp                                 the portal's top-up page
//   /Check/Test_Pay.aspx?par=<test4><index10><price4>  the partner's pay page
//   /PayNet/Cardpay.aspx                               the card payment page
#include "common/Scrambler.h"
#include "service/ClientContext.h"

#include <QRegularExpression>

namespace service {

namespace {

constexpr int kPortalLockTries = 5;
constexpr qint64 kPortalLockSeconds = 15 * 60;

void needToRegister(Call& call, ClientContext& context)
{
    const QString portal = call.query(QStringLiteral("ACI"));
    context.answerPage(call, QStringLiteral("partner/needtoreg.htm"), QStringLiteral("特别版本"),
                       {{QStringLiteral("aci"), ClientContext::escape(portal)},
                        {QStringLiteral("aciValue"), QString::fromLatin1(portal.toUtf8().toPercentEncoding())}});
}

void portalLogin(Call& call, ClientContext& context)
{
    // The client opens every page as a form submission: one without any field asks for the
    // form, like a plain request.
    const bool emptyForm = ClientContext::field(call, QStringLiteral("name")).isEmpty() &&
                           ClientContext::field(call, QStringLiteral("password")).isEmpty();
    if (call.method() != QLatin1String("POST") || emptyForm) {
        context.answerPage(call, QStringLiteral("partner/login.htm"), QStringLiteral("会员登录"),
                           {{QStringLiteral("message"), QString()}});
        return;
    }
    const QString name = ClientContext::field(call, QStringLiteral("name")).trimmed().toLower();
    const QString password = ClientContext::field(call, QStringLiteral("password"));
    Store& store = context.store();
    const qint64 nowSecs = ClientContext::now().toSecsSinceEpoch();
    const std::optional<MemberRecord> m = name.isEmpty() ? std::nullopt : store.memberByName(name);
    const bool locked = !name.isEmpty() && store.loginFailures(name, nowSecs - kPortalLockSeconds) >= kPortalLockTries;
    if (locked || !m || m->edition != QLatin1String("partner") || !store.checkPassword(m->index, password)) {
        if (!locked && !name.isEmpty())
            store.recordLoginFailure(name, nowSecs);
        context.answerPage(call, QStringLiteral("partner/login.htm"), QStringLiteral("会员登录"),
                           {{QStringLiteral("message"), locked ? QStringLiteral("登录失败次数过多，请稍后再试！")
                                                               : QStringLiteral("用户名或密码错误！")}});
        return;
    }
    store.clearLoginFailures(name);
    // The portal hands the credentials to the client of this session once it asks for them;
    // they stay in the session's memory only. A login gives the session a new id.
    call.renewSession();
    call.setSessionValue(QStringLiteral("portalName"), m->name);
    call.setSessionValue(QStringLiteral("portalPassword"), password);
    ClientContext::redirect(call, QStringLiteral("/qem/pri/index.asp"));
}

void myLogin(Call& call, ClientContext& context)
{
    const QString name = context.sessionValue(call, QStringLiteral("portalName"));
    const QString password = context.sessionValue(call, QStringLiteral("portalPassword"));
    call.answer(name.isEmpty() ? QString() : common::CyptSimple(name + QLatin1Char('#') + password));
}

void exitPartner(Call& call, ClientContext& context)
{
    if (!call.existingSession().isEmpty()) {
        call.setSessionValue(QStringLiteral("portalName"), QString());
        call.setSessionValue(QStringLiteral("portalPassword"), QString());
    }
    context.signOut(call);
    call.answer(QString());
}

void partnerPay(Call& call, ClientContext& context)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})(\\d{10})(\\d{4})$"));
    const QRegularExpressionMatch m = shape.match(call.query(QStringLiteral("par")));
    if (!m.hasMatch()) {
        context.answerPage(call, QStringLiteral("partner/message.htm"), QStringLiteral("在线支付"),
                           {{QStringLiteral("message"), QStringLiteral("支付参数有误！")}});
        return;
    }
    context.answerPage(call, QStringLiteral("partner/pay.htm"), QStringLiteral("在线支付"),
                       {{QStringLiteral("test"), QString::number(m.captured(1).toInt())},
                        {QStringLiteral("index"), QString::number(m.captured(2).toLongLong())},
                        {QStringLiteral("price"), QString::number(m.captured(3).toInt())}});
}

} // namespace

void registerPartnerPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    const auto page = [&](const char* path, std::function<void(Call&, ClientContext&)> handler) {
        server.addPage(QLatin1String(path), [context, handler](Call& call) { handler(call, *context); });
    };
    const auto simple = [&](const char* path, const char* templateName, const QString& title) {
        page(path, [templateName, title](Call& c, ClientContext& x) { x.answerPage(c, QLatin1String(templateName), title); });
    };
    page("/telvora/needtoreg.asp", needToRegister);
    page("/zx/TelvoraInterface/TelvoraForSP/login.aspx", portalLogin);
    simple("/reg/success.asp", "partner/success.htm", QStringLiteral("注册成功"));
    simple("/qem/pri/index.asp", "partner/entry.htm", QStringLiteral("KorvaneOrlith 专业心理测评"));
    page("/qem/pri/qem_getmylogin.asp", myLogin);
    page("/telvora/exittelvora.asp", exitPartner);
    simple("/telvora/topup.asp", "partner/topup.htm", QStringLiteral("帐户充值"));
    page("/Check/Test_Pay.aspx", partnerPay);
    simple("/PayNet/Cardpay.aspx", "partner/cardpay.htm", QStringLiteral("银行卡支付"));
}

} // namespace service
