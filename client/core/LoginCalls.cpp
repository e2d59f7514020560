/*
 * Takes a member from a typed name and password to an open main window. WebLogin sends a scrambled
 * record, reads the answer into the member's values and goes on into GettestList. That step gets
 * the catalogue from the cache file, a download or a direct fetch, unscrambles it piece by piece,
 * fills the test table and opens the edition's window. The list stamp read at login decides
 * whether the cache will do, so the answer has to be read first. The done list marks rows of the
 * table and therefore needs it built before.
 */
#include "client/core/LoginCalls.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ClientUtils.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/TestTable.h"
#include "client/core/TestUserInfo.h"
#include "common/UrlEncode.h"
#include "client/core/ClientTips.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "common/ServiceDefaults.h"
#include "platform/CodePage.h"
#include "platform/Inet.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

#include <QFile>
#include <QPointer>

namespace qemm {

namespace {

// The characters a member name or a new password may not hold.
const QString kRefusedCharacters = QStringLiteral(" #$@~%^&*()+=\\|:;?`/<>-}{][（）_—！＠＃￥％＾＆＊＿＋｜！？。，；：“”.｜＝－◎……',!０１２３４５６７８９ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＸＷＹＺ");

constexpr int kLoginAttempts = 5;
constexpr int kMemberTextLimit = 1500;
// A catalogue is downloaded once per login; what it gives is used whatever its stamp.
constexpr int kCatalogueDownloads = 1;
// No catalogue inflates to more than this.
constexpr qint64 kCatalogueCap = 64 * 1024 * 1024;

// Counted up before a download starts, so a failed one uses up the login's allowance too.
int g_catalogueDownloads = 0;
// Set by the job's end action and cleared before each download; it tells that the cache file may
// be read.
bool g_downloadTaken = false;

// Raises a type mismatch for text that is no number instead of giving 0, so one bad field makes
// the caller reject the whole answer or catalogue.
qint32 wholeNumber(const QString& text)
{
    if (!common::num::isNumeric(text))
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
    return common::num::cLng(common::num::toDouble(text));
}

// The next "#"-ended field of the member text; false when the text has no further "#".
bool takeField(QString& rest, QString& field)
{
    // Without a "#" both arguments stay as they were. An empty field still counts as found: "#x#"
    // gives "" and leaves "x#".
    const int hash = int(rest.indexOf(QLatin1Char('#')));
    if (hash < 0)
        return false;
    field = rest.left(hash);
    rest = rest.mid(hash + 1);
    return true;
}

} // namespace

// ---- Login -----------------------------------------------------------------------------------

QString loginRecord(const QString& name, const QString& password)
{
    const ClientState& s = state();
    QString r = QStringLiteral("<NM>") + name + QStringLiteral("</NM><VR>") +
                (s.AgentEdition ? s.LauncherVersion : revision()) + QStringLiteral("</VR><PW>") + password +
                QStringLiteral("</PW>");
    // The agent edition differs twice: VR holds the launcher's version in place of the revision,
    // and AG is added at the end.
    if (s.AgentEdition)
        r += QStringLiteral("<AG>") + QString::number(testUserInfo().GI) + QStringLiteral("</AG>");
    return r;
}

QString loginAddress(const QString& record)
{
    const QString path = state().AgentEdition ? QStringLiteral("/qem/adv/user_login.asp") : QStringLiteral("/qem/pri/qem_login2005.asp");
    // The scrambled record holds only letters, digits, ".", "/" and "=": it goes as it is.
    return state().MainSite + path + QStringLiteral("?code=") + common::CyptSimple(record) + QStringLiteral("&a=0&v=") +
           revision();
}

// The answer is a head, "#", a stamp of any length and an eight-character number. In
// "abXYZ#ab00000042" the number is 42, the stamp "ab", and the head "abXYZ" loses two characters,
// leaving "XYZ" to unscramble.
bool readLoginAnswer(const QString& answer, bool agent, MemberInfo& m)
{
    try {
        const int hash = int(answer.indexOf(QLatin1Char('#')));
        if (hash < 0 || answer.contains(QLatin1Char(' ')))
            return false;
        const QString s = answer.mid(hash + 1);
        if (s.size() < 8)
            return false;
        const QString numberText = s.right(8);
        if (!common::num::isNumeric(numberText))
            return false;
        const QString stamp = s.left(s.size() - 8);
        const QString head = answer.left(hash);
        // The head opens with as many characters as the stamp has. They are dropped by count and
        // not compared, so a shorter head cannot be read.
        if (head.size() < stamp.size())
            return false;
        const QString text = common::DeCyptSimple(head.mid(stamp.size())).left(kMemberTextLimit);
        if (text.isEmpty() || common::num::isNumeric(text))
            return false;
        // The member's index comes first and may not be empty, hence a "#" at position 0 is
        // refused as well.
        const int first = int(text.indexOf(QLatin1Char('#')));
        if (first < 1)
            return false;

        // Fields go into a copy that is put back only at the end, so a missing field or a raised
        // type mismatch leaves m untouched.
        MemberInfo r = m;
        r.ListNumber = wholeNumber(numberText);
        r.ListStamp = stamp;
        QString rest = text;
        QString field;
        takeField(rest, r.UserIndex);
        // An agent answer stops here, with the index, list number and stamp read; the other values
        // keep what m held.
        if (!agent) {
            if (!takeField(rest, field))
                return false;
            r.Balance = wholeNumber(field);
            if (!takeField(rest, r.WalletCode) || !takeField(rest, r.PeriodText))
                return false;
            if (!takeField(rest, field))
                return false;
            r.AssistantPair.clear();
            // A filled field brings a second one with it, an empty field stands alone. "7#x#3$2"
            // gives the pair "7#x", sub 3 and 2 assigned tests; "#3$2" gives an empty pair and the
            // same numbers.
            if (!field.isEmpty()) {
                QString assistantText;
                if (!takeField(rest, assistantText))
                    return false;
                r.AssistantPair = field + QLatin1Char('#') + assistantText;
            }
            const int dollar = int(rest.indexOf(QLatin1Char('$')));
            if (dollar < 0)
                return false;
            const QString sub = rest.left(dollar);
            // A sub that is no number counts as 0 here and does not fail the login, unlike the
            // balance above.
            r.AssistantSub = common::num::isNumeric(sub) ? common::num::cLng(common::num::toDouble(sub)) : 0;
            r.AssignedTests = qint32(common::num::val(rest.mid(dollar + 1)));
        }
        m = r;
        return true;
    } catch (const common::Error&) {
    }
    return false;
}

QString identityQuery(const MemberInfo& m)
{
    // The e-mail is that of the chat-login record, which this client never holds: always empty.
    return QStringLiteral("version=") + revision() + QStringLiteral("&myindex=") + common::url::queryValue(m.UserIndex) +
           QStringLiteral("&myname=") + common::url::queryValue(m.UserName) + QStringLiteral("&myemail=");
}

// The agent text leaves out the offer to register, in step with loginFailed, which opens the
// registration only outside that edition.
QString loginFailedMessage(bool agent)
{
    return QStringLiteral("<p style=font-size:10.5pt;><font color=#CC0000>身份验证失败！</font><br>") +
           QStringLiteral("<font style=font-size:9pt>请确信拥有正确的测评会员帐号！\r\n") +
           (agent ? QString() : QStringLiteral("想要现在注册一个新帐号吗？")) + QStringLiteral("</font></p>");
}

namespace {

void loginFailed()
{
    const bool agent = state().AgentEdition;
    LoginRefused();
    const bool confirmed = FrmTipShow(GBShow(loginFailedMessage(agent)), true, false, 30, {}, {}, {}, true, true).Confirmed;
    // Confirming opens the registration in the member edition. A declined tip, and either answer
    // in the agent edition, leads back to typing the name.
    if (confirmed && !agent) {
        RegFormShow();
        return;
    }
    LoginRetypeName();
}

} // namespace

void WebLogin(const QString& name, const QString& password, platform::Form* owner)
{
    ClientState& s = state();
    MemberInfo& m = member();
    // Turns null if the owner window is deleted while the requests run, which is why it is tested
    // again before the window is made topmost.
    QPointer<platform::Form> ownerGuard(owner);
    const QString address = loginAddress(loginRecord(name, password));
    QString answer;
    bool answered = false;
    for (int attempt = 1; attempt <= kLoginAttempts && !answered; ++attempt) {
        try {
            answered = InetFunc(address, answer, ownerGuard, true, false, false, false, false, QStringLiteral("POST"), 25);
        } catch (const common::Error& e) {
            // A thrown error is retried after attempts 1 to 3 and ends the login at the fourth;
            // number 372 ends it at once. Attempts that only return false may use all five and are
            // not reported here.
            if (attempt > 3 || e.number == 372) {
                ErrReport(QStringLiteral("WebLogin"), e.number, e.description, name);
                loginFailed();
                return;
            }
        }
    }
    if (!answered) {
        loginFailed();
        return;
    }
    LoginPBs(25, GBShow(QStringLiteral("正在服务登录 ...")));
    if (!readLoginAnswer(answer, s.AgentEdition, m)) {
        loginFailed();
        return;
    }
    // Must follow readLoginAnswer, which sets the index. That call does not set UserName, so the
    // name used is the one the member record already held.
    selection().IdentityQuery = identityQuery(m);

    if (ownerGuard)
        platform::SetFormTopmost(ownerGuard, true);
    if (platform::Form* login = LoginWindow())
        platform::setMousePointer(login, 11);
    LoginPBs(35, GBShow(QStringLiteral("正在服务登录 ...")));
    LoginPBs(40, GBShow(QStringLiteral("正在服务登录 ...")));
    // Gives the new login its catalogue download back; GettestList checks this count, so the reset
    // has to come first.
    g_catalogueDownloads = 0;
    GettestList();
}

bool PwdCHK(const QString& text)
{
    try {
        // Tested before length and characters, so a listed account passes even where the rules
        // below would refuse it.
        if (common::servicedefaults::staffAccounts().contains(text))
            return true;
        for (QChar c : text)
            if (kRefusedCharacters.contains(c))
                return false;
        // Both ends are included: "abc" passes, "ab" is too short. An exception anywhere above
        // counts as a refusal.
        return text.size() >= 3 && text.size() <= 30;
    } catch (...) {
    }
    return false;
}

void LoginPBs(double percent, const QString& text)
{
    try {
        LoginProgress(percent, text);
    } catch (...) {
    }
}

// ---- Catalogue ---------------------------------------------------------------------------------

QString catalogueCacheFile() { return platform::programFile(QStringLiteral("qemldt.bak")); }

// In spite of the .jpg ending, fetchCatalogue treats what comes from here as zlib data or, failing
// that, as GBK text.
QString catalogueAddress()
{
    return state().MainSite + (state().AgentEdition ? QStringLiteral("/qem/pri/jpg/qem_listtest2006agent.jpg")
                                                    : QStringLiteral("/qem/pri/jpg/qem_listtest2006.jpg"));
}

namespace {

// A catalogue file's text: its lines joined without separators.
bool readCatalogueFile(QString& text)
{
    QFile f(catalogueCacheFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = platform::codepage::fromGbk(f.readAll());
    // Line ends have to go before the stamp is cut off, because that is done by counting
    // characters.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return true;
}

bool isStamp(const QString& text) { return text.size() == 14 && common::num::isNumeric(text); }

} // namespace

bool cachedCatalogue(const QString& listStamp, QString& text)
{
    text.clear();
    // Without a numeric stamp from the login there is nothing to measure the cache against, so it
    // is not used at all.
    if (listStamp.isEmpty() || !common::num::isNumeric(listStamp))
        return false;
    QString all;
    if (!readCatalogueFile(all))
        return false;
    const QString stamp = all.left(14);
    // Between two 14-digit stamps text order equals number order: a cache of "00000000000005" is
    // too old for a login stamp of "00000000000007", while an equal or higher one is used.
    if (!isStamp(stamp) || stamp.compare(listStamp) < 0)
        return false;
    text = all.mid(14);
    return true;
}

namespace {

// Whether a text reads as a catalogue: its first piece unscrambles to the start of a record.
bool opensWithARecord(const QString& catalogue)
{
    // A text without "###" is one single piece, as CteateSomeItem takes it too.
    const qsizetype end = catalogue.indexOf(QLatin1String("###"));
    const QString first = end < 0 ? catalogue : catalogue.left(end);
    return !first.isEmpty() && common::DeCyptSimple(first).startsWith(QLatin1String("<T>"));
}

} // namespace

QString catalogueOfFileText(const QString& fileText, const QString& listStamp)
{
    if (isStamp(fileText.left(14)))
        return fileText.mid(14);
    // A stamp that is not 14 digits, or none: the service's stamp as the login gave it, or 14
    // characters of another form, or no stamp at all, whichever leaves a text that reads as a
    // catalogue. Read wrongly, a stamp spoils the first piece and its tests go missing.
    QStringList readings;
    // The order matters, since the first reading that opens with a record wins. With the stamp
    // "AB12" the text "AB12XYZ###" is tried as "XYZ###", then whole, then without its first 14
    // characters.
    if (!listStamp.isEmpty() && fileText.startsWith(listStamp))
        readings << fileText.mid(listStamp.size());
    readings << fileText << fileText.mid(14);
    for (const QString& text : std::as_const(readings))
        if (opensWithARecord(text))
            return text;
    // No reading opened with a record, so the text goes on whole and the later steps have to judge
    // it.
    return fileText;
}

QString catalogueRetryQuestion()
{
    return QStringLiteral("很抱歉，在准备开始测验的时候遇到一点麻烦。\r\n您需要重新尝试执行一次本操作吗？否则将会退出本程序！\r\n"
                          "如果问题依旧，请联系QEM客户服务部门解决！\r\n\r\n确定要重新尝试一次吗？");
}

namespace {

// Fetches the catalogue file from the service and inflates it (three tries with pauses, as a
// request that is not patient). The text is the inflated file's catalogue, or the raw answer
// when it does not inflate; false when no try was answered.
bool fetchCatalogue(QString& catalogue, QString& fetched)
{
    const RetryPattern pattern = retryPattern(false);
    const QString address = catalogueAddress();
    for (int tryCount = 1; tryCount <= pattern.tries; ++tryCount) {
        QByteArray bytes;
        bool answered = false;
        {
            // Each try gets its own connection object, which the inner block destroys before the
            // pause.
            platform::Inet inet;
            inet.setProxy(state().ProxyAddress + QLatin1Char(':') + state().ProxyPort);
            inet.setRequestTimeout(25);
            bytes = inet.OpenURLBytes(address);
            // An answer with an error status of 400 or above counts as no answer, so an error page
            // is not taken for a catalogue.
            answered = inet.outcome() == platform::Inet::Outcome::Completed && inet.responseCode() < 400;
        }
        if (answered) {
            QByteArray inflated;
            // Only data that inflates is written to the cache, in its inflated form. A cache file
            // that cannot be opened does not matter here, as the text is taken from memory.
            if (common::inflateZlib(bytes, &inflated, kCatalogueCap) == common::InflateResult::Ok) {
                QFile cache(catalogueCacheFile());
                if (cache.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    cache.write(inflated);
                fetched = platform::codepage::fromGbk(inflated);
            } else {
                fetched = platform::codepage::fromGbk(bytes);
            }
            fetched.remove(QStringLiteral("\r\n"));
            catalogue = catalogueOfFileText(fetched, member().ListStamp);
            return true;
        }
        if (tryCount < pattern.tries)
            LoopTime(pattern.pauseSeconds);
    }
    // Cleared so that the error message built by the caller does not quote an earlier answer.
    fetched.clear();
    return false;
}

bool askRetry(const QString& question)
{
    return FrmTipShow(question, true, false, 30, {}, {}, {}, true, true).Confirmed;
}

void openMainWindow()
{
    const ClientState& s = state();
    if (s.AgentEdition) {
        LoadMainWindow(MainWindowKind::Agent);
        // Without its cache file the agent edition has to get the catalogue from the service again
        // at its next login.
        QFile::remove(catalogueCacheFile());
    } else if (member().AssignedTests != 0) {
        LoadMainWindow(MainWindowKind::Simple);
    } else {
        LoadMainWindow(MainWindowKind::Full);
    }
    LoginPBs(100, GBShow(QStringLiteral("完成登录 ...")));
}

void endThroughLogin(const QString& description, const QString& details)
{
    // The window is hidden before the report and unloaded after it. The guard is tested a second
    // time because the window may be gone by then.
    QPointer<platform::Form> login = LoginWindow();
    if (login)
        login->hide();
    ErrReport(QStringLiteral("GettestList"), common::err::Custom, description, details);
    if (login)
        login->Unload();
}

void takeCatalogue();

} // namespace

void GettestList() { takeCatalogue(); }

namespace {

void takeCatalogue()
{
    const MemberInfo& m = member();
    // The attempt number and the fetched text stand outside the try block because the handlers at
    // the end put both into their report.
    int attempt = 0;
    QString fetched;
    try {
        QString text;
        // On false the text is empty. If the download allowance is used up as well, it stays empty
        // and the loop below fetches directly.
        if (!cachedCatalogue(m.ListStamp, text) && g_catalogueDownloads < kCatalogueDownloads) {
            ++g_catalogueDownloads;
            // Cleared before the end action is set and the download starts; a flag left from an
            // earlier login would let an old cache file be read.
            g_downloadTaken = false;
            state().JobWord = QLatin1String(kJobList);
            // The poller has inflated the file over itself when it calls this.
            setJobEndAction(QLatin1String(kJobList), [](const QString&) { g_downloadTaken = true; });
            QPointer<FrmDllState_Other> poller = FrmDllState_Other::instance();
            FileDownload(poller, state().ProxyAddress, state().ProxyPort, catalogueCacheFile(), catalogueAddress(), QString(),
                         0, QStringLiteral("Initializing QEM System ..."), false, false);
            // The job has ended when the download returns, but its poller hands the file on at
            // its next tick: wait for that rather than fetching the catalogue a second time.
            platform::waitUntil(
                [&] { return g_downloadTaken || !poller || !poller->isLoaded() || !poller->TmrState()->isEnabled(); },
                5000);
            QString all;
            if (g_downloadTaken && readCatalogueFile(all))
                text = catalogueOfFileText(all, m.ListStamp);
            // A download that gave nothing that inflates leaves the attempts to fetch it themselves.
        }

        LoginPBs(50, GBShow(QStringLiteral("正在登录QEM服务 ...")));
        const QString question = GBShow(catalogueRetryQuestion());
        // Raises the Custom error that the inner handler passes on to the outer one, which ends
        // the login. After a first fetch without an answer the text is "INET () AND TRY 1".
        const auto giveUp = [&](const QString& word) {
            common::raise(common::err::Custom, word + fetched.left(100) + QStringLiteral(") AND TRY ") + QString::number(attempt));
        };
        // Left by the break after a built table or by an error. Setting attempt to 0 starts a new
        // series, because the loop's own increment makes it 1 again.
        for (attempt = 1;; ++attempt) {
            try {
                // fetchCatalogue has already made its own tries with pauses, so an unanswered
                // fetch leads straight to the question.
                if (text.isEmpty() && !fetchCatalogue(text, fetched)) {
                    if (askRetry(question)) {
                        attempt = 0;
                        continue;
                    }
                    giveUp(QStringLiteral("INET ("));
                }
                LoginPBs(55, GBShow(QStringLiteral("正在准备心理测验 ...")));
                // The text is moved out so that a failed round finds it empty and fetches anew;
                // left in place, the same bad catalogue would be read again each time.
                const QString source = text;
                text.clear();
                QString list;
                int count = 0;
                const bool pieces = CteateSomeItem(source, list, count);
                if (pieces) {
                    LoginPBs(85, GBShow(QStringLiteral("正在加载心理测验列表 ...")));
                    if (CreateTestList(list))
                        break;
                }
                // A catalogue that fails its checks is not kept: the next try fetches it anew,
                // and so does the next start should every try fail.
                QFile::remove(catalogueCacheFile());
                // Failures 1 to 3 pause and go on, the fourth asks. A confirmed question allows
                // another four.
                if (attempt <= 3) {
                    LoopTime(3);
                    continue;
                }
                if (askRetry(question)) {
                    attempt = 0;
                    continue;
                }
                giveUp(pieces ? QStringLiteral("CREATE IN (") : QStringLiteral("ITEM IN ("));
            } catch (const common::Error& e) {
                // Custom marks the decision to give up. The errors CteateSomeItem and
                // CreateTestList raise themselves do not arrive here, as both catch them and
                // return false.
                if (e.number == common::err::Custom)
                    throw;
                if (attempt > 3) {
                    // Thrown inside a handler, the new error skips this inner try and goes to the
                    // outer handler.
                    if (!askRetry(question))
                        throw common::Error{common::err::Custom, e.description};
                    attempt = 0;
                } else {
                    LoopTime(3);
                }
            }
        }
        // Still inside the outer try, so an error while the main window loads also ends through
        // the login window.
        openMainWindow();
    } catch (const common::Error& e) {
        endThroughLogin(e.description, fetched + QLatin1Char('/') + QString::number(attempt));
    } catch (const std::exception& e) {
        endThroughLogin(QString::fromLocal8Bit(e.what()), fetched + QLatin1Char('/') + QString::number(attempt));
    }
}

} // namespace

bool CteateSomeItem(const QString& text, QString& list, int& count)
{
    list.clear();
    count = 0;
    try {
        static const QString separator = QStringLiteral("###");
        QList<QString> pieces;
        if (!text.contains(separator)) {
            pieces << text;
        } else {
            int from = 0;
            // Each "###" closes a piece: "AA###BB###" is cut at 2 and 7 into "AA" and "BB", with
            // from moving to 5 and then 10.
            for (int at = int(text.indexOf(separator)); at >= 0; at = int(text.indexOf(separator, from))) {
                pieces << text.mid(from, at - from);
                from = at + int(separator.size());
            }
        }
        for (const QString& piece : pieces) {
            // After an error list and count keep what was joined so far; callers have to go by the
            // return value.
            list += common::DeCyptSimple(piece);
            ++count;
            // Moves the bar from 55 towards 85: 150 pieces give 70 and 300 give 85, the value the
            // caller shows next.
            LoginPBs(55 + count / 300.0 * 30, GBShow(QStringLiteral("正在准备心理测验 ...")));
            platform::pump();
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CteateSomeItem"), e.number, e.description,
                  text.left(100) + QStringLiteral(" - ") + QString::number(count));
    }
    return false;
}

bool CreateTestList(const QString& listText)
{
    QString record;
    int rows = 0;
    try {
        // Checked before the table is cleared, so a text without a single record leaves the old
        // table standing.
        if (!listText.contains(QStringLiteral("<T>")))
            common::raise(common::err::Custom, QStringLiteral("<T> NO!"));
        // A record that fails further down leaves the rows before it in the table; this clearing
        // removes them on the next try.
        clearTestTable();
        QString list = listText;
        static const QString close = QStringLiteral("</T>");
        while (!list.isEmpty()) {
            GetTagValue(list, QStringLiteral("T"), record);
            const int end = int(list.indexOf(close));
            // Cuts behind the closing tag just read. When none is left the list becomes empty,
            // which ends the loop.
            list = end < 0 ? QString() : list.mid(end + close.size());
            if (!record.isEmpty()) {
                const QStringList f = record.split(QLatin1Char('@'));
                // Fields 0 to 7 are read below, so a shorter record fails the whole catalogue and
                // is not merely skipped.
                if (f.size() < 8)
                    common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
                TestRec t;
                t.TestId = wholeNumber(f[0]);
                t.TestName = f[1];
                // Only the part before the point counts: "12.50" becomes 12.
                t.Price = wholeNumber(f[2].section(QLatin1Char('.'), 0, 0));
                t.ItemCount = wholeNumber(f[3]);
                if (!common::num::itemCountInRange(t.ItemCount))
                    common::raise(common::err::Overflow, QStringLiteral("Item count out of range"));
                const qint32 category = wholeNumber(f[4]);
                // A category of 0 is filed under 1.
                t.Category = common::num::toInt16(category == 0 ? 1 : category);
                t.Charged = wholeNumber(f[5]);
                t.Rating = common::num::toInt16(wholeNumber(f[6]));
                // The service's figure is scaled by 3.3, so "10" is stored as 33.
                t.Popularity = common::num::cLng(common::num::toDouble(f[7]) * 3.3);
                // The same unmarked state that applyDoneList resets rows to before it marks them.
                t.UsedState = 2;
                t.PaidAmount = 0;
                testTable().append(t);
                ++rows;
            }
            platform::pump();
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CreateTestList"), e.number, e.description, record + QStringLiteral(" - ") + QString::number(rows));
    }
    return false;
}

// ---- Done list ---------------------------------------------------------------------------------

void applyDoneList(const QString& answer)
{
    QVector<TestRec>& table = testTable();
    // Old marks go first, so a test missing from the new answer loses its mark and an empty answer
    // clears them all.
    for (int i = 1; i < table.size(); ++i) {
        table[i].UsedState = 2;
        table[i].DoneDate.clear();
        table[i].PaidAmount = 0;
    }
    if (answer.isEmpty())
        return;
    // The number of "</D>" tags limits the rounds, while each round reads one T record and cuts
    // behind its "</T>".
    const int groups = int(answer.count(QStringLiteral("</D>")));
    QString rest = answer;
    static const QString close = QStringLiteral("</T>");
    for (int g = 0; g < groups; ++g) {
        QString record;
        GetTagValue(rest, QStringLiteral("T"), record);
        if (record.isEmpty())
            return;
        const int end = int(rest.indexOf(close));
        rest = end < 0 ? QString() : rest.mid(end + close.size());
        const QStringList f = record.split(QLatin1Char('@'));
        if (f.size() < 6)
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // A done test that is no longer in the catalogue is passed over.
        const int row = GetTestIndex(wholeNumber(f[0]));
        if (row <= 0)
            continue;
        TestRec& t = testTable()[row];
        t.PaidAmount = wholeNumber(f[2]);
        // A free test, or a charged one with a payment, takes the answer's state and date. A
        // charged test with nothing paid keeps state 2 and an empty date.
        if (t.Charged == 0 || t.PaidAmount != 0) {
            t.UsedState = wholeNumber(f[3]);
            // The answer's date lacks its century digits, so "06" at its start becomes "2006".
            t.DoneDate = QStringLiteral("20") + f[1];
        }
        t.DoneFieldA = wholeNumber(f[4]);
        t.DoneFieldB = wholeNumber(f[5]);
    }
}

bool GetListDone(QWidget* owner, qint32 index)
{
    const QString address = state().MainSite + QStringLiteral("/qem/pri/qem_donelist2005.asp?id=") + QString::number(index) +
                            QStringLiteral("&v=") + revision();
    const QString question = QStringLiteral("QEM网络遇到错误，是否需要重新尝试？");
    QString answer;
    for (int attempt = 1;; ++attempt) {
        try {
            if (!InetFunc(address, answer, owner, true, false, false, true, false, QStringLiteral("GET"), 25)) {
                // Three failures are followed by a pause, the fourth by the question. Declining
                // raises Custom, which the handler below turns into the fatal notice.
                if (attempt <= 3) {
                    LoopTime(3);
                    continue;
                }
                if (FrmTipShow(question, true, false, 30, {}, {}, {}, true, true).Confirmed) {
                    attempt = 0;
                    continue;
                }
                common::raise(common::err::Custom, QStringLiteral("ListDone Faile!!/") + answer.left(120));
            }
            LoginPBs(95, GBShow(QStringLiteral("正在设置用户个人信息 ...")));
            // An answer that cannot be read raises here and is requested again like a failed call;
            // the marking starts with a reset, so the repeat begins from unmarked rows.
            applyDoneList(answer);
            return true;
        } catch (const common::Error& e) {
            if (e.number == common::err::Custom) {
                if (platform::Form* login = LoginWindow())
                    login->hide();
                ErrEnd(QStringLiteral("GetListDone"), e.description, answer, e.number);
                return false;
            }
            if (attempt > 3) {
                if (!FrmTipShow(question, true, false, 30, {}, {}, {}, true, true).Confirmed) {
                    if (platform::Form* login = LoginWindow())
                        login->hide();
                    ErrEnd(QStringLiteral("GetListDone"), e.description, answer, e.number);
                    return false;
                }
                attempt = 0;
            } else {
                LoopTime(3);
            }
        }
    }
}

// ---- Rows --------------------------------------------------------------------------------------

int GetTestIndex(qint32 id)
{
    try {
        const QVector<TestRec>& table = testTable();
        // Rows count from 1, which leaves 0 free to mean not found. With a repeated id the first
        // row wins.
        for (int i = 1; i < table.size(); ++i) {
            if (table[i].TestId == id)
                return i;
            // Other handlers may run here and change the table, so its size is read again in each
            // round.
            platform::pump();
        }
    } catch (...) {
    }
    return 0;
}

void SelectsTests(int selector, QVector<qint32>& rows, bool filter, bool charged)
{
    Q_UNUSED(charged)
    rows.clear();
    try {
        if (selector == 15) {
            const QVector<TestRec>& table = testTable();
            for (int i = 1; i < table.size(); ++i) {
                const TestRec& t = table[i];
                // A row with Charged 5, PaidAmount 5 and UsedState 2 is taken; with nothing paid,
                // or with UsedState 1, it is not.
                if (t.Charged != 0 && t.PaidAmount > 0 && t.UsedState != 1)
                    rows.append(i);
            }
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("SelectsTests"), e.number, e.description,
                  QString::number(selector) + QStringLiteral(" - ") + (filter ? QStringLiteral("True") : QStringLiteral("False")));
    }
    // Gives callers at least one entry to read; 0 is no test row, matching GetTestIndex. Other
    // selectors end here too.
    if (rows.isEmpty())
        rows.append(0);
}

void resetLoginCalls()
{
    g_catalogueDownloads = 0;
    g_downloadTaken = false;
}

} // namespace qemm
