/*
 * Handles a member's login and the HTML shown around it. A login posts the same body to two
 * service pages; the tagged answer is read first into a scratch record and, once accepted, into
 * the shared currentUser(). The panel functions only build markup from the values passed to them,
 * while the life and day figures are computed from the birth date. Remembered logins live in two
 * separate stores, each with its own name and age limit.
 */
#include "secondline/core/MemberLogin.h"

#include "common/Numeric.h"
#include "common/RememberedLogin.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "secondline/core/Biorhythm.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"

#include <cmath>

namespace zub {

namespace {

// Only the opening tag: whoever appends it must also close the span after the number.
constexpr const char* kRed = "<span style='font-family:Arial;color:#AA0000;font-size:14px;margin:0px 10px 0px 10px;'>";

// A field filled from a numeric tag: a value that is not a number leaves it as it was.
template <class Int>
void setNumber(Int& field, const QString& text)
{
    if (common::num::isNumeric(text))
        field = Int(common::num::cLng(common::num::val(text)));
}

// Tries the formats in turn, so "1990-3-7" and "1990/3/7 8:05:00" both give 7 March 1990. If none
// fits, the first ten characters are read as a plain date, which covers text such as
// "2020-01-05T08:00:00Z". Unreadable text gives an invalid date, which lifeFigures and
// GetMyDayInfo test for.
QDate dateOfText(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d h:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// The picture floats left, so the text that the two callers append sits beside it.
QString faceImage(const CurrentUserRecord& user, const QString& serviceUrl)
{
    return QStringLiteral("<a href='face.asp'><img src='") + serviceUrl + QStringLiteral("/img/face/") + escaped(user.FACE) +
           QStringLiteral("' width='48' height='48' style='float:left;border:3px solid #FFF;margin:0px 10px 0px 10px;' /></a>");
}

// Rows after the first get padding above them, which separates a label from the input box before
// it.
QString labelRow(const QString& label, bool first)
{
    return (first ? QStringLiteral("<tr><td nowrap>") : QStringLiteral("<tr><td nowrap style='padding-top:15px;'>")) + label +
           QStringLiteral("</td></tr>");
}

QString buttonRow(const QString& id, const QString& caption)
{
    return QStringLiteral("<tr><td align=right height=60><input type='button' class='send' id='") + id + QStringLiteral("' value='") +
           caption + QStringLiteral("' /></td></tr>");
}

// Supplies the table itself, so rows must be complete table rows. An empty title leaves the title
// block out; a given one is written but starts hidden.
QString panel(const QString& id, const QString& title, const QString& rows)
{
    return QStringLiteral("<div id='") + id + QStringLiteral("'>") +
           (title.isEmpty() ? QString() : QStringLiteral("<div class='title' style='display:none;'>") + title + QStringLiteral("</div>")) +
           QStringLiteral("<div class='frmpanel'><table>") + rows + QStringLiteral("</table></div></div>");
}

QString passwordBox(const QString& id) { return QStringLiteral("<tr><td><input type='password' id='") + id + QStringLiteral("' /></td></tr>"); }

} // namespace

// --- Requests ---

QString loginBody(const QString& email, const QString& password)
{
    // Both requests share this body. Encoding keeps an "&" or "=" inside the address or password
    // from splitting the form fields.
    return QStringLiteral("txtEmail=") + URLEnCode(email) + QStringLiteral("&txtPw=") + URLEnCode(password) + QStringLiteral("&txtVersion=") +
           shortVersion();
}

// The last argument follows the owner, so a call without a window, as in signInMember, passes
// false.
bool sendLogin(const QString& email, const QString& password, QString& word, QWidget* owner)
{
    return InetFunc(globals().ServiceUrl + QStringLiteral("/user/login.asp"), word, owner, false, false, false, QStringLiteral("POST"), 25,
                    loginBody(email, password), owner != nullptr);
}

// True speaks only for the request itself; whether the member was accepted is in the INFO tag of
// the answer.
bool sendLoginInfo(const QString& email, const QString& password, QString& answer)
{
    return InetFunc(globals().ServiceUrl + QStringLiteral("/user/zub_urlogininfo.asp"), answer, nullptr, false, false, false,
                    QStringLiteral("POST"), 25, loginBody(email, password), false);
}

// Typed text is trimmed and put in lower case. A blank field falls back on its own to the current
// user's value, taken as stored, so a typed address can be paired with the stored password. The
// validity test comes after the fallback and so covers stored values too; if it fails, the user
// sees a message and the caller gets nothing.
std::optional<LoginInput> loginInput(const QString& typedEmail, const QString& typedPassword)
{
    LoginInput in{typedEmail.trimmed().toLower(), typedPassword.trimmed().toLower()};
    if (in.email.isEmpty())
        in.email = currentUser().EMAIL;
    if (in.password.isEmpty())
        in.password = currentUser().password;
    if (!isEmailValid(in.email) || !isPWValid(in.password)) {
        platform::msgBox(QStringLiteral("请您正确输入您注册的电子邮件地址和密码！"), platform::mb::Information, QStringLiteral("提示"));
        return std::nullopt;
    }
    return in;
}

// --- The login information ---

QString readLoginInfo(const QString& answer, CurrentUserRecord& user)
{
    // Text fields are overwritten with whatever GetXML returns, while numeric ones pass through
    // setNumber and may keep their old value. Reading into a used record can therefore mix old
    // numbers with new text.
    const auto v = [&answer](const char* tag) { return GetXML(answer, QLatin1String(tag)); };
    setNumber(user.VERIFY, v("VERIFY"));
    user.MAILLIST = v("MAILLIST");
    setNumber(user.ID, v("ID"));
    user.NAME = v("NAME");
    user.EMAIL = v("EMAIL");
    setNumber(user.SEX, v("SEX"));
    user.YEAR = v("YEAR");
    user.FACE = v("FACE");
    setNumber(user.SCORE, v("SCORE"));
    setNumber(user.MAIL, v("MAIL"));
    user.MA = v("MA");
    user.RC = v("RC");
    setNumber(user.TF, v("TF"));
    // Returned rather than stored: signInMember takes "1" as acceptance.
    return v("INFO");
}

void readUrInfo(const QString& answer, CurrentUserRecord& user, const QString& serverTime)
{
    // The inner tags arrive in braces and are turned into angle brackets so that GetXML can read
    // them: {edu}3{/edu} becomes <EDU>3</EDU>. Upper case makes the tags match the names asked for
    // below, and it changes the values as well, JOBNAME and PREFER included.
    QString block = GetXML(answer, QStringLiteral("URINFO")).toUpper();
    block.replace(QLatin1Char('{'), QLatin1Char('<')).replace(QLatin1Char('}'), QLatin1Char('>'));
    // Unlike setNumber, this overwrites the field in any case.
    const auto number = [&block](const char* tag) { return qint32(common::num::cLng(common::num::val(GetXML(block, QLatin1String(tag))))); };
    user.EDU = number("EDU");
    user.MARRY = number("MARRY");
    user.JOB = number("JOB");
    user.LEADER = number("LEADER");
    user.HAPPY = number("HAPPY");
    user.COMPETENCY = number("COMPETENCY");
    user.JOBNAME = GetXML(block, QStringLiteral("JOBNAME"));
    user.PREFER = GetXML(block, QStringLiteral("PREFER"));
    user.PREFER_TIME = GetXML(block, QStringLiteral("PREFER_TIME"));
    // A preference is kept through day 30 and dropped from day 31. If no age can be worked out, it
    // stays.
    const std::optional<qint64> age = calendarDays(user.PREFER_TIME, serverTime);
    if (age && *age > 30)
        user.PREFER.clear();
}

// Does not look at INFO, so the caller must already know that the answer was accepted. The
// password is cleared first and set last, so the record holds none while its other fields are
// being replaced.
void fillCurrentUser(const QString& answer, const QString& password, const QString& serverTime)
{
    CurrentUserRecord& user = currentUser();
    user.password.clear();
    readLoginInfo(answer, user);
    readUrInfo(answer, user, serverTime);
    user.password = password;
}

// The second request is sent only when the first succeeded. On a false result this function has
// not written to the current user.
bool signInMember(const QString& email, const QString& password)
{
    QString word, answer;
    if (!sendLogin(email, password, word) || !sendLoginInfo(email, password, answer))
        return false;
    // A scratch record takes the first reading, so a refused answer cannot overwrite the member
    // already signed in.
    CurrentUserRecord probe;
    if (readLoginInfo(answer, probe) != QLatin1String("1"))
        return false;
    fillCurrentUser(answer, password, globals().ServerTime);
    return true;
}

// Zero or fewer days give an empty text, meaning there is nothing to show. Three days from 30
// January 2020 gives 2020年02月02日.
QString subscriptionMessage(const QString& serverTime, qint32 daysLeft)
{
    if (daysLeft <= 0)
        return {};
    const QDate until = dateOfText(serverTime).addDays(daysLeft);
    return QStringLiteral("尊敬的用户！\r\n您订购了包月服务，有效期至：") + until.toString(QStringLiteral("yyyy年MM月dd日")) +
           QStringLiteral("\r\n在此期限内，可免积分使用Velto测评服务！");
}

// --- Member panel and day information ---

QString mindAgeText(const QString& ma)
{
    // The digits after the point are months, not a fraction of a year: "25.6" becomes 25岁6个月, and
    // "25" becomes 25岁.
    if (ma.isEmpty() || ma == QLatin1String("0"))
        return QStringLiteral("0");
    if (!ma.contains(QLatin1Char('.')))
        return ma + QStringLiteral("岁");
    return QString(ma).replace(QLatin1Char('.'), QStringLiteral("岁")) + QStringLiteral("个月");
}

// Differs from mindAgeText only for an empty or "0" age, which reads 未知 here instead of 0.
QString stripAgeText(const QString& ma)
{
    if (ma.isEmpty() || ma == QLatin1String("0"))
        return QStringLiteral("未知");
    return mindAgeText(ma);
}

// An unreadable birth date returns the figures with known unset, which lifeLine turns into an
// empty text.
LifeFigures lifeFigures(const QString& birth, qint32 sex, const QDate& today)
{
    LifeFigures f;
    const QDate born = dateOfText(birth);
    if (!born.isValid())
        return f;
    f.known = true;
    f.days = born.daysTo(today);
    // Counts calendar months and ignores the day, so 31 January to 1 February is already one
    // month.
    f.months = qint64(today.year() - born.year()) * 12 + (today.month() - born.month());
    // The divisors are the life spans quoted in lifeLine, in months: 71.3 * 12 = 855.6 and 74.8 *
    // 12 = 897.6. Change them together with that text. A man 363 months old gets 36300 / 855.6 =
    // 42 percent. The result is not capped at 100.
    f.percent = qint64(common::num::roundHalfEven(double(f.months) * 100 / (sex == 1 ? 855.6 : 897.6)));
    return f;
}

// Needs the same sex value that lifeFigures was given, or the sentence would quote the wrong life
// span.
QString lifeLine(const LifeFigures& f, qint32 sex)
{
    if (!f.known)
        return {};
    return (sex == 1 ? QStringLiteral("按中国男性平均寿命71.3岁，您已经度过了这辈子的") : QStringLiteral("按中国女性平均寿命74.8岁，您已经度过了这辈子的")) +
           QLatin1String(kRed) + QString::number(f.percent) + QStringLiteral("%</span>");
}

// Each figure follows a sine wave that starts on the day of birth. Without a readable birth date
// the result keeps known unset and is returned before any text is built.
DayInfo GetMyDayInfo(const QString& birth, const QString& ma, const QDate& today)
{
    DayInfo info;
    const QDate born = dateOfText(birth);
    if (!born.isValid())
        return info;
    info.known = true;
    const qint64 n = born.daysTo(today);
    // The order must match bio::kPeriods, since one index picks both the name and the period.
    static const char* const names[3] = {"体能", "情绪", "智能"};
    QString figures;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const int period = bio::kPeriods[i];
        // The remainder keeps the angle within one turn; the wave repeats after a full period, so
        // the value is unchanged.
        const double v = std::sin(6.28318530717958 * double(n % period) / period);
        // Maps -1..1 to 0..100 with one decimal: a sine of 0 gives 50.0 and a sine of 1 gives
        // 100.0.
        info.percent[i] = common::num::roundHalfEven((1 + v) / 2 * 1000) / 10;
        sum += info.percent[i];
        figures += QStringLiteral("<font style='font-size:12px;margin-right:20px;'>") + QString::fromUtf8(names[i]) +
                   QStringLiteral("指数<b style='font-weight:bold;font-family:Arial;color:#FFFF00;margin-left:5px;font-size:18px;'>") +
                   QString::number(info.percent[i], 'f', 1) + QStringLiteral("%</b></font>");
    }
    // The index divides by 4, as the strip has always shown it.
    info.combined = sum / 4;
    info.ageText = stripAgeText(ma);
    info.html = QStringLiteral("<div style='font-size:12px;margin:10px 0px 10px 0px;color:#F6F6F6;background:#C0C0C0;padding:10px;"
                               "font-weight:bold;'><span style='font-size:12px;margin-right:10px;'>您的心理年龄：") +
                escaped(info.ageText) + QStringLiteral(" | 今日Korvane指数：</span>") + figures +
                QStringLiteral("<a style='margin-left:15px;color:#DDD;font-size:12px;' href='body.asp'>查看详情 ...</a></div>");
    return info;
}

QString dayInfoHtml(const LifeFigures& f, const QString& lifeLineText, const QString& dayInfo)
{
    // The two text arguments are inserted as they are, so they must be finished markup, such as
    // the results of lifeLine and GetMyDayInfo.
    return QStringLiteral("<div style='margin-top:-40px;font-size:12px;'>今天是您来到这个世界上的第") + QLatin1String(kRed) +
           QString::number(f.days) + QStringLiteral("</span>天！") + lifeLineText + QStringLiteral("</div>") + dayInfo;
}

// An unreadable birth date shows as day 0. lifeLineText goes in unescaped because it carries its
// own markup.
QString loginDoneHtml(const CurrentUserRecord& user, const QString& serviceUrl, const QDate& today, const LifeFigures& f,
                      const QString& lifeLineText)
{
    return QStringLiteral("<div style='background:#E8E8E8;padding:0px 0px 8px 0px;'>") + faceImage(user, serviceUrl) +
           QStringLiteral("<div style='font-family:Arial;font-size:12px;margin-top:30px;font-weight:bold;'><a href='basic.asp' "
                          "style='border-bottom:1px solid #666;'>") +
           escaped(user.NAME) + QLatin1Char('(') + escaped(user.EMAIL) +
           QStringLiteral(")</a> | <a style='border-bottom:1px solid #666;' href='score.asp'>现有积分") + QString::number(user.SCORE) +
           QStringLiteral("个</a></div><div style='font-family:Arial;font-size:12px;height:25px;'>") +
           today.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("，今天是您来到这个世界上的第") + QLatin1String(kRed) +
           QString::number(f.known ? f.days : 0) + QStringLiteral("</span>天！") + lifeLineText + QStringLiteral("</div></div>");
}

// Uses mindAgeText, so a member without a mental age sees 0 here, while the day strip says 未知.
QString memberFaceHtml(const CurrentUserRecord& user, const QString& serviceUrl)
{
    return QStringLiteral("<div style='padding:10px 0px 10px 0px;'>") + faceImage(user, serviceUrl) + QStringLiteral("<b>") +
           escaped(user.NAME) + QStringLiteral("</b><br>") + escaped(user.EMAIL) + QStringLiteral("<br><a href=msg.asp>未读信件") +
           QString::number(user.MAIL) + QStringLiteral("封</a> | 心理年龄") + escaped(mindAgeText(user.MA)) + QStringLiteral("</div>");
}

// --- Forms ---

QString loginPanelHtml()
{
    // Fixed markup without member data. The input table, the warning about shared computers and
    // the list of reasons for registering start hidden, so a page can reveal them by id or style
    // without loading anything more.
    return QStringLiteral(
        "<div id='frmlogin' style='margin-bottom:20px;text-align:left;background:#FFFFCC;padding:20px;border:5px solid #FFFFCC;'>"
        "<div style='float:right;'>新用户请先<a href='newregformshow.asp' style='color:#CC0000;'>注册身份</a> | 如果忘记密码，"
        "<a href='fbpwformshow.asp' style='color:#CC0000;'>可以找回</a> ...</div>"
        "<div><a href='UrLoginFormShow.asp'>请登录您的测评账户</a></div>"
        "<table style='display:none;'><tr><td>电子邮箱：</td><td><input type='text' id='txtemail' class='email' value='yourname@hostname' /></td>"
        "<td>用户密码：</td><td><input type='password' id='txtpw' /></td>"
        "<td><input type='button' class='send' id='cmdloginsend' value='用户登录' /></td>"
        "<td><input type='button' class='send' id='cmdnewregformshow' value='注册新用户' /></td></tr></table>"
        "<div><a href='NeedRegInfoShow.asp'>为何需要账号才能使用？</a></div>"
        "<div><input type='checkbox' id='chkloginsave' />记住登录信息（勿在公用电脑上选择本设置！）"
        "<span id='loginsavewarn' style='display:none;'>在网吧等公用电脑上，请不要记住登录信息，以免他人使用您的账户。</span></div>"
        "<div id='regneedinfoshow' style='display:none;'>"
        "<div>1. 测评结果与您的账户一起保存，随时可以查看。</div>"
        "<div>2. 常模比较需要您的性别、年龄等基本信息。</div>"
        "<div>3. 积分与包月服务记在您的账户上。</div>"
        "<div>4. 您可以对测验发表评论，与他人交流。</div>"
        "<div>5. 新测验上线时，我们可以通知您。</div>"
        "<div>6. 您的信息严格保密，不会公开。</div>"
        "<div>7. 注册完全免费，只需一分钟。</div></div></div>");
}

// The inner block carries the id frmlogin, as the login panel does, so the two should not stand on
// one page. The current name is filled in for the member to edit.
QString nicknameFirstForm(const QString& name)
{
    return QStringLiteral("<div class='msgs' style='background:#EEE;'><div id='frmlogin'><div>初次使用，请先设置您的昵称 ...</div>"
                          "<table><tr><td>昵称：</td><td><input type='text' id='txturname' value='") +
           escaped(name) +
           QStringLiteral("' /></td><td><input type='button' class='send' id='cmdinfoset' value='完成设定' /></td></tr></table>"
                          "<div>您的用户昵称是在评论测验结果等地方被公开显示的信息。</div>"
                          "<div>请设置您喜欢的昵称，您也可在任何时候修改这个昵称。</div>"
                          "<div>您只能选择使用没有被其他人注册的昵称作为自己的昵称。</div></div></div>");
}

// Builds four panels: password, nickname, closing the account and mailing list. The password panel
// passes no title and so has no title block. The input ids differ between panels, which lets all
// four share a page.
QString accountPanelsHtml(const QString& name, const QString& mailList)
{
    const QString pw = panel(QStringLiteral("frmpwchange"), {},
                             labelRow(QStringLiteral("当前密码："), true) + passwordBox(QStringLiteral("txtpwold")) +
                                 labelRow(QStringLiteral("新设密码："), false) + passwordBox(QStringLiteral("txtpwnew1")) +
                                 labelRow(QStringLiteral("再次输入："), false) + passwordBox(QStringLiteral("txtpwnew2")) +
                                 buttonRow(QStringLiteral("cmdpwchangesend"), QStringLiteral("密码修改")));
    const QString nick = panel(QStringLiteral("frmnickname"), QStringLiteral("修改昵称"),
                               labelRow(QStringLiteral("我的昵称："), true) +
                                   QStringLiteral("<tr><td><input type='text' id='txtnickname' value='") + escaped(name) +
                                   QStringLiteral("' /></td></tr>") + buttonRow(QStringLiteral("cmdnicknamesend"), QStringLiteral("修改昵称")));
    const QString valid = panel(QStringLiteral("frmvalid"), QStringLiteral("注销当前帐号 ..."),
                                labelRow(QStringLiteral("当前密码："), true) + passwordBox(QStringLiteral("txtpwvalid")) +
                                    buttonRow(QStringLiteral("cmdvalidsend"), QStringLiteral("注销用户身份")));
    const QString mail = panel(QStringLiteral("frmmaillist"), QStringLiteral("设置邮件列表属性"),
                               QStringLiteral("<tr><td nowrap><input type='checkbox' id='txtmaillist' value='1'") +
                                   (mailList == QLatin1String("1") ? QStringLiteral(" checked") : QString()) +
                                   QStringLiteral(" />接收新测验通知邮件</td></tr>") +
                                   buttonRow(QStringLiteral("cmdmaillistsend"), QStringLiteral("设置邮件列表")));
    return QStringLiteral("<div class='msgs'>") + pw + nick + valid + mail + QStringLiteral("<div style='height:100px;'></div></div>");
}

QString forgottenPasswordForm()
{
    // The address box has its own id, txtemail_fbpw, so it does not clash with txtemail of the
    // login panel.
    return QStringLiteral("<div id='frmreg' style='background:#c0d0ac;padding-top:15px;padding:30px;'><div style='margin-bottom:20px;'>如果忘记密码，可以找回 ...</div>"
                          "<div><table><tr><td nowrap>电子邮件地址：</td>"
                          "<td><input type='text' id='txtemail_fbpw' class='email' value='yourname@hostname' /></td>"
                          "<td><input type='button' class='send' id='cmdfbpwsend' value='发送密码给我' /></td>"
                          "<td><input type='button' class='send' id='cmdloginformshow' value='用户登录' style='color:#CC0000;' /></td></tr></table>"
                          "<div>如果您已经是【Velto测评】的会员，请在上面填写您已注册的电子邮件地址。</div>"
                          "<div>您用户密码将会发送到您的电子信箱中，请过几分钟收取这封信件。</div>"
                          "<div>* 如果您没有收到注册信息的信件，请检查自己的电子邮箱是否书写正确，</div>"
                          "<div>如果仍旧无法收到信件，那您只能重新注册，更换其他有效可用的电子邮箱。</div></div></div>");
}

// Asks for no current password, unlike the panel in accountPanelsHtml. It reuses that panel's ids
// for the block and the two new-password boxes, so the forms should not share a page; the button's
// own id tells them apart.
QString firstPasswordForm()
{
    return QStringLiteral("<div class='msgs' style='background:#EEE;padding:30px;'><div id='frmpwchange'><div>初次使用，建议您重设新密码 ...</div>"
                          "<div class='frmpanel'><table>") +
           labelRow(QStringLiteral("新设密码："), true) + passwordBox(QStringLiteral("txtpwnew1")) +
           labelRow(QStringLiteral("再次输入，确认新密码："), false) + passwordBox(QStringLiteral("txtpwnew2")) +
           buttonRow(QStringLiteral("cmdpwchangesendFirst"), QStringLiteral("密码修改")) + QStringLiteral("</table></div></div></div>");
}

// --- Remembered logins ---

QString loginStoreName(LoginStore store)
{
    // Saved logins are found by these names, so changing one would leave existing entries behind.
    return store == LoginStore::Window ? QStringLiteral("ZUB/infologin/urinfo") : QStringLiteral("ZUB/login/urinfo");
}

// The registry path where Visual Basic's SaveSetting keeps its values. The last part must match
// the section inside the store's name above.
QString loginStoreOlderKey(LoginStore store)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\ZUB\\") +
           (store == LoginStore::Window ? QStringLiteral("infologin") : QStringLiteral("login"));
}

// Stamps the entry with the platform clock, the same one LoginInfoGet measures its age against.
void LoginInfoSet(LoginStore store, const QString& email, const QString& password)
{
    common::remembered::keep(loginStoreName(store), email, password, platform::clock().now());
}

std::optional<LoginInput> LoginInfoGet(LoginStore store)
{
    // Both the present name and the older registry place are handed over, with urinfo as the
    // value's name there.
    const std::optional<QString> text = common::remembered::text(loginStoreName(store), loginStoreOlderKey(store), QStringLiteral("urinfo"));
    if (!text)
        return std::nullopt;
    const std::optional<common::remembered::Login> login = common::remembered::parse(*text);
    // The limit is counted in calendar days and is inclusive: a Window login still works on day 60
    // and is refused on day 61; the other store ends after day 30.
    const int limit = store == LoginStore::Window ? 60 : 30;
    // The empty test must come first, since the age is read from the parsed login.
    if (!login || login->time.date().daysTo(platform::clock().now().date()) > limit) {
        // Only the Window store deletes an entry that is unreadable or too old; the other keeps it
        // and just returns nothing.
        if (store == LoginStore::Window)
            common::remembered::forget(loginStoreName(store));
        return std::nullopt;
    }
    return LoginInput{login->email, login->password};
}

QString noResetPassword()
{
    return platform::setting(QStringLiteral("SecondLine/NoResetPassword"), QStringLiteral("zub0reset")).toString();
}

} // namespace zub
