#include "TestRoad.h"

#include "IntroTools.h"
#include "support/Desktop.h"
#include "support/ManualTime.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"

#include "client/core/HandOver.h"
#include "platform/Component.h"
#include "platform/Form.h"

#include <QDir>
#include <QTest>

namespace {

const QString kEngineOwner = QStringLiteral("QEM2010");
const QString kMember = QStringLiteral("zhangwei");
const QString kPassword = QStringLiteral("zw2024pass");

} // namespace

TestRoadTest::TestRoadTest() = default;

void TestRoadTest::TearDown()
{
    // On the desktop, what the X server was asked for on the road.
    desktop::KnownFaults faults;
    desktop::noteOversizedWindows(faults, QStringLiteral("issue 42"));
    qemm::testLibraryObject().release();
    clienttest::ClientSessionTest::TearDown();
    if (faults.any() && !HasFailure())
        GTEST_SKIP() << faults.text();
}

qint64 TestRoadTest::memberIndex() const { return qemm::member().UserIndex.toLongLong(); }

platform::Form* TestRoadTest::startTest(qint32 testId)
{
    logInMember(kMember, kPassword);
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    EXPECT_GT(clienttest::rowOf(testId), 0) << "test " << testId << " is not in the catalogue";
    qemm::FrmIntro* intro = clienttest::openIntroduction(testId);
    EXPECT_NE(intro, nullptr) << "the introduction of test " << testId << " did not open";
    if (!intro)
        return nullptr;
    {
        ScriptedTips tips; // a free test asks nothing before its question page
        intro->PicSubCmd_Click(4);
        EXPECT_TRUE(clienttest::answerQuestionPage(intro)) << "the question page was not reached";
    }
    platform::Form* face = nullptr;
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
    for (platform::Form* f : forms)
        if (f->name().startsWith(QLatin1String("FrmTest")))
            return f;
    return nullptr;
}

platform::Form* TestRoadTest::window(const QString& name) const { return platform::findForm(name, kEngineOwner); }

QVariant TestRoadTest::library(const QString& member)
{
    platform::ObjectRef& obj = qemm::testLibraryObject();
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
