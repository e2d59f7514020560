#pragma once

#include "EngineFixture.h"

#include "tests/engine/TestProcess.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QStringList>
#include <QTest>

// A test window linked in, started from the engine's introduction page with the given item
// texts on the manual clock.
class WindowTest : public EngineTest {
protected:
    // Writes the items as the client does (each followed by "@#$@"), opens the introduction
    // page of the test and presses start: the window it loaded.
    template <class Window>
    Window* openWindow(qint32 testIndex, const QStringList& items, int timeoutLimit, const QString& webBase = {},
                       const QString& responseCodes = {})
    {
        QString list;
        for (const QString& item : items)
            list += item + QStringLiteral("@#$@");
        makeClass(testIndex, int(items.size()));
        m_cls.set(QStringLiteral("jl"), list);
        m_cls.set(QStringLiteral("LL"), timeoutLimit);
        m_cls.set(QStringLiteral("CL"), webBase);
        if (!responseCodes.isEmpty())
            m_cls.set(QStringLiteral("HL"), responseCodes);
        start();
        return pressStart<Window>();
    }

    // Waits until the item on screen has been shown for ms (its stopwatch), then clicks the
    // control.
    void clickAt(QWidget* control, int ms)
    {
        advanceClock(clock(), ms - qemtest::TimeSpan());
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
    }
    // Runs the clock until the item on screen has been shown for ms.
    void waitItemTime(int ms) { advanceClock(clock(), ms - qemtest::TimeSpan()); }

    QString answers() { return m_cls.get(QStringLiteral("CG")).toString(); }
    QString times() { return m_cls.get(QStringLiteral("DG")).toString(); }
};

// The same with the draws of the run from a fixed sequence (a fixture may seed it anew).
class SeededWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        qemtest::installRandomSource(&m_random);
    }
    void TearDown() override
    {
        qemtest::installRandomSource(nullptr);
        WindowTest::TearDown();
    }

    qemtest::SeededRandom m_random{20260302};
};
