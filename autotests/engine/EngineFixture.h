#pragma once

#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "outside/language/LanguageAccess.h"
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "support/ManualTime.h"
#include "support/ScopedClock.h"
#include "support/ServedComponents.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedTips.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/QEMTESTCLS.h"
#include "tests/engine/TestRunState.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Items of a run as the client writes them: each text followed by "@#$@".
inline QString itemList(int n)
{
    QString list;
    for (int i = 1; i <= n; ++i)
        list += QStringLiteral("Item %1@#$@").arg(i);
    return list;
}

// A program folder of its own, the manual clock, scripted boxes, and the test library's class
// made in this process; windows left open are closed at the end.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_dir.path());
        // Every run starts by creating the language library's object.
        if (m_withLanguageLibrary)
            ASSERT_TRUE(installLanguageLibrary());
        common::clearRecordedReports();
    }

    static bool installLanguageLibrary()
    {
        return !installServedComponent(QLatin1String(outside::language::kFileName), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty();
    }

    void TearDown() override
    {
        // A run still going asks its quit question as the class ends: nobody answers it here.
        platform::TipBoxScript unanswered;
        m_cls.release();
        platform::unloadForms(QString::fromLatin1(qemtest::kOwner), platform::UnloadMode::Code, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setSetting(QStringLiteral("ProgramFolder"), QString());
        platform::setSetting(QStringLiteral("Screen/TwipsPerPixel"), QVariant());
    }

    qemtest::TestRunState& rs() { return qemtest::runState(); }
    platform::ManualClock& clock() { return **m_clock; }
    QString folder() const { return m_dir.path(); }

    // Creates the class and writes AL to PL as the client does (RL not yet).
    platform::ObjectRef& makeClass(qint32 testIndex, int items, const QString& testName = QStringLiteral("Probe test"))
    {
        m_cls.release(); // as the client does before it creates the next one
        m_cls = platform::ObjectRef::fromObject(std::make_unique<qemtest::QEMTESTCLS>(), QStringLiteral("DLL_QEM.QEMTESTCLS"));
        m_cls.set(QStringLiteral("AL"), QString());
        m_cls.set(QStringLiteral("BL"), QString());
        m_cls.set(QStringLiteral("CL"), QString()); // no service: reports stay in the process
        m_cls.set(QStringLiteral("DL"), QStringLiteral("/qem/pri/qem_error.asp"));
        m_cls.set(QStringLiteral("EL"), testName);
        m_cls.set(QStringLiteral("FL"), QStringLiteral("Probe Title"));
        m_cls.set(QStringLiteral("GL"), testIndex);
        m_cls.set(QStringLiteral("HL"), QString(items * 2, QLatin1Char('0')));
        m_cls.set(QStringLiteral("il"), items);
        m_cls.set(QStringLiteral("jl"), itemList(items));
        m_cls.set(QStringLiteral("KL"), QStringLiteral("<br>Read each item.<br>Answer quickly.<br>"));
        m_cls.set(QStringLiteral("LL"), 1);
        m_cls.set(QStringLiteral("ML"), QStringLiteral("Quorvel"));
        m_cls.set(QStringLiteral("nl"), QStringLiteral("宋体"));
        m_cls.set(QStringLiteral("OL"), QStringLiteral("[C] Quorvel;All rights reserved"));
        m_cls.set(QStringLiteral("PL"), common::token::buildTestToken(testName, QStringLiteral("member01")));
        m_cls.set(QStringLiteral("QL"), QStringLiteral("<ID>77</ID><AG>0</AG><OP></OP><OI>0</OI><GI>0</GI>"));
        return m_cls;
    }
    // The RL write: starts the run (the introduction page opens).
    void start() { m_cls.set(QStringLiteral("RL"), QStringLiteral("member01")); }
    QString state() { return m_cls.get(QStringLiteral("AG")).toString(); }
    // Presses start on the introduction page the run opened: the test window it loaded.
    template <class Window>
    Window* pressStart()
    {
        auto* face = qobject_cast<qemtest::FrmFace*>(
            platform::findForm(QStringLiteral("FrmFace"), QString::fromLatin1(qemtest::kOwner)));
        EXPECT_NE(face, nullptr);
        if (!face)
            return nullptr;
        face->CmdStartClick(4);
        auto* w = qobject_cast<Window*>(rs().CurrentTestForm.data());
        EXPECT_NE(w, nullptr);
        return w;
    }

    platform::ObjectRef m_cls;
    bool m_withLanguageLibrary = true; // a fixture of runs without it clears this in its constructor
    std::unique_ptr<ScopedManualClock> m_clock = std::make_unique<ScopedManualClock>();
    QTemporaryDir m_dir;
};
