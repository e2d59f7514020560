#pragma once

#include "common/ErrorReport.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "secondline/core/MainState.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/Windows.h"
#include "support/ScopedClock.h"
#include "support/SecondLineHost.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs the action once the form that `current` gives is shown modally, from the form's own
// modal wait.
template <class Form>
void whenShownModal(Form* (*current)(), std::function<void(Form*)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, current, action] {
        Form* form = current();
        if (!form || !form->isShownModal())
            return;
        poll->stop();
        poll->deleteLater();
        action(form);
    });
    poll->start();
}

// The second line started as its hosts start it, against the real service, under the manual
// clock on 2020-05-30 08:00: the service, the served components, the library's windows and the
// version answer are ready; start() starts the line.
class SecondLineStarted : public ::testing::Test {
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
        m_answer = m_host->queryVersion();
        ASSERT_TRUE(m_answer.contains(QStringLiteral("<INFO>1</INFO>")));
    }
    void TearDown() override
    {
        m_host.reset();
        platform::pumpFor(0);
        zub::seams() = zub::Seams();
        m_service.stop();
    }
    static bool waitFor(const std::function<bool()>& condition, qint64 ms = 20000) { return platform::waitUntil(condition, ms); }
    // Starts the line; the main window once its catalogue is loaded.
    zub::FrmMain* start(int classIndex = -1)
    {
        m_host->object() = platform::ObjectRef::fromObject(std::make_unique<zub::ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
        if (classIndex >= 0) {
            m_host->writeClass = true;
            m_host->classText = QString::number(classIndex);
        }
        common::installReporter({});
        common::clearRecordedReports();
        EXPECT_EQ(m_host->start(m_answer), QStringLiteral("TEST."));
        // A list library older than the service's is fetched first; the load follows.
        EXPECT_TRUE(waitFor([] { return zub::highestTestId() > 0 && zub::FrmMain::current(); }, 120000));
        return zub::FrmMain::current();
    }

    ScopedManualClock m_clock{QDateTime(QDate(2020, 5, 30), QTime(8, 0, 0))};
    ServiceFixture m_service;
    std::unique_ptr<SecondLineHost> m_host;
    QString m_answer;
};
