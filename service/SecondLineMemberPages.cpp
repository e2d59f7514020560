// The second line's member pages: its login, the member's information, the account commands
// and the face pictures. Every account command acts on the member of the request's session.
//   /user/login.asp              (POST txtEmail, txtPw, txtVersion) "True", "False8" or "Verify";
//                                "True" signs the session in
//   /user/zub_urlogininfo.asp    (same body) the member's tagged information, the URINFO block
//                                written with braces; signs the session in; "<INFO>0</INFO>" else
//   /test/user/pwreset.asp       (txtpw, txtpwold) "<INFO>True</INFO>" when the old one matches
//   /test/user/findbackpw.asp    (txtEmail) "<testinfo>1</testinfo>" for a known address
//   /test/user/nicknameset.asp   (txtname) "<INFO>True</INFO>" unless another member has it
//   /test/user/maillistset.asp   switches the member's mail-list setting
//   /test/2008/uservalid.asp     (txtid, ignored) ends the session's member's account
//   /test/user/piloreg.asp       (txtname, txtself) "<INFO>False</INFO>" for a name taken
//   /test/card/card_use_done.asp (txtno, txtpw) "<info>0</info>", or the note of the top-up
//                                with braces for angle brackets
//   /img/face/<file>             a member's face picture
// The second line's view of a member (nickname, sex, birth date, face, mind age, ...) lies
// in the storage's member values, seeded from members/secondline.json of the data folder (whose
// accounts are added to the storage when missing); a member it does not name has the values of
// a new account: unverified, no face, no basic information, mind age 0, no nickname, and 31
// days of monthly service left.
#include "service/SecondLineMemberPages.h"

#include "service/ClientContext.h"

#include "common/ReservedNames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <mutex>

namespace service {

namespace {

constexpr const char* kPrefix = "zub.";
// The fields of URINFO in the order the answer writes them.
const char* const kUrInfoFields[] = {"EDU", "MARRY", "JOB", "LEADER", "HAPPY", "COMPETENCY", "JOBNAME", "PREFER", "PREFER_TIME"};

struct Profile {
    const char* key;
    const char* fallback;
};
// The member values of the second line and what a new account has.
const Profile kProfile[] = {
    {"nickname", ""}, {"sex", "0"},          {"year", ""},  {"face", "noface.jpg"}, {"mail", "0"}, {"ma", "0"},
    {"rc", ""},       {"tf", "31"},          {"verify", "0"}, {"maillist", "0"},   {"mo", "0"},
};

QString tag(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

class MemberPages {
public:
    explicit MemberPages(std::shared_ptr<ClientContext> context) : m_context(std::move(context)) {}

    Store& store()
    {
        std::call_once(m_seeded, [this] { seed(); });
        return m_context->store();
    }
    ClientContext& context() { return *m_context; }

    QString value(qint64 member, const char* key)
    {
        if (const std::optional<QString> v = store().memberValue(member, QLatin1String(kPrefix) + QLatin1String(key)))
            return *v;
        for (const Profile& p : kProfile)
            if (qstrcmp(p.key, key) == 0)
                return QString::fromUtf8(p.fallback);
        return {};
    }
    void setValue(qint64 member, const char* key, const QString& v)
    {
        store().setMemberValue(member, QLatin1String(kPrefix) + QLatin1String(key), v);
    }

    // The member of the posted e-mail address and password (compared as posted).
    std::optional<MemberRecord> credentials(Call& call)
    {
        const QString email = ClientContext::postField(call, QStringLiteral("txtEmail")).trimmed();
        const QString password = ClientContext::postField(call, QStringLiteral("txtPw"));
        if (email.isEmpty())
            return std::nullopt;
        const std::optional<MemberRecord> m = store().memberByEmail(email);
        if (!m || !store().checkPassword(m->index, password))
            return std::nullopt;
        return m;
    }

private:
    void seed()
    {
        Store& s = m_context->store();
        QFile f(m_context->data().folder(QStringLiteral("members")) + QStringLiteral("/secondline.json"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonArray all = root.value(QLatin1String("members")).toArray();
        for (const QJsonValue& v : all) {
            const QJsonObject o = v.toObject();
            const QString email = o.value(QLatin1String("email")).toString();
            std::optional<MemberRecord> m = s.memberByEmail(email);
            if (!m) {
                MemberRecord r;
                r.index = o.value(QLatin1String("index")).toInteger();
                r.name = email.section(QLatin1Char('@'), 0, 0).toLower();
                r.email = email;
                r.balance = o.value(QLatin1String("balance")).toInteger();
                r.edition = QStringLiteral("member");
                if (!s.addMember(r, o.value(QLatin1String("password")).toString()))
                    continue;
                m = r;
            }
            const auto seedValue = [&](const QString& key, const QJsonValue& jv) {
                if (jv.isUndefined() || s.memberValue(m->index, key))
                    return; // what a member changed stays
                s.setMemberValue(m->index, key, jv.isDouble() ? QString::number(jv.toInteger()) : jv.toString());
            };
            for (const Profile& p : kProfile)
                seedValue(QLatin1String(kPrefix) + QLatin1String(p.key), o.value(QLatin1String(p.key)));
            const QJsonObject urinfo = o.value(QLatin1String("urinfo")).toObject();
            for (const char* field : kUrInfoFields)
                seedValue(QLatin1String(kPrefix) + QLatin1String(field), urinfo.value(QLatin1String(field)));
        }
        // Cards of this line carry no password: the number alone is the card's secret.
        for (const QJsonValue& v : root.value(QLatin1String("cards")).toArray()) {
            const QJsonObject o = v.toObject();
            s.addCard(o.value(QLatin1String("serial")).toString(), QString(), o.value(QLatin1String("value")).toInteger(),
                      o.value(QLatin1String("used")).toBool());
        }
    }

    std::shared_ptr<ClientContext> m_context;
    std::once_flag m_seeded;
};

void login(Call& call, MemberPages& pages)
{
    const std::optional<MemberRecord> m = pages.credentials(call);
    if (!m) {
        call.answer(QStringLiteral("False8"));
        return;
    }
    // An address that lost its confirmation must be confirmed again first.
    if (pages.value(m->index, "verify") == QLatin1String("lost")) {
        call.answer(QStringLiteral("Verify"));
        return;
    }
    pages.context().signIn(call, *m);
    call.answer(QStringLiteral("True"));
}

void loginInfo(Call& call, MemberPages& pages)
{
    const std::optional<MemberRecord> m = pages.credentials(call);
    if (!m) {
        call.answer(tag(QStringLiteral("INFO"), QStringLiteral("0")));
        return;
    }
    pages.context().signIn(call, *m);
    const qint64 id = m->index;
    const QString verify = pages.value(id, "verify") == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    QString urinfo;
    for (const char* field : kUrInfoFields) {
        const QString name = QLatin1String(field);
        urinfo += QLatin1Char('{') + name + QLatin1Char('}') + pages.value(id, field) + QStringLiteral("{/") + name + QLatin1Char('}');
    }
    call.answer(tag(QStringLiteral("INFO"), QStringLiteral("1")) + tag(QStringLiteral("VERIFY"), verify) +
                tag(QStringLiteral("MAILLIST"), pages.value(id, "maillist")) + tag(QStringLiteral("ID"), QString::number(id)) +
                tag(QStringLiteral("NAME"), pages.value(id, "nickname")) + tag(QStringLiteral("EMAIL"), m->email) +
                tag(QStringLiteral("SEX"), pages.value(id, "sex")) + tag(QStringLiteral("YEAR"), pages.value(id, "year")) +
                tag(QStringLiteral("FACE"), pages.value(id, "face")) + tag(QStringLiteral("SCORE"), QString::number(m->balance)) +
                tag(QStringLiteral("MAIL"), pages.value(id, "mail")) + tag(QStringLiteral("MA"), pages.value(id, "ma")) +
                tag(QStringLiteral("RC"), pages.value(id, "rc")) + tag(QStringLiteral("MO"), pages.value(id, "mo")) +
                tag(QStringLiteral("TF"), pages.value(id, "tf")) + tag(QStringLiteral("URINFO"), urinfo));
}

// Runs an account command for the session's member; "<INFO>False</INFO>" without one.
void forMember(Call& call, MemberPages& pages, const std::function<void(const MemberRecord&)>& command)
{
    pages.store();
    const std::optional<MemberRecord> m = pages.context().member(call);
    if (!m) {
        call.answer(tag(QStringLiteral("INFO"), QStringLiteral("False")));
        return;
    }
    command(*m);
}

QString info(bool ok) { return tag(QStringLiteral("INFO"), ok ? QStringLiteral("True") : QStringLiteral("False")); }

void registerPages(Server& server, const std::shared_ptr<MemberPages>& pages)
{
    server.addPage(QStringLiteral("/user/login.asp"), [pages](Call& call) { login(call, *pages); });
    server.addPage(QStringLiteral("/user/zub_urlogininfo.asp"), [pages](Call& call) { loginInfo(call, *pages); });
    server.addPage(QStringLiteral("/test/user/pwreset.asp"), [pages](Call& call) {
        forMember(call, *pages, [&](const MemberRecord& m) {
            const QString now = ClientContext::postField(call, QStringLiteral("txtpw"));
            const bool ok = now.size() >= 3 && pages->store().checkPassword(m.index, ClientContext::postField(call, QStringLiteral("txtpwold"))) &&
                            pages->store().setPassword(m.index, now);
            if (ok)
                pages->context().endOtherSessions(call, m.index);
            call.answer(info(ok));
        });
    });
    server.addPage(QStringLiteral("/test/user/findbackpw.asp"), [pages](Call& call) {
        const QString email = ClientContext::postField(call, QStringLiteral("txtEmail")).trimmed();
        // The password goes by mail; the page only says whether the address is known.
        const bool known = !email.isEmpty() && pages->store().memberByEmail(email).has_value();
        call.answer(tag(QStringLiteral("testinfo"), known ? QStringLiteral("1") : QStringLiteral("0")));
    });
    server.addPage(QStringLiteral("/test/user/nicknameset.asp"), [pages](Call& call) {
        forMember(call, *pages, [&](const MemberRecord& m) {
            const QString name = ClientContext::postField(call, QStringLiteral("txtname")).trimmed();
            const std::optional<qint64> holder = pages->store().memberWithValue(QStringLiteral("zub.nickname"), name);
            const bool ok = name.size() >= 3 && name.size() <= 20 && (!holder || *holder == m.index) &&
                            !common::reservednames::isReserved(name);
            if (ok)
                pages->setValue(m.index, "nickname", name);
            call.answer(info(ok));
        });
    });
    server.addPage(QStringLiteral("/test/user/maillistset.asp"), [pages](Call& call) {
        forMember(call, *pages, [&](const MemberRecord& m) {
            const bool on = pages->value(m.index, "maillist") == QLatin1String("1");
            pages->setValue(m.index, "maillist", on ? QStringLiteral("0") : QStringLiteral("1"));
            call.answer(info(true));
        });
    });
    server.addPage(QStringLiteral("/test/2008/uservalid.asp"), [pages](Call& call) {
        // The posted id is not trusted: only the session's own member is cancelled.
        forMember(call, *pages, [&](const MemberRecord& m) {
            const bool ok = pages->store().removeMember(m.index);
            if (ok) {
                call.server().endSessionsWhere(QStringLiteral("member"), QString::number(m.index), call.existingSession());
                pages->context().signOut(call);
            }
            call.answer(info(ok));
        });
    });
    server.addPage(QStringLiteral("/test/user/piloreg.asp"), [pages](Call& call) {
        forMember(call, *pages, [&](const MemberRecord& m) {
            const QString name = ClientContext::postField(call, QStringLiteral("txtname")).trimmed();
            const std::optional<qint64> holder = pages->store().memberWithValue(QStringLiteral("zub.piloname"), name);
            if (name.size() < 3 || name.size() > 15 || (holder && *holder != m.index)) {
                call.answer(info(false));
                return;
            }
            pages->setValue(m.index, "piloname", name);
            pages->setValue(m.index, "piloself", ClientContext::postField(call, QStringLiteral("txtself")));
            call.answer(tag(QStringLiteral("INFO"), QString::number(m.index)));
        });
    });
    server.addPage(QStringLiteral("/test/card/card_use_done.asp"), [pages](Call& call) {
        forMember(call, *pages, [&](const MemberRecord& m) {
            const QString number = ClientContext::postField(call, QStringLiteral("txtno")).trimmed();
            qint64 value = 0;
            const Store::CardUse used = pages->store().useCard(m.index, number, ClientContext::postField(call, QStringLiteral("txtpw")),
                                                               ClientContext::nowText(), &value);
            if (used != Store::CardUse::ToppedUp) {
                call.answer(tag(QStringLiteral("info"), QStringLiteral("0")));
                return;
            }
            const std::optional<MemberRecord> now = pages->store().memberByIndex(m.index);
            call.answer(tag(QStringLiteral("info"), QStringLiteral("{div id='card_done'}积分卡使用成功，已为您增加%1个积分，现有积分%2个。{/div}")
                                                        .arg(value)
                                                        .arg(now ? now->balance : value)));
        });
    });
    server.addPrefix(QStringLiteral("/img/face/"), [](Call& call) {
        static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
        if (!fileName.match(call.path().mid(int(qstrlen("/img/face/")))).hasMatch()) {
            call.notFound();
            return;
        }
        // One small grey picture stands for every face.
        static const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAMDAwAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==");
        call.answerBytes(gif, QStringLiteral("image/gif"));
    });
}

} // namespace

void registerSecondLineMemberPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    registerPages(server, std::make_shared<MemberPages>(context));
}

} // namespace service
