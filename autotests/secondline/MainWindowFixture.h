#pragma once

// The second line started as its hosts start it, against the real service on a loopback port,
// in the real browser engine, under the manual clock; and clicks in its panes.
#include "common/ErrorReport.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/MainState.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/Windows.h"
#include "support/ScopedClock.h"
#include "support/SecondLineHost.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Clicks an element of a pane's page the way the member does (the page's own click).
inline void click(platform::WebPane* pane, const QString& id)
{
    // A page still coming in (a busy machine) gets its time first.
    ASSERT_TRUE(platform::waitUntil([&] { return pane->hasElement(id); }, 20000)) << id.toStdString();
    // Not waited for: the click may close the pane's window before the page could answer.
    pane->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
}

inline bool waitFor(const std::function<bool()>& condition, qint64 ms = 20000) { return platform::waitUntil(condition, ms); }

using namespace zub;

class SecondLineMain : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        ASSERT_TRUE(m_service.start());
        serveComponents(m_service, servedComponents({QEM_SERVED_DIR}));
        ASSERT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QEM_SERVED_DIR}).isEmpty());
        ASSERT_FALSE(installServedComponent(QStringLiteral("ZUB_TestList.dll"), {QEM_SERVED_DIR}).isEmpty());
        installWindows();
        m_host = std::make_unique<SecondLineHost>(m_service.baseUrl());
        m_answer = m_host->queryVersion();
        ASSERT_TRUE(m_answer.contains(QStringLiteral("<INFO>1</INFO>")));
    }
    void TearDown() override
    {
        m_host.reset();
        platform::pumpFor(0);
        seams() = Seams();
        m_service.stop();
    }
    // Starts the line; the main window once its catalogue is loaded.
    FrmMain* start(int classIndex = -1)
    {
        m_host->object() = platform::ObjectRef::fromObject(std::make_unique<ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
        if (classIndex >= 0) {
            m_host->writeClass = true;
            m_host->classText = QString::number(classIndex);
        }
        common::installReporter({});
        common::clearRecordedReports();
        EXPECT_EQ(m_host->start(m_answer), QStringLiteral("TEST."));
        // A list library older than the service's is fetched first; the load follows.
        EXPECT_TRUE(waitFor([] { return highestTestId() > 0 && FrmMain::current(); }, 120000));
        return FrmMain::current();
    }
    QString tabDisplay(FrmMain* main, int i) { return main->WBList()->elementStyle(QStringLiteral("class%1").arg(i), QStringLiteral("display")); }

    ScopedManualClock m_clock{QDateTime(QDate(2020, 5, 30), QTime(8, 0, 0))};
    ServiceFixture m_service;
    std::unique_ptr<SecondLineHost> m_host;
    QString m_answer;
};

