// The member's account: balance, payments and account changes, and the pages of the account
// site. Every request is tied to the member signed in on its session; the identity the client
// sends along must be that member's.
//   /qem/pri/qem_nowmoney.asp                   balance in whole yuan
//   /qem/pri/qem_payit.asp?code=                test payment: "OK." or a refusal message
//   /qem/pri/qem_pri_MoneyCutForSome.asp?code=  print fee of 5: "OK." or a refusal message
//   /qem/pri/qem_deltestout.asp?id=&un=&urid=   delete the member's own result: "OK."
//   /qem/pri/qem_cp.asp?code=                   password change: "OK."
//   /qem/adv/user_cp.asp?code=                  the agent edition's password change: "True"
//   /qem/pri/qem_card.asp?code=                 prepaid card: "1", else "0"
//   /qem/pri/qem_movemoney.asp?code=            transfer: "1", "F" no such recipient, else "0"
//   /qem/pri/qem_cmail_2004.asp[?semail=]       e-mail: "message#address"
//   account site /Qem/Index, /Qem/QemOutList, /Qem/CardUseFormShow (+ /Qem/CardUse),
//   /Qem/UserRegFormShow (+ /Qem/UserReg), /Qem/UserPwMailFormShow (+ /Qem/UserPwMail),
//   /qem/UserPwResetFormShow (+ /qem/UserPwReset), /qem/UserEmailEditFormShow (+ /qem/UserEmailEdit),
//   /Qem/qem_carduse, /Qem/qem_alipay, /Qem/havobrix_<n>
//   main host /qem/pri/qem_faq.asp, /qem/pri/qem_query_money.asp, /2008/card/card_use.asp
//   (+ card_use_do.asp), /qem/mailtofriend.asp (+ mailtofriend_do.asp), /qem/pri/qem_myaccount.asp,
//   /qem/pri/usemycard.asp, /qem/pri/cpw.asp, /qem/pri/cemail.asp, /qem/pri/movemoney.asp,
//   /qem/pri/querymoney.asp, /private/mytest.asp?id=, /qem/pri/qem_pri_ad_2008.asp, /close.asp,
//   /index_say.asp
#include "service/ClientContext.h"
#include "service/ResultRecord.h"

#include "common/ReservedNames.h"

#include <QRegularExpression>

namespace service {

namespace {

using Values = ClientContext::Values;

// payPrintFee compares the amount the client sends with this number as text, so a change here
// makes clients that still send the old amount fail.
constexpr qint64 kPrintFee = 5;
// Handed to the store along with the amount; the transfer handler itself checks only that the
// amount is positive.
constexpr qint64 kTransferFloor = 10;
// Card passwords are locked like logins: this many wrong tries within the window lock the card
// for the member who made them, and lock that member for every card; the card page refuses his
// tries until the window has passed. Another member's tries never lock a card for its holder.
constexpr int kCardLockTries = 5;
// The window moves with the clock: topUp counts the failures of the last 900 seconds before each
// try.
constexpr qint64 kCardLockSeconds = 15 * 60;

// Whether the identity a record carries is the session's member: index, name and, when the
// record names one, wallet code.
bool sameMember(const MemberRecord& m, const QString& index, const QString& name, const QString* wallet = nullptr)
{
    // Only the sent name is lowercased, so this relies on stored names being lowercase, as
    // register_ makes them. The wallet code is compared exactly, without trimming, and a null
    // pointer skips it.
    return index.trimmed() == QString::number(m.index) && name.trimmed().toLower() == m.name &&
           (!wallet || *wallet == m.wallet);
}

bool isDigits(const QString& text)
{
    // Thirty digits are more than a 64-bit number holds, so a caller that converts the text needs
    // its own length limit, as transfer has.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,30}$"));
    return digits.match(text).hasMatch();
}

// A password the service accepts: 3 to 30 characters, no blanks or controls.
bool acceptablePassword(const QString& password)
{
    // The length is counted in UTF-16 units, so a common Chinese character counts as one.
    if (password.size() < 3 || password.size() > 30)
        return false;
    for (QChar c : password)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool acceptableEmail(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral("^[^\\s@<>\"'&#]+@[^\\s@<>\"'&#]+\\.[^\\s@<>\"'&#]+$"));
    return email.size() >= 10 && email.size() <= 60 && shape.match(email).hasMatch();
}

// The keys under which wrong card passwords are counted (names of members never hold "#").
QString cardKey(const QString& serial, qint64 member) { return QStringLiteral("#card ") + serial + QLatin1Char(' ') + QString::number(member); }
// Cannot coincide with a cardKey, since the callers of topUp let only digits through as a serial
// and "member" is not one.
QString cardMemberKey(qint64 member) { return QStringLiteral("#card member ") + QString::number(member); }

// Tops up a member's account with a prepaid card, counting wrong tries per card and per member.
Store::CardUse topUp(ClientContext& context, qint64 member, const QString& serial, const QString& password, qint64* value)
{
    Store& store = context.store();
    const qint64 nowSecs = ClientContext::now().toSecsSinceEpoch();
    const qint64 since = nowSecs - kCardLockSeconds;
    // The lock is checked before the store sees the password, so even the right one is refused
    // while it holds. Refused tries are not recorded and so do not prolong the lock, which ends
    // once fewer than five failures lie inside the window. The caller gets the same result as for
    // a wrong password.
    if (store.loginFailures(cardKey(serial, member), since) >= kCardLockTries ||
        store.loginFailures(cardMemberKey(member), since) >= kCardLockTries)
        return Store::CardUse::WrongPassword;
    const Store::CardUse use = store.useCard(member, serial, password, ClientContext::nowText(), value);
    // A serial without a card adds only to the member's count, as there is no card to lock. Five
    // unknown serials in a row therefore lock the member for every card, while no single card key
    // has been touched.
    if (use == Store::CardUse::WrongPassword || use == Store::CardUse::NoCard) {
        if (use == Store::CardUse::WrongPassword)
            store.recordLoginFailure(cardKey(serial, member), nowSecs);
        store.recordLoginFailure(cardMemberKey(member), nowSecs);
    } else if (use == Store::CardUse::ToppedUp) {
        // Only a completed top-up resets the counts; results other than this and the two failures
        // above leave them as they are.
        store.clearLoginFailures(cardKey(serial, member));
        store.clearLoginFailures(cardMemberKey(member));
    }
    return use;
}

void balance(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    // The answer is either a bare number or a text asking for a login, so a client has to expect
    // something that is not a number.
    call.answer(m ? QString::number(m->balance) : QStringLiteral("尚未登录"));
}

void payForTest(Call& call, ClientContext& context)
{
    // The record carries its fields as tags: UI, UN and WA for the identity and TI for the test.
    // The price is not among them; it is taken from the catalogue below.
    const QString r = ClientContext::code(call);
    const std::optional<MemberRecord> m = context.member(call);
    const QString wallet = tagValue(r, QStringLiteral("WA"));
    if (!m || !sameMember(*m, tagValue(r, QStringLiteral("UI")), tagValue(r, QStringLiteral("UN")), &wallet)) {
        call.answer(QStringLiteral("身份验证失败，无法支付测评费用！"));
        return;
    }
    // Text that is not a number becomes 0 and is looked up like any other id; a test that is not
    // found ends the request before any payment.
    const SampleTest* test = context.data().test(tagValue(r, QStringLiteral("TI")).toInt());
    if (!test) {
        call.answer(QStringLiteral("没有这个心理测验！"));
        return;
    }
    if (!test->charged) {
        call.answer(QStringLiteral("本测验属于免费心理测验，无需付费！"));
        return;
    }
    // The switch names each result and has no default, so a compiler that checks enum switches can
    // point here when the store gains another one.
    switch (context.store().payForTest(m->index, test->id, test->priceYuan(), ClientContext::today(), ClientContext::nowText())) {
    case Store::Payment::Paid:
    case Store::Payment::AlreadyPaid: // paid before and not yet used: nothing is taken twice
        call.answer(QStringLiteral("OK."));
        return;
    case Store::Payment::NoBalance:
        call.answer(QStringLiteral("帐户余额不足，无法支付本测验的测评费用！"));
        return;
    case Store::Payment::NoMember:
        break;
    }
    call.answer(QStringLiteral("无法完成支付！"));
}

void payPrintFee(Call& call, ClientContext& context)
{
    const QString r = ClientContext::code(call);
    const std::optional<MemberRecord> m = context.member(call);
    const QString wallet = tagValue(r, QStringLiteral("WA"));
    if (!m || !sameMember(*m, tagValue(r, QStringLiteral("UI")), tagValue(r, QStringLiteral("UN")), &wallet)) {
        call.answer(QStringLiteral("身份验证失败，无法支付！"));
        return;
    }
    // The sent amount is only compared, never charged: the store gets kPrintFee. "5" with blanks
    // around it passes, "05" does not.
    if (tagValue(r, QStringLiteral("MN")).trimmed() != QString::number(kPrintFee) || tagValue(r, QStringLiteral("SM")) != QLatin1String("print")) {
        call.answer(QStringLiteral("付费项目有误！"));
        return;
    }
    switch (context.store().payPrintFee(m->index, tagValue(r, QStringLiteral("TI")).toInt(), kPrintFee, ClientContext::nowText())) {
    case Store::Payment::Paid:
    case Store::Payment::AlreadyPaid:
        call.answer(QStringLiteral("OK."));
        return;
    case Store::Payment::NoBalance:
        call.answer(QStringLiteral("帐户余额不足，无法支付打印费用！"));
        return;
    // Leads to the message that the test has not been used yet, where payForTest gives a general
    // refusal for the same result.
    case Store::Payment::NoMember:
        break;
    }
    call.answer(QStringLiteral("尚未使用本测验，无法打印测验结果！"));
}

void deleteResult(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    // The session decides whose result goes; the name and index sent along must be its member's.
    if (!m || !sameMember(*m, call.query(QStringLiteral("urid")), call.query(QStringLiteral("un")))) {
        call.answer(QStringLiteral("身份验证失败！"));
        return;
    }
    const SampleTest* test = context.data().test(call.query(QStringLiteral("id")).toInt());
    if (!test) {
        call.answer(QStringLiteral("没有这个心理测验！"));
        return;
    }
    // Results of free tests can be removed by developer accounts alone; for charged tests any
    // member may delete his own.
    if (!test->charged && !m->developer) {
        call.answer(QStringLiteral("免费心理测验的结果不能删除！"));
        return;
    }
    call.answer(context.store().deleteDone(m->index, test->id) ? QStringLiteral("OK.") : QStringLiteral("没有可以删除的测验结果！"));
}

// Serves two clients with different tags. The agent form sends I, N, O and W and no wallet code;
// the other sends ID, NM, P1 and P2 and must match the wallet too. Their success answers differ as
// well, "True" against "OK.", while a failure is "FAIL" for both.
void changePassword(Call& call, ClientContext& context, bool agentForm)
{
    const QString r = ClientContext::code(call);
    const std::optional<MemberRecord> m = context.member(call);
    const QString wallet = tagValue(r, QStringLiteral("WA"));
    const bool same = m && (agentForm ? sameMember(*m, tagValue(r, QStringLiteral("I")), tagValue(r, QStringLiteral("N")))
                                      : sameMember(*m, tagValue(r, QStringLiteral("ID")), tagValue(r, QStringLiteral("NM")), &wallet));
    const QString oldPassword = tagValue(r, agentForm ? QStringLiteral("O") : QStringLiteral("P1"));
    const QString newPassword = tagValue(r, agentForm ? QStringLiteral("W") : QStringLiteral("P2"));
    // The order matters: `same` comes first because it guarantees that m holds a member, and
    // setPassword comes last so that nothing is written until all the checks have passed. A new
    // password equal to the old one is refused.
    if (!same || !context.store().checkPassword(m->index, oldPassword) || !acceptablePassword(newPassword) ||
        newPassword == oldPassword || !context.store().setPassword(m->index, newPassword)) {
        call.answer(QStringLiteral("FAIL"));
        return;
    }
    // Reached only once the new password is stored, so a failed change ends no session.
    context.endOtherSessions(call, m->index);
    call.answer(agentForm ? QStringLiteral("True") : QStringLiteral("OK."));
}

void useCard(Call& call, ClientContext& context)
{
    const QString r = ClientContext::code(call);
    const std::optional<MemberRecord> m = context.member(call);
    const QString wallet = tagValue(r, QStringLiteral("WA"));
    const QString serial = tagValue(r, QStringLiteral("SE")).trimmed();
    const QString password = tagValue(r, QStringLiteral("PW")).trimmed();
    // Unlike the form page in cardUse, this request must also carry the account password in UP.
    // Each refusal, from a missing session to a malformed serial, gives the same "0", and none of
    // them reaches topUp, so they do not count as card failures.
    if (!m || !sameMember(*m, tagValue(r, QStringLiteral("UI")), tagValue(r, QStringLiteral("UN")), &wallet) ||
        !context.store().checkPassword(m->index, tagValue(r, QStringLiteral("UP"))) || !isDigits(serial) || !isDigits(password)) {
        call.answer(QStringLiteral("0"));
        return;
    }
    // The card's value is not asked for, because the answer only tells success from failure.
    call.answer(topUp(context, m->index, serial, password, nullptr) == Store::CardUse::ToppedUp ? QStringLiteral("1")
                                                                                                : QStringLiteral("0"));
}

void transfer(Call& call, ClientContext& context)
{
    const QString r = ClientContext::code(call);
    const std::optional<MemberRecord> m = context.member(call);
    const QString wallet = tagValue(r, QStringLiteral("WA"));
    if (!m || !sameMember(*m, tagValue(r, QStringLiteral("UI")), tagValue(r, QStringLiteral("UN")), &wallet) ||
        !context.store().checkPassword(m->index, tagValue(r, QStringLiteral("PW")))) {
        call.answer(QStringLiteral("0"));
        return;
    }
    const QString amountText = tagValue(r, QStringLiteral("MN")).trimmed();
    // Anything but one to nine digits becomes 0 and is refused below, which keeps the conversion
    // far from overflow: "999999999" is accepted, "1000000000" is not. Signs and decimal points
    // fail the digit test.
    const qint64 amount = isDigits(amountText) && amountText.size() < 10 ? amountText.toLongLong() : 0;
    QString to = tagValue(r, QStringLiteral("TO")).trimmed();
    // A "#" recipient is for the staff accounts alone.
    if (to.startsWith(QLatin1Char('#'))) {
        if (!m->staff) {
            call.answer(QStringLiteral("0"));
            return;
        }
        // The mark is removed before the lookup, so a staff member's "# name" is sent to the store
        // as "name".
        to = to.mid(1).trimmed();
    }
    if (amount <= 0) {
        call.answer(QStringLiteral("0"));
        return;
    }
    switch (context.store().transfer(m->index, to, amount, kTransferFloor, ClientContext::nowText())) {
    case Store::Transfer::Done:
        call.answer(QStringLiteral("1"));
        return;
    case Store::Transfer::NoRecipient:
        // A missing recipient is the one failure told apart; a transfer to oneself or a lack of
        // balance ends in the same "0" as a failed identity check.
        call.answer(QStringLiteral("F"));
        return;
    case Store::Transfer::SameMember:
    case Store::Transfer::NoBalance:
        break;
    }
    call.answer(QStringLiteral("0"));
}

void email(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    if (!m) {
        // The separator is sent even with no address to follow, so the answer keeps its two-part
        // form.
        call.answer(QStringLiteral("请先登录！#"));
        return;
    }
    // The presence of the parameter, not its content, separates a query from a change: an empty
    // semail is a change request and is refused as an invalid address.
    if (!call.hasQuery(QStringLiteral("semail"))) {
        call.answer(QStringLiteral("您当前登记的电子邮件地址#") + m->email);
        return;
    }
    const QString address = call.query(QStringLiteral("semail")).trimmed();
    // setEmail runs only for an address of acceptable shape. After either failure the answer
    // repeats the address from the record read at the start, so the client can go on showing the
    // one in force.
    if (!acceptableEmail(address) || !context.store().setEmail(m->index, address)) {
        call.answer(QStringLiteral("电子邮件地址无效，未作修改！#") + m->email);
        return;
    }
    call.answer(QStringLiteral("电子邮件地址已经修改成功！#") + address);
}

// ---------------------------------------------------------------------------------------------
// Pages

QString testStateText(const SampleTest& t, const std::optional<DoneRow>& row)
{
    // Use is tested before payment, so a paid test that has been used shows as used. The stored
    // date lacks its century: one beginning with 08 is shown as 2008.
    if (row && row->used == 1)
        return QStringLiteral("已使用 (20%1)").arg(row->date);
    if (row && row->paid > 0)
        return QStringLiteral("已付费");
    // Also reached when there is a row that is neither used nor paid; such a test is listed with
    // its price again.
    return t.charged ? QStringLiteral("%1 元").arg(t.priceYuan()) : QStringLiteral("免费");
}

void indexPage(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    if (!m) {
        context.answerPage(call, QStringLiteral("account/login_needed.htm"), QStringLiteral("KorvaneOrlith 会员中心"));
        return;
    }
    QString rows;
    // Walks the whole catalogue and looks up the member's row for each test, so tests he has never
    // touched are listed too, with their price or as free.
    for (const SampleTest& t : context.data().tests()) {
        const std::optional<DoneRow> row = context.store().doneRow(m->index, t.id);
        QString query;
        if (row && row->used == 1)
            query = QStringLiteral("<a href=\"/qem/query/%1.asp\">查询结果</a>").arg(t.id);
        rows += QStringLiteral("<tr><td><a href=\"/qem/about/%1.asp\">%2</a></td><td>%3 题</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(t.id)
                    .arg(ClientContext::escape(t.name))
                    .arg(t.itemCount)
                    .arg(testStateText(t, row), query);
    }
    // The name is escaped on its way into the values, while rows goes in as finished markup whose
    // test names were escaped above.
    context.answerPage(call, QStringLiteral("account/index.htm"), QStringLiteral("KorvaneOrlith 会员中心"),
                       {{QStringLiteral("name"), ClientContext::escape(m->name)},
                        {QStringLiteral("balance"), QString::number(m->balance)},
                        {QStringLiteral("rows"), rows}});
}

void outListPage(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    if (!m) {
        context.answerPage(call, QStringLiteral("account/login_needed.htm"), QStringLiteral("已做测验"));
        return;
    }
    QString rows;
    for (const DoneRow& row : context.store().doneRows(m->index)) {
        const SampleTest* t = context.data().test(row.testId);
        // A result whose test is no longer in the catalogue has no name to show and is left out.
        if (!t)
            continue;
        rows += QStringLiteral("<tr><td><a href=\"/qem/about/%1.asp\">%2</a></td><td>%3</td><td>%4</td></tr>\n")
                    .arg(t->id)
                    .arg(ClientContext::escape(t->name), testStateText(*t, row),
                         row.used == 1 ? QStringLiteral("<a href=\"/qem/query/%1.asp\">查询结果</a>").arg(t->id) : QString());
    }
    // Tested on the built text rather than on the store's rows, so the notice also appears when
    // every row was skipped.
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=3>您还没有做过任何测验。</td></tr>");
    context.answerPage(call, QStringLiteral("account/outlist.htm"), QStringLiteral("已做测验"), {{QStringLiteral("rows"), rows}});
}

// A page that needs the signed-in member; without one it asks to log in.
void memberPage(Call& call, ClientContext& context, const QString& templateName, const QString& title, Values values = {})
{
    const std::optional<MemberRecord> m = context.member(call);
    if (!m) {
        context.answerPage(call, QStringLiteral("account/login_needed.htm"), title);
        return;
    }
    // These three keys are set for each member page; a caller's own values, such as the card
    // form's action, should use other names.
    values.insert(QStringLiteral("name"), ClientContext::escape(m->name));
    values.insert(QStringLiteral("email"), ClientContext::escape(m->email));
    values.insert(QStringLiteral("balance"), QString::number(m->balance));
    context.answerPage(call, templateName, title, values);
}

void message(Call& call, ClientContext& context, const QString& title, const QString& text)
{
    // The text is escaped as a whole, so callers pass plain text and cannot put markup in a
    // message.
    context.answerPage(call, QStringLiteral("account/message.htm"), title,
                       {{QStringLiteral("message"), ClientContext::escape(text)}});
}

// The action is the address the form is to be sent to. It lets the account site and the main host
// share one template while each stays on its own path; both paths end in cardUse.
void cardUseForm(Call& call, ClientContext& context, const QString& action)
{
    memberPage(call, context, QStringLiteral("account/card.htm"), QStringLiteral("测评卡充值"),
               {{QStringLiteral("action"), action}});
}

void cardUse(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const QString serial = ClientContext::postField(call, QStringLiteral("serial")).trimmed();
    const QString password = ClientContext::postField(call, QStringLiteral("password")).trimmed();
    qint64 value = 0;
    // topUp stands last so that it runs only for a signed-in member with digits in both fields; a
    // mistyped letter does not count towards the lock. All failures, the lock included, share one
    // message.
    if (!m || !isDigits(serial) || !isDigits(password) ||
        topUp(context, m->index, serial, password, &value) != Store::CardUse::ToppedUp) {
        message(call, context, QStringLiteral("测评卡充值"), QStringLiteral("卡号或密码有错误！充值失败！"));
        return;
    }
    // Amounts are whole yuan, so the decimals are fixed text: a value of 50 reads "50.00".
    message(call, context, QStringLiteral("测评卡充值"), QStringLiteral("充值成功！已经将 %1.00 元加入您的帐户。").arg(value));
}

void register_(Call& call, ClientContext& context)
{
    // Lowercasing before the name is stored makes names that differ only in case the same account,
    // and sameMember depends on it.
    const QString name = ClientContext::postField(call, QStringLiteral("name")).trimmed().toLower();
    const QString password = ClientContext::postField(call, QStringLiteral("password"));
    const QString email = ClientContext::postField(call, QStringLiteral("email")).trimmed();
    // Letters, digits and common Chinese characters only, 3 to 30 of them. This is also what keeps
    // "#" out of names, on which the card failure keys rely.
    static const QRegularExpression nameShape(QStringLiteral("^[A-Za-z0-9\\x{4e00}-\\x{9fa5}]{3,30}$"));
    // The e-mail is optional: an empty one passes, but one that is given must have the accepted
    // shape.
    if (!nameShape.match(name).hasMatch() || !acceptablePassword(password) ||
        password != ClientContext::postField(call, QStringLiteral("password2")) || (!email.isEmpty() && !acceptableEmail(email))) {
        message(call, context, QStringLiteral("免费注册"), QStringLiteral("注册信息有误，请检查后重新填写！"));
        return;
    }
    // A name reserved for the service is taken, by the service.
    const qint64 index = common::reservednames::isReserved(name) ? 0 : context.store().createMember(name, password, email);
    message(call, context, QStringLiteral("免费注册"),
            index ? QStringLiteral("注册成功！您的会员帐号 %1 已经可以登录使用。").arg(name)
                  : QStringLiteral("这个用户名已经有人使用，请另选一个！"));
}

// The form counterpart of changePassword: the session alone tells the member, so there are no
// identity tags to compare, but the old password is still required.
void passwordReset(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const QString oldPassword = ClientContext::postField(call, QStringLiteral("old"));
    const QString newPassword = ClientContext::postField(call, QStringLiteral("new"));
    // The repeated password is compared before setPassword, the last step, so a typing slip in
    // either field changes nothing.
    if (!m || !context.store().checkPassword(m->index, oldPassword) || !acceptablePassword(newPassword) ||
        newPassword != ClientContext::postField(call, QStringLiteral("new2")) || !context.store().setPassword(m->index, newPassword)) {
        message(call, context, QStringLiteral("修改密码"), QStringLiteral("密码修改失败！"));
        return;
    }
    context.endOtherSessions(call, m->index);
    message(call, context, QStringLiteral("修改密码"), QStringLiteral("密码已经修改成功！"));
}

void emailEdit(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    const QString address = ClientContext::postField(call, QStringLiteral("email")).trimmed();
    // Uses the same shape test as email(), so both ways of changing the address accept the same
    // ones.
    if (!m || !acceptableEmail(address) || !context.store().setEmail(m->index, address)) {
        message(call, context, QStringLiteral("设置电子信箱"), QStringLiteral("电子邮件地址无效，未作修改！"));
        return;
    }
    message(call, context, QStringLiteral("设置电子信箱"), QStringLiteral("电子邮件地址已经修改成功！"));
}

void moneyHistory(Call& call, ClientContext& context)
{
    const std::optional<MemberRecord> m = context.member(call);
    if (!m) {
        context.answerPage(call, QStringLiteral("account/login_needed.htm"), QStringLiteral("费用查询"));
        return;
    }
    // Maps the store's kinds of movement to their display texts; a kind that is not listed here is
    // shown by its stored key.
    static const QHash<QString, QString> kinds = {{QStringLiteral("pay"), QStringLiteral("测评费用")},
                                                  {QStringLiteral("print"), QStringLiteral("打印费用")},
                                                  {QStringLiteral("card"), QStringLiteral("测评卡充值")},
                                                  {QStringLiteral("transfer"), QStringLiteral("帐户转帐")},
                                                  {QStringLiteral("topup"), QStringLiteral("在线支付")}};
    QString rows;
    for (const MoveRow& move : context.store().moves(m->index))
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3.00</td><td>%4</td></tr>\n")
                    .arg(ClientContext::escape(move.at), kinds.value(move.kind, move.kind))
                    .arg(move.amount)
                    .arg(ClientContext::escape(move.note));
    // The colspan matches the four columns of the rows above and must change with them.
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=4>暂无交易记录！</td></tr>");
    context.answerPage(call, QStringLiteral("main/money.htm"), QStringLiteral("费用查询"),
                       {{QStringLiteral("rows"), rows}, {QStringLiteral("balance"), QString::number(m->balance)}});
}

void myTest(Call& call, ClientContext&)
{
    // Cut to ten characters and limited to digits before it goes into the redirect, so the target
    // can only be a page under /qem/about/. An id of 123 leads to /qem/about/123.asp, while "12a"
    // is not found. Whether the test exists is not checked here.
    const QString id = call.query(QStringLiteral("id")).left(10);
    if (!isDigits(id)) {
        call.notFound();
        return;
    }
    ClientContext::redirect(call, QStringLiteral("/qem/about/%1.asp").arg(id));
}

} // namespace

void registerAccountPages(Server& server, const std::shared_ptr<ClientContext>& context)
{
    const auto page = [&](const char* path, std::function<void(Call&, ClientContext&)> handler) {
        // The handler and the shared pointer are captured by value, since the server calls them
        // after this function has returned; the copy keeps the context alive as long as the page
        // is registered.
        server.addPage(QLatin1String(path), [context, handler](Call& call) { handler(call, *context); });
    };
    // For pages that are the same for everyone: no session is looked at. The template name is kept
    // as a bare pointer, so it must be a string literal or live as long as the server; the same
    // holds for forMember.
    const auto simple = [&](const char* path, const char* templateName, const QString& title) {
        page(path, [templateName, title](Call& c, ClientContext& x) { x.answerPage(c, QLatin1String(templateName), title); });
    };
    const auto forMember = [&](const char* path, const char* templateName, const QString& title) {
        page(path, [templateName, title](Call& c, ClientContext& x) { memberPage(c, x, QLatin1String(templateName), title); });
    };

    page("/qem/pri/qem_nowmoney.asp", balance);
    page("/qem/pri/qem_payit.asp", payForTest);
    page("/qem/pri/qem_pri_MoneyCutForSome.asp", payPrintFee);
    page("/qem/pri/qem_deltestout.asp", deleteResult);
    // The flag picks the set of tags and the success answer: false for the member's client, true
    // for the agent edition.
    page("/qem/pri/qem_cp.asp", [](Call& c, ClientContext& x) { changePassword(c, x, false); });
    page("/qem/adv/user_cp.asp", [](Call& c, ClientContext& x) { changePassword(c, x, true); });
    page("/qem/pri/qem_card.asp", useCard);
    page("/qem/pri/qem_movemoney.asp", transfer);
    page("/qem/pri/qem_cmail_2004.asp", email);

    // The account site.
    page("/Qem/Index", indexPage);
    page("/Qem/QemOutList", outListPage);
    page("/Qem/CardUseFormShow", [](Call& c, ClientContext& x) { cardUseForm(c, x, QStringLiteral("/Qem/CardUse")); });
    // A second address for the same form; both send it to /Qem/CardUse.
    page("/Qem/qem_carduse", [](Call& c, ClientContext& x) { cardUseForm(c, x, QStringLiteral("/Qem/CardUse")); });
    page("/Qem/CardUse", cardUse);
    simple("/Qem/UserRegFormShow", "account/register.htm", QStringLiteral("免费申请帐号"));
    page("/Qem/UserReg", register_);
    simple("/Qem/UserPwMailFormShow", "account/pwmail.htm", QStringLiteral("找回密码"));
    page("/Qem/UserPwMail", [](Call& c, ClientContext& x) {
        // Says the same whether or not the name and address match.
        message(c, x, QStringLiteral("找回密码"), QStringLiteral("如果帐号与电子信箱相符，重新设置密码的方法已经发送到该信箱。"));
    });
    forMember("/qem/UserPwResetFormShow", "account/pwreset.htm", QStringLiteral("修改密码"));
    page("/qem/UserPwReset", passwordReset);
    forMember("/qem/UserEmailEditFormShow", "account/email.htm", QStringLiteral("设置电子信箱"));
    page("/qem/UserEmailEdit", emailEdit);
    forMember("/Qem/qem_alipay", "account/alipay.htm", QStringLiteral("在线支付"));
    // Registered as a prefix, so one handler answers whatever follows the underscore; the rest of
    // the path is not read.
    server.addPrefix(QStringLiteral("/Qem/havobrix_"), [context](Call& c) {
        memberPage(c, *context, QStringLiteral("account/havobrix.htm"), QStringLiteral("姊妹网站"));
    });

    // Pages of the main host.
    simple("/qem/pri/qem_faq.asp", "main/faq.htm", QStringLiteral("常见问题"));
    page("/qem/pri/qem_query_money.asp", moneyHistory);
    page("/qem/pri/querymoney.asp", moneyHistory);
    // The main host's card pages send their form to the main host's own address, which is
    // registered below with the same cardUse handler.
    page("/2008/card/card_use.asp", [](Call& c, ClientContext& x) { cardUseForm(c, x, QStringLiteral("/2008/card/card_use_do.asp")); });
    page("/qem/pri/usemycard.asp", [](Call& c, ClientContext& x) { cardUseForm(c, x, QStringLiteral("/2008/card/card_use_do.asp")); });
    page("/2008/card/card_use_do.asp", cardUse);
    page("/qem/mailtofriend.asp", [](Call& c, ClientContext& x) {
        // With an unknown id the page still opens: the id becomes 0 and the name comes from the nm
        // parameter, which is escaped because it is taken from the request.
        const SampleTest* t = x.data().test(c.query(QStringLiteral("id")).toInt());
        x.answerPage(c, QStringLiteral("main/mailtofriend.htm"), QStringLiteral("推荐给我的好友"),
                     {{QStringLiteral("id"), QString::number(t ? t->id : 0)},
                      {QStringLiteral("test"), ClientContext::escape(t ? t->name : c.query(QStringLiteral("nm")))}});
    });
    page("/qem/mailtofriend_do.asp", [](Call& c, ClientContext& x) {
        message(c, x, QStringLiteral("推荐给我的好友"), QStringLiteral("谢谢！您的推荐已经发出。"));
    });
    forMember("/qem/pri/qem_myaccount.asp", "main/myaccount.htm", QStringLiteral("我的帐户"));
    forMember("/qem/pri/cpw.asp", "account/pwreset.htm", QStringLiteral("修改密码"));
    forMember("/qem/pri/cemail.asp", "account/email.htm", QStringLiteral("设置电子信箱"));
    forMember("/qem/pri/movemoney.asp", "main/movemoney.htm", QStringLiteral("帐户余额转移"));
    page("/private/mytest.asp", myTest);
    simple("/qem/pri/qem_pri_ad_2008.asp", "main/ad.htm", QStringLiteral("KorvaneOrlith 心理测验大全"));
    simple("/close.asp", "main/close.htm", QStringLiteral("关闭"));
    simple("/index_say.asp", "main/say.htm", QStringLiteral("客户留言板"));
}

} // namespace service
