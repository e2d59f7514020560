/*
 * Takes a member through a whole test as a user would: log in, open the introduction, pay if
 * needed, hand over to the test library, answer to the end and look up the stored result.
 * startTest() must come first, since it sets the test id and returns the window that the clicking
 * and answering methods work on. Time passes on the manual clock, which answerToTheEnd() moves on
 * in steps between its clicks. Waits for the client or the service poll a condition and give up
 * after a limit.
 */
#include "TestRoad.h"

#include "IntroTools.h"
#include "support/Desktop.h"
#include "support/ManualTime.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"

#include "client/core/HandOver.h"
#include "client/core/TestTable.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "platform/TipBoxScript.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kEngineOwner = QStringLiteral("QEM2010");
const QString kMember = QStringLiteral("zhangwei");
const QString kPassword = QStringLiteral("zw2024pass");

} // namespace

TestRoadTest::TestRoadTest() = default;

// The order matters: screens are saved while the library's windows are still open, then the
// library is released, then the session ends. Desktop faults turn the test into a skipped one only
// if nothing failed, so they cannot hide a failure.
void TestRoadTest::TearDown()
{
    // On the desktop, what the X server was asked for on the road.
    desktop::KnownFaults faults;
    desktop::noteOversizedWindows(faults, QStringLiteral("issue 42"));
    // The screen the run ended on (or broke off at), for review beside the item screens.
    if (m_testId > 0) {
        const QList<platform::Form*> forms = platform::openForms(kEngineOwner);
        for (platform::Form* f : forms)
            if (f->name().startsWith(QLatin1String("FrmTest")) && f->isVisible())
                saveScreen(f, QStringLiteral("test%1-end").arg(m_testId), MeantOneColour{.window = true});
    }
    qemm::testLibraryObject().release();
    clienttest::ClientSessionTest::TearDown();
    if (faults.any() && !HasFailure())
        GTEST_SKIP() << faults.text();
}

qint64 TestRoadTest::memberIndex() const { return qemm::member().UserIndex.toLongLong(); }

platform::Form* TestRoadTest::startTest(qint32 testId)
{
    m_testId = testId;
    logInMember(kMember, kPassword);
    // A fatal assertion inside logInMember() leaves only that function, so the failure has to be
    // asked for here.
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    const int row = clienttest::rowOf(testId);
    EXPECT_GT(row, 0) << "test " << testId << " is not in the catalogue";
    if (row <= 0)
        return nullptr;
    // A charged test not paid yet is paid from the balance before its question page.
    const qemm::TestRec rec = qemm::testTable()[row];
    // The row and the balance are read before the payment, because both are needed afterwards to
    // check what was taken.
    const bool pays = rec.PaidAmount == 0 && rec.Charged == 1;
    const qint64 balance = qemm::member().Balance;
    qemm::FrmIntro* intro = clienttest::openIntroduction(testId);
    EXPECT_NE(intro, nullptr) << "the introduction of test " << testId << " did not open";
    if (!intro)
        return nullptr;
    {
        ScriptedTips tips; // a free test asks nothing before its question page
        // Two boxes come up when paying, first the question whether to pay now and then the notice
        // of success. Both answers must be queued before the click that starts the payment.
        if (pays)
            tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"))
                .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"));
        intro->PicSubCmd_Click(4);
        EXPECT_TRUE(clienttest::answerQuestionPage(intro)) << "the question page was not reached";
    }
    // The client's copy and the service's database must agree: a balance of 100 and a price of 30
    // leave 70 in both.
    if (pays) {
        EXPECT_GT(rec.Price, 0);
        EXPECT_EQ(qemm::member().Balance, balance - rec.Price) << "the test was not paid from the balance";
        EXPECT_EQ(store().memberByIndex(memberIndex())->balance, balance - rec.Price);
    }
    platform::Form* face = nullptr;
    // The hand-over is complete only when the library's first window is visible and the client's
    // introduction is gone; either alone can be true halfway through.
    const bool handedOver = clienttest::eventually([&] {
        face = platform::findForm(QStringLiteral("FrmFace"), kEngineOwner);
        return face && face->isVisible() && qemm::FrmIntro::current() == nullptr;
    });
    EXPECT_TRUE(handedOver) << "the test library did not show its introduction";
    if (!handedOver)
        return nullptr;
    QWidget* start = face->findChild<QWidget*>(QStringLiteral("PicSubCmd(4)"));
    EXPECT_NE(start, nullptr);
    if (!start)
        return nullptr;
    desktop::click(start, QPoint(5, 5));
    // The window the library loaded is its newest form.
    const QList<platform::Form*> forms = platform::openForms(kEngineOwner);
    // The library's introduction can be in this list too, so the name decides.
    for (platform::Form* f : forms)
        if (f->name().startsWith(QLatin1String("FrmTest")))
            return f;
    return nullptr;
}

platform::Form* TestRoadTest::window(const QString& name) const { return platform::findForm(name, kEngineOwner); }

QVariant TestRoadTest::library(const QString& member)
{
    platform::ObjectRef& obj = qemm::testLibraryObject();
    // Without a library object the result is an invalid QVariant, so callers can ask at any moment
    // of the run.
    return obj.isNull() ? QVariant() : obj.get(member);
}

void TestRoadTest::advance(qint64 ms) { advanceClock(*m_clock, ms); }

void TestRoadTest::click(platform::Form* window, const QString& control)
{
    QWidget* w = window ? window->findChild<QWidget*>(control) : nullptr;
    ASSERT_NE(w, nullptr) << control.toStdString();
    desktop::click(w, QPoint(10, 10));
}

void TestRoadTest::key(platform::Form* window, int qtKey)
{
    ASSERT_NE(window, nullptr);
    desktop::key(window, qtKey);
}

// The result reaches the store some time after the run ends, so this waits for a first row. No row
// in time gives nullopt, which differs from a stored but empty result.
std::optional<service::ResultRow> TestRoadTest::storedResult(qint32 testId)
{
    const qint64 member = memberIndex();
    const bool stored = clienttest::eventually([&] { return store().resultCount(member, testId) > 0; }, 60000);
    if (!stored)
        return std::nullopt;
    return store().latestResult(member, testId);
}

QStringList TestRoadTest::runLogCodes()
{
    QStringList codes;
    for (const service::LogRow& row : store().logs(memberIndex()))
        if (row.kind == QLatin1String("progress"))
            codes << row.text;
    return codes;
}

QString TestRoadTest::saveScreen(platform::Form* window, const QString& name, const MeantOneColour& meant)
{
    return saveReviewScreen(window, name, meant);
}

// A control that is missing, hidden or disabled gives null, so callers can treat all three as not
// on offer.
QWidget* TestRoadTest::enabledControl(platform::Form* window, const QString& name)
{
    QWidget* c = window ? window->findChild<QWidget*>(name) : nullptr;
    return c && c->isVisible() && c->isEnabled() ? c : nullptr;
}

// Picks the answer with the lowest rank, which depends on names and not on the order of the child
// widgets.
QWidget* TestRoadTest::offeredAnswer(platform::Form* window)
{
    // The click areas laid over answer boxes first, the figures that only show a choice last.
    static const QStringList kinds{QStringLiteral("ImgSel"), QStringLiteral("CmdSel"), QStringLiteral("PicSel"),
                                   QStringLiteral("OPT"), QStringLiteral("PicAim")};
    static const QRegularExpression answerName(QStringLiteral(R"(^(ImgSel|CmdSel|PicSel|OPT|PicAim)\((\d+)\)$)"));
    if (!window)
        return nullptr;
    QWidget* best = nullptr;
    int bestRank = 0;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        const QRegularExpressionMatch m = answerName.match(c->objectName());
        if (!m.hasMatch() || !c->isVisible() || !c->isEnabled() || c->width() <= 0 || c->height() <= 0)
            continue;
        // The kind outweighs the index as long as indexes stay below 1000: ImgSel(3) ranks 3,
        // CmdSel(1) ranks 1001 and PicAim(2) ranks 4002, so ImgSel(3) is taken.
        const int rank = int(kinds.indexOf(m.captured(1))) * 1000 + m.captured(2).toInt();
        if (!best || rank < bestRank) {
            best = c;
            bestRank = rank;
        }
    }
    return best;
}

// Each turn moves the clock by one step and then does at most one thing, in this order: the start
// button, the next button, the member's own move, a click on an offered answer. The state returned
// is still "DOING." when the time ran out or the window went away during the run.
QString TestRoadTest::answerToTheEnd(platform::Form* window, const QString& screenName, const Member& member)
{
    // Every box the run asks is confirmed: instructions, the start's confirmation, feedback.
    platform::TipBoxScript boxes;
    for (int i = 0; i < 2000; ++i)
        boxes.answer(platform::TipBoxAnswer::Confirm);
    platform::MsgBoxScript messages;
    const qint64 start = m_clock->monotonicMs();
    // The window can be destroyed while the clock moves or a click is handled; the guarded pointer
    // then turns null instead of dangling.
    QPointer<platform::Form> w(window);
    bool itemKept = false;
    bool started = false;
    int answered = 0;
    // The limit counts manual time, not real time: with steps of 500 ms and a limit of 600000 ms
    // there are at most about 1200 turns.
    while (libraryState() == QLatin1String("DOING.") && w && m_clock->monotonicMs() - start < member.maxMs) {
        advance(member.stepMs);
        // Moving the clock can end the run or close the window, so both are checked again before
        // anything is touched.
        if (libraryState() != QLatin1String("DOING.") || !w)
            break;
        // The counter only goes 0, 1, 2: the first answer makes it 1, the turn after it saves the
        // screen and makes it 2, and later answers leave it alone. The picture is therefore taken
        // once, one step after the click.
        if (answered == 1) {
            // What the first answer left on the screen (a window's feedback, or the next item).
            ++answered;
            EXPECT_FALSE(saveScreen(w, screenName + QStringLiteral("-answered")).isEmpty());
        }
        // Pressed once per run, even if the button stays enabled afterwards.
        if (!started) {
            if (QWidget* formal = enabledControl(w, QStringLiteral("CmdStart"))) {
                QTest::mouseClick(formal, Qt::LeftButton, {}, QPoint(5, 5));
                started = true;
                continue;
            }
        }
        if (QWidget* next = enabledControl(w, QStringLiteral("CmdNext"))) {
            QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(5, 5));
            continue;
        }
        QWidget* answer = offeredAnswer(w);
        // Saved before the first answer is given, so the picture shows the item untouched.
        if (!itemKept && (answer || member.move)) {
            itemKept = true;
            EXPECT_FALSE(saveScreen(w, screenName + QStringLiteral("-item")).isEmpty());
        }
        // A move that returns false has done nothing for this turn, and the plain click below gets
        // its chance.
        if (member.move && member.move(w)) {
            answered += answered == 0 ? 1 : 0;
            continue;
        }
        if (answer) {
            // The point stays inside small boxes: a width of 8 gives x = 4, a width of 100 gives
            // 10.
            QTest::mouseClick(answer, Qt::LeftButton, {}, QPoint(qMin(10, answer->width() / 2), qMin(10, answer->height() / 2)));
            answered += answered == 0 ? 1 : 0;
        }
    }
    // The screen the run ended on, before the client lets the library go.
    if (w && w->isVisible())
        EXPECT_FALSE(saveScreen(w, QStringLiteral("test%1-end").arg(m_testId), MeantOneColour{.window = true}).isEmpty());
    return libraryState();
}
