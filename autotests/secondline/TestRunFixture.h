#pragma once

// The second line started as its hosts start it, against the real service in this process, in
// the real browser engine, under the manual clock, with scripted message boxes: the page folder
// then holds the test-list library's slider script and style sheet that the test pages load.
#include "PageMouse.h"
#include "common/ErrorReport.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MainState.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/Windows.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/SecondLineHost.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

class TestRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        ASSERT_TRUE(m_service.start());
        serveComponents(m_service, servedComponents({QEM_SERVED_DIR}));
        ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QEM_SERVED_DIR}).isEmpty());
        ASSERT_FALSE(installServedComponent(QStringLiteral("ZUB_TestList.dll"), {QEM_SERVED_DIR}).isEmpty());
        zub::installWindows();
        m_host = std::make_unique<SecondLineHost>(m_service.baseUrl());
        const QString answer = m_host->queryVersion();
        ASSERT_TRUE(answer.contains(QStringLiteral("<INFO>1</INFO>")));
        m_host->object() = platform::ObjectRef::fromObject(std::make_unique<zub::ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
        common::installReporter({});
        common::clearRecordedReports();
        ASSERT_EQ(m_host->start(answer), QStringLiteral("TEST."));
        ASSERT_TRUE(platform::waitUntil([] { return zub::highestTestId() > 0 && zub::FrmMain::current(); }, 120000));
        zub::resetCurrentRecords();
    }
    void TearDown() override
    {
        m_host.reset();
        platform::pumpFor(0);
        zub::seams() = zub::Seams();
        zub::resetCurrentRecords();
        m_service.stop();
    }

    static QPoint centreOf(platform::WebPane* pane, const QString& id) { return pagemouse::centreOf(pane, id); }
    static QWidget* input(platform::WebPane* pane) { return pagemouse::input(pane); }
    static bool drag(platform::WebPane* pane, const QString& id, int dx, const QString& target, const QString& expected)
    {
        return pagemouse::drag(pane, id, dx, target, expected);
    }
    // Clicks an element with the mouse, the way the member does.
    static void click(platform::WebPane* pane, const QString& id)
    {
        ASSERT_TRUE(platform::waitUntil([&] { return pane->hasElement(id); }, 20000)) << id.toStdString();
        QTest::mouseClick(input(pane), Qt::LeftButton, {}, centreOf(pane, id));
    }

    ScopedManualClock m_clock{QDateTime(QDate(2025, 5, 30), QTime(8, 0, 0))};
    ServiceFixture m_service;
    std::unique_ptr<SecondLineHost> m_host;
    ScriptedBoxes m_boxes;
};
