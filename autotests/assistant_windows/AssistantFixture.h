#pragma once

// The assistant started as the program pilo starts it, against the stand-in service on the
// manual clock, with the library's windows behind the class's seams.
#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/PILOCLS.h"
#include "assistant/core/PiloDownload.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PiloLogin.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/FrmPilo_Login.h"
#include "assistant/frame/FrmPilo_Main.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/CallerToken.h"
#include "common/Scrambler.h"
#include "common/SharedConstants.h"
#include "common/UrlEncode.h"
#include "platform/Component.h"
#include "platform/CookieStore.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedTips.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"
#include "service/ChatServer.h"
#include "service/Pages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using platform::TipBoxAnswer;
using namespace pilo;


inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AssistantFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        QFile::remove(platform::registry::file());
        ASSERT_TRUE(m_folder.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_folder.path());
        platform::SecretStore().remove(QLatin1String(login::kSecretName));
        ASSERT_TRUE(m_service.start());
        // The main window's chat link talks to this service's chat server.
        platform::setSetting(QStringLiteral("Assistant/ChatPort"), m_service.server().chatPort());
        platform::setManualQuietMs(300);
        platform::cookieStore()->clear();
        classSeams().loadLogin = [] { loadLoginWindow(); };
        classSeams().hostAccount = [] { fillHostAccount(); };
        classSeams().hostLogin = [] { hostLogin(); };
        classSeams().unloadAll = [] { UnloadForms(); };
        loginSeams().loadMain = [this] {
            ++m_mainLoads;
            if (m_withMainWindow)
                loadMainWindow();
        };
        m_object = platform::ObjectRef::fromObject(std::make_unique<PILOCLS>(), QStringLiteral("PILOHELPER.PILOCLS"));
    }
    void TearDown() override
    {
        m_object.release();
        platform::unloadForms(QLatin1String(kLibraryOwner), platform::UnloadMode::Code, true);
        platform::pumpFor(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        downloadObject().release();
        downloadSeams() = DownloadSeams();
        classSeams() = ClassSeams();
        loginSeams() = LoginSeams();
        m_service.stop();
        platform::setManualQuietMs(150);
        platform::SecretStore().remove(QLatin1String(login::kSecretName));
        QFile::remove(platform::settingsFile());
        QFile::remove(platform::registry::file());
    }

    // The stand-alone start of the program pilo: token, caller value, "PILO", the address.
    QString startStandAlone(const QString& callerValue = common::shared::assistantCallerValue())
    {
        m_object.set("AL", common::token::buildAssistantToken(callerValue));
        m_object.set("DL", callerValue);
        m_object.set("EL", "PILO");
        m_object.set("FL", m_service.baseUrl());
        return m_object.get("AG").toString();
    }
    FrmPilo_Login* window() { return FrmPilo_Login::instance(); }
    void type(const QString& name, const QString& password)
    {
        window()->TxtUrName->setText(name);
        window()->TxtPW->setText(password);
    }
    int loginRequests() { return int(m_service.requestsTo(QStringLiteral("/group/private/xw/xw_login2011.asp")).size()); }
    // A remembered login as an earlier run saved it, `daysAgo` days before now.
    void rememberedDaysAgo(int daysAgo, const QString& email = QStringLiteral("zhangwei@example.com"))
    {
        const QDateTime now = m_clock->now();
        m_clock->setNow(now.addDays(-daysAgo));
        login::remember(email, QStringLiteral("zw2024pass"));
        m_clock->setNow(now);
    }

    ScopedManualClock m_clock;
    QTemporaryDir m_folder;
    ServiceFixture m_service;
    platform::ObjectRef m_object;
    int m_mainLoads = 0;
    bool m_withMainWindow = false;
};

