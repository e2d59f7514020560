// The test library as the client meets it: created by its programmatic identifier from a
// program folder where the signed file was registered, driven through its members and its
// windows only.
#include "common/CallerToken.h"
#include "outside/language/LanguageAccess.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "support/ManualTime.h"
#include "support/ScopedClock.h"
#include "support/ScriptedTips.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kOwner = QStringLiteral("QEM2010");

class ComponentRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_dir.path());
        // Every run creates the language library's object, installed beside the test library
        // as the launcher installs it.
        ASSERT_FALSE(installServedComponent(QLatin1String(outside::language::kFileName), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
    }
    void TearDown() override
    {
        m_obj.release();
        platform::setSetting(QStringLiteral("ProgramFolder"), QString());
    }

    // Registers the signed library of a served folder and creates its class.
    void create(const QString& servedFolder)
    {
        const QString target = m_dir.path() + QStringLiteral("/qem2010.dll");
        ASSERT_TRUE(QFile::copy(servedFolder + QStringLiteral("/qem2010.dll"), target));
        ASSERT_EQ(platform::registerComponent(target), platform::RegistrationCode::Registered);
        QString why;
        m_obj = platform::createObject(QStringLiteral("DLL_QEM.QEMTESTCLS"), &why);
        ASSERT_FALSE(m_obj.isNull()) << why.toStdString();
    }

    // The client's writes, AL to RL in its order.
    void handOver(qint32 testIndex, int items, const QString& token, const QString& webBase = {})
    {
        QString list;
        for (int i = 1; i <= items; ++i)
            list += QStringLiteral("Item %1@#$@").arg(i);
        const QList<QPair<QString, QVariant>> writes = {
            {"AL", QString()}, {"BL", QString()}, {"CL", webBase}, {"DL", "/qem/pri/qem_error.asp"},
            {"EL", "Probe test"}, {"FL", "Probe Title"}, {"GL", testIndex}, {"HL", QString(items * 2, '0')},
            {"il", items}, {"jl", list}, {"KL", "Read each item.<br>Answer quickly."}, {"LL", 1},
            {"ML", "Quorvel"}, {"nl", "宋体"}, {"OL", "[C] Quorvel"}, {"PL", token},
            {"QL", "<ID>77</ID><AG>0</AG>"}, {"RL", "member01"}};
        for (const auto& w : writes)
            EXPECT_TRUE(m_obj.set(w.first, w.second)) << w.first.toStdString();
    }

    QString state() { return m_obj.get(QStringLiteral("AG")).toString(); }
    QWidget* control(platform::Form* form, const QString& name) { return form->findChild<QWidget*>(name); }

    ScopedManualClock m_clock;
    QTemporaryDir m_dir;
    platform::ObjectRef m_obj;
};

} // namespace

TEST_F(ComponentRun, ALibraryChecksItsCallerAndReportsTestsItDoesNotCarry)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    // The engine's test library carries one probe window: the build's own carries every test.
    create(QStringLiteral(QEM_ENGINE_TEST_SERVED_DIR));
    EXPECT_EQ(state(), QStringLiteral("DOING."));

    handOver(21, 3, common::token::buildTestToken(QStringLiteral("Other test"), QStringLiteral("member01")));
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    EXPECT_TRUE(platform::openForms(kOwner).isEmpty());
    m_obj.release();

    QString why;
    m_obj = platform::createObject(QStringLiteral("DLL_QEM.QEMTESTCLS"), &why);
    ASSERT_FALSE(m_obj.isNull()) << why.toStdString();
    handOver(22, 3, common::token::buildTestToken(QStringLiteral("Probe test"), QStringLiteral("member01")), service.baseUrl());
    platform::Form* face = platform::findForm(QStringLiteral("FrmFace"), kOwner);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isVisible());
    QWidget* startButton = control(face, QStringLiteral("PicSubCmd(4)"));
    ASSERT_NE(startButton, nullptr);
    QTest::mouseClick(startButton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(state(), QStringLiteral("ERROR."));
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmTest022"), kOwner), nullptr);

    // The report reached the service in the library's form, with its revision.
    const QList<service::LogEntry> reports = service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.at(0).query.startsWith(QStringLiteral("func=DLL_CmdStartClick&errnum=429&errdes=The_test_window_FrmTest022")))
        << reports.at(0).query.toStdString();
    EXPECT_TRUE(reports.at(0).query.endsWith(QStringLiteral("]Probe_test,22&name=member01&ver=1")));
    EXPECT_EQ(reports.at(0).header(QStringLiteral("User-Agents")), QStringLiteral("QEM/1b."));

    m_obj.release();
    EXPECT_TRUE(platform::openForms(kOwner).isEmpty());
}

TEST_F(ComponentRun, ATestWindowRunsTheDisciplineToTheEnd)
{
    create(QStringLiteral(QEM_ENGINE_TEST_SERVED_DIR));
    handOver(21, 4, common::token::buildTestToken(QStringLiteral("Probe test"), QStringLiteral("member01")));
    platform::Form* face = platform::findForm(QStringLiteral("FrmFace"), kOwner);
    ASSERT_NE(face, nullptr);
    QTest::mouseClick(control(face, QStringLiteral("PicSubCmd(4)")), Qt::LeftButton, {}, QPoint(5, 5));
    platform::Form* window = platform::findForm(QStringLiteral("FrmTestProbe"), kOwner);
    ASSERT_NE(window, nullptr);
    advanceClock(*m_clock, 10 + 1000); // start tick and first gap
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(face->isVisible());
    EXPECT_EQ(m_obj.get(QStringLiteral("BG")).toInt(), 1);

    // Item 1 answered with B after 2 s; item 2 times out; items 3 and 4 with A and D.
    advanceClock(*m_clock, 2000);
    QTest::mouseClick(control(window, QStringLiteral("PicSel(1)")), Qt::LeftButton, {}, QPoint(10, 10));
    advanceClock(*m_clock, 400);
    EXPECT_EQ(m_obj.get(QStringLiteral("BG")).toInt(), 2);
    advanceClock(*m_clock, 11 * 1000 + 400);
    advanceClock(*m_clock, 700);
    QTest::mouseClick(control(window, QStringLiteral("PicSel(0)")), Qt::LeftButton, {}, QPoint(10, 10));
    advanceClock(*m_clock, 400 + 900);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    QTest::mouseClick(control(window, QStringLiteral("PicSel(3)")), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(m_obj.get(QStringLiteral("BG")).toInt(), 4);

    // In stored order: the answers and whole-millisecond times of the four items.
    const QString answers = m_obj.get(QStringLiteral("CG")).toString();
    const QString times = m_obj.get(QStringLiteral("DG")).toString();
    ASSERT_EQ(answers.size(), 8);
    QStringList codes;
    for (int i = 0; i < 8; i += 2)
        codes << answers.mid(i, 2);
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"01", "02", "04", "09"}));
    EXPECT_EQ(codes.at(3), QStringLiteral("04")); // the last item is shown last
    QStringList ms = times.split(QLatin1Char('.'));
    ASSERT_EQ(ms.size(), 5);
    EXPECT_EQ(ms.at(3), QStringLiteral("900"));
    EXPECT_EQ(ms.at(4), QString());
    const QList<QPair<QString, QString>> byCode = {{"02", "2000"}, {"09", "11000"}, {"01", "700"}};
    for (const auto& c : byCode)
        EXPECT_EQ(ms.at(codes.indexOf(c.first)), c.second) << c.first.toStdString();

    ScriptedTips tips; // released after "END.": nothing is asked
    m_obj.release();
    EXPECT_TRUE(platform::openForms(kOwner).isEmpty());
}
