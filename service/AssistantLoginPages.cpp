// The assistant's member pages: its login by e-mail (or, hosted, by the main client's session),
// and its setup program (the chat web base is a chat page).
//   /group/private/xw/xw_login2011.asp?id=&sub=   "OK." and thirty "#"-separated fields, else "NO."
//   /in/pilo_setup.exe                             the signed setup program of the served folder
//   /group/private/xw/ts2011.asp                   the main window's tabs and sub-commands (element "ts")
//   /group/private/xw/xw_exit.asp                  the logout (?id=), or the farewell page (?ver=&id=&m=)
//   /2008/pubxw/exit.asp                           the chat web base's logout
//   /2012/xw/...                                   the pages the sub-commands show
#include "service/ChatServer.h"
#include "service/ClientContext.h"

#include "common/Scrambler.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QFile>

#include <algorithm>

namespace service {

namespace {

constexpr int kLockTries = 5;
constexpr qint64 kLockSeconds = 600;

// What the assistant shows of a member beyond the main client's record
// (members/assistant.json, by e-mail address).
QJsonObject assistantProfile(const ClientContext& context, const QString& email)
{
    QFile f(context.data().folder(QStringLiteral("members")) + QStringLiteral("/assistant.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray all = QJsonDocument::fromJson(f.readAll()).array();
    for (const QJsonValue& v : all)
        if (v.toObject().value(QLatin1String("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
            return v.toObject();
    return {};
}

QString loginFields(const MemberRecord& m, const QJsonObject& p, int cardMonths)
{
    const auto text = [&](const char* key, const QString& fallback = {}) {
        const QJsonValue v = p.value(QLatin1String(key));
        return v.isDouble() ? QString::number(v.toInteger()) : v.isString() ? v.toString() : fallback;
    };
    QStringList f;
    // The months of used card orders come on top of the profile's.
    f << QString::number(text("vipMonths", QStringLiteral("0")).toInt() + cardMonths) << m.email;
    for (int i = 3; i <= 9; ++i)
        f << QStringLiteral("p%1").arg(i);
    f << text("logins", QStringLiteral("0"));
    f << QStringLiteral("p11") << QStringLiteral("p12") << QStringLiteral("p13");
    f << text("onlineMinutes", QStringLiteral("0")) << QString::number(m.index) << text("memberClass", QStringLiteral("0"));
    f << QStringLiteral("p17") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");
    f << QStringLiteral("0") << QStringLiteral("0");
    f << text("sex", QStringLiteral("女性")) << text("birthday", QStringLiteral("1990-01-01"));
    f << QStringLiteral("False") << QStringLiteral("p27") << QStringLiteral("0") << QStringLiteral("p29");
    f << text("chatName", m.name);
    return f.join(QLatin1Char('#'));
}

QString chatNameOf(const MemberRecord& m, const QJsonObject& profile)
{
    return profile.value(QLatin1String("chatName")).toString(m.name);
}

void assistantLogin(Call& call, ClientContext& context)
{
    QString id = call.query(QStringLiteral("id")).trimmed();
    id.replace(QLatin1Char('$'), QLatin1Char('+'));
    const QString identity = common::DBasse64(id);
    Store& store = context.store();
    const qint64 nowSecs = ClientContext::now().toSecsSinceEpoch();
    std::optional<MemberRecord> member;
    const qsizetype hash = identity.indexOf(QLatin1Char('#'));
    const qsizetype dollar = identity.indexOf(QLatin1Char('$'));
    if (hash > 0) {
        const QString email = identity.left(hash).trimmed().toLower();
        if (store.loginFailures(email, nowSecs - kLockSeconds) >= kLockTries) {
            call.answer(QStringLiteral("NO."));
            return;
        }
        member = store.memberByEmail(email);
        if (!member || !store.checkPassword(member->index, identity.mid(hash + 1))) {
            store.recordLoginFailure(email, nowSecs);
            call.answer(QStringLiteral("NO."));
            return;
        }
        context.signIn(call, *member);
    } else if (dollar > 0) {
        // A hosted login carries no secret: it counts only inside that member's own session of
        // the main client, whose cookie the assistant shares.
        member = context.member(call);
        const QString who = identity.left(dollar).toLower();
        if (!member || (member->name != who && member->email.toLower() != who) || member->assistantNumber.isEmpty() ||
            identity.mid(dollar + 1) != member->assistantNumber + QString::number(member->index)) {
            call.answer(QStringLiteral("NO."));
            return;
        }
    } else {
        call.answer(QStringLiteral("NO."));
        return;
    }
    const QJsonObject profile = assistantProfile(context, member->email);
    // The chat takes only members whose assistant login is open: this one may announce himself
    // under his chat name, from the address of this login, until he logs out or leaves the chat
    // for longer than his assistant takes to come back.
    const QString chatName = chatNameOf(*member, profile);
    const QDate birthday = QDate::fromString(profile.value(QLatin1String("birthday")).toString(), Qt::ISODate);
    const int age = birthday.isValid() ? ClientContext::now().date().year() - birthday.year() : 0;
    const int level = std::clamp(int(profile.value(QLatin1String("memberClass")).toInteger()), 0, 2);
    call.server().chat().openLogin({chatName, age, profile.value(QLatin1String("sex")).toString() == QStringLiteral("男性") ? 1 : 0, level},
                                   QHostAddress(call.peerAddress()));
    call.answer(QStringLiteral("OK.") + loginFields(*member, profile, store.cardMonths(member->index)));
}

// The tabs of the navigation table: classes 0 to 3, every kind of sub-command, one tab of 52.
QString tsPage()
{
    const auto sub = [](const QString& title, const QString& type, const QString& url) {
        return QStringLiteral("<sub title=\"%1\" type=\"%2\" url=\"%3\"></sub>").arg(title, type, url.toHtmlEscaped());
    };
    QString html = QStringLiteral("<html><head><meta charset=\"GBK\"></head><body><div id=\"ts\">");
    html += QStringLiteral("<tab class=\"0\" title=\"我的社区\" type=\"home\">") + sub(QStringLiteral("在线聊天"), QStringLiteral("xw"), QStringLiteral("/2012/xw/chat.asp")) +
            sub(QStringLiteral("我的主页"), QStringLiteral("web"), QStringLiteral("/2012/xw/home.asp?id=me")) +
            sub(QStringLiteral("我的档案"), QStringLiteral("web"), QStringLiteral("/2012/xw/file.asp?index=me")) +
            sub(QStringLiteral("同一页面"), QStringLiteral("web"), QStringLiteral("/2012/xw/home.asp?id=me")) +
            sub(QStringLiteral("旧站公告"), QStringLiteral("web"), QStringLiteral("http://10.0.0.18/2012/xw/notice.asp")) +
            QStringLiteral("</tab>");
    html += QStringLiteral("<tab class=\"1\" title=\"会员专区\" type=\"vip\">") +
            sub(QStringLiteral("会员讲座"), QStringLiteral("web"), QStringLiteral("/2012/xw/vip.asp")) + QStringLiteral("</tab>");
    html += QStringLiteral("<tab class=\"0\" title=\"工具\" type=\"tools\">");
    const char* kinds[][2] = {{"网页浏览", "exe_wb"}, {"生物节律", "exe_body"}, {"阅览室", "exe_book"},
                              {"音乐盒", "exe_music"}, {"在线分析", "exe_manlist"}, {"专业测评", "exe_zub"}};
    for (const auto& k : kinds)
        html += sub(QString::fromUtf8(k[0]), QLatin1String(k[1]), QStringLiteral("/2012/xw/none.asp"));
    // A kind no window stands for: a web page.
    html += sub(QStringLiteral("工具说明"), QStringLiteral("exe_help"), QStringLiteral("/2012/xw/home.asp?id=me"));
    html += QStringLiteral("</tab>");
    html += QStringLiteral("<tab class=\"0\" title=\"心理文章\" type=\"read\">");
    for (int i = 1; i <= 52; ++i)
        html += sub(QStringLiteral("文章%1").arg(i), QStringLiteral("web"), QStringLiteral("/2012/xw/article.asp?n=%1").arg(i));
    html += QStringLiteral("</tab>");
    html += QStringLiteral("<tab class=\"2\" title=\"开发\" type=\"dev\">") +
            sub(QStringLiteral("错误记录"), QStringLiteral("web"), QStringLiteral("/2012/xw/errors.asp")) + QStringLiteral("</tab>");
    html += QStringLiteral("<tab class=\"3\" title=\"停用\" type=\"off\">") +
            sub(QStringLiteral("旧功能"), QStringLiteral("web"), QStringLiteral("/2012/xw/old.asp")) + QStringLiteral("</tab>");
    return html + QStringLiteral("</div></body></html>");
}

} // namespace

void registerAssistantLoginPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    server.addPage(QStringLiteral("/group/private/xw/xw_login2011.asp"),
                   [context](Call& call) { assistantLogin(call, *context); });
    server.addPage(QStringLiteral("/in/pilo_setup.exe"), [](Call& call) {
        call.answerFile(call.server().options().servedDir + QStringLiteral("/pilo_setup.exe"),
                        QStringLiteral("application/octet-stream"));
    });
    server.addPage(QStringLiteral("/group/private/xw/ts2011.asp"), [](Call& call) { call.answer(tsPage()); });
    server.addPage(QStringLiteral("/group/private/xw/xw_exit.asp"), [context](Call& call) {
        if (call.hasQuery(QStringLiteral("ver"))) {
            call.answer(QStringLiteral("<html><body><h3>再见，%1！</h3><p>本次在线 %2 分钟。</p></body></html>")
                            .arg(call.query(QStringLiteral("id")).toHtmlEscaped(), call.query(QStringLiteral("m")).toHtmlEscaped()));
            return;
        }
        // The logout closes the chat login of the member of this session, and of nobody else.
        const std::optional<MemberRecord> member = context->member(call);
        const QString name = call.query(QStringLiteral("id"));
        if (member && name == chatNameOf(*member, assistantProfile(*context, member->email)))
            call.server().chat().closeLogin(name);
        call.answer(QStringLiteral("OK."));
    });
    server.addPage(QStringLiteral("/2008/pubxw/exit.asp"), [](Call& call) { call.answer(QStringLiteral("OK.")); });
    server.addPrefix(QStringLiteral("/2012/xw/"), [](Call& call) {
        call.answer(QStringLiteral("<html><body style=\"font-family:sans-serif\"><h3>%1</h3><p>%2</p></body></html>")
                        .arg(call.path().toHtmlEscaped(), call.queryText().toHtmlEscaped()));
    });
}

} // namespace service
