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
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/LibrarySeams.h"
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
#include "platform/WebPane.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedTips.h"
#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"
#include "service/ChatServer.h"
#include "service/Pages.h"

#include <QTest>
#include <QWebEngineView>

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
#include <optional>

using platform::TipBoxAnswer;
using namespace pilo;


inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The open one-page web windows, the newest first.
inline QList<FrmPilo_WB*> openWebWindows()
{
    QList<FrmPilo_WB*> list;
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        if (auto* w = qobject_cast<FrmPilo_WB*>(f))
            list << w;
    return list;
}

// A new web window that shows the address (the service's own posted) and has loaded it.
inline FrmPilo_WB* webWindowOn(const QString& address)
{
    FrmPilo_WB* w = Pilo_UrlToGo(address, QStringLiteral("测试"), QString(), false);
    EXPECT_NE(w, nullptr);
    if (w)
        EXPECT_TRUE(platform::waitUntil([&] { return w->WB->url().toString() == address && !w->WB->isLoading(); }, 20000));
    return w;
}

// The names of the library's windows now shown, each once.
inline QStringList shownForms()
{
    QStringList names;
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        if (f->isVisible() && !names.contains(f->name()))
            names << f->name();
    names.sort();
    return names;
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
        // The library's own wiring, as the component's factory installs it; the main window's
        // loads are counted on the way.
        installLibrarySeams();
        loginSeams().loadMain = [this, load = loginSeams().loadMain] {
            ++m_mainLoads;
            if (m_withMainWindow)
                load();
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
    // The sample member logged in stand-alone.
    void logInMember()
    {
        ASSERT_EQ(startStandAlone(), "chat.");
        type(QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass"));
        window()->LoginClick();
        ASSERT_EQ(m_object.get("AG").toString(), "login.");
    }
    // The centre of an element of the pane, scrolled into view, in the view's coordinates.
    static std::optional<QPoint> elementCentre(platform::WebPane* pane, const QString& id)
    {
        const QVariantList xy = pane->evaluate(QStringLiteral("(function(){var e=document.getElementById('%1');e.scrollIntoView();"
                                                              "var r=e.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                                   .arg(id))
                                    .toList();
        if (xy.size() != 2)
            return std::nullopt;
        return QPoint(int(xy[0].toDouble()), int(xy[1].toDouble()));
    }
    // The widget of the pane that takes the mouse.
    static QWidget* paneInput(platform::WebPane* pane)
    {
        return pane->view()->focusProxy() ? pane->view()->focusProxy() : pane->view();
    }
    // A real right click on an element of the pane, waited for until the pane reported it. A
    // page just shown may not take input yet: the click is given again until it is reported.
    static bool rightClick(platform::WebPane* pane, const QString& id)
    {
        const std::optional<QPoint> at = elementCentre(pane, id);
        if (!at)
            return false;
        int reports = 0;
        const QMetaObject::Connection c = QObject::connect(pane, &platform::WebPane::contextMenu, [&] { ++reports; });
        bool ok = false;
        for (int tries = 0; tries < 10 && !ok; ++tries) {
            QTest::mouseClick(paneInput(pane), Qt::RightButton, {}, *at);
            ok = platform::waitUntil([&] { return reports > 0; }, 1000);
        }
        QObject::disconnect(c);
        return ok;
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

