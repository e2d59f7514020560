#pragma once

#include "WindowFixture.h"

#include "support/ServedComponents.h"
#include "support/ServiceFixture.h"
#include "tools/PicturePackBuilder.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <memory>
#include <mutex>

// A picture window run against the stand-in service: the pack built by the picture-pack
// builder and served wrapped, the download library installed, the log page's uploads kept.
class PictureWindowTest : public SeededWindowTest {
protected:
    void SetUp() override
    {
        SeededWindowTest::SetUp();
        ASSERT_TRUE(m_service.start());
        auto seen = m_seen;
        m_service.server().addPage(QStringLiteral("/qem/pri/log/savelog.asp"), [seen](service::Call& call) {
            std::lock_guard lock(seen->mutex);
            seen->codes << call.query(QStringLiteral("code"));
            call.answer(QStringLiteral("OK."));
        });
    }

    // Builds the pack of a test index from its pictures and puts it in the service's data
    // folder, where the service's pack page of that index takes it and wraps it; the pack.
    tools::BuiltPicturePack servePack(qint32 testIndex, const QList<tools::PackPicture>& pictures)
    {
        const std::optional<tools::BuiltPicturePack> pack = tools::buildPicturePack(pictures);
        EXPECT_TRUE(pack.has_value());
        if (!pack)
            return {};
        const QString packs = m_service.dataDir() + QStringLiteral("/packs");
        QDir().mkpath(packs);
        QFile file(packs + QStringLiteral("/qem%1.pack").arg(testIndex));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pack->bytes);
        return *pack;
    }

    // Opens the window with the download library installed, and runs the start tick and the
    // poller's view of the finished job.
    template <class Window>
    Window* openFetched(qint32 testIndex, const QStringList& items, int timeoutLimit)
    {
        EXPECT_FALSE(installServedComponent(QStringLiteral("qemd2010.dll"), {QStringLiteral(QEM_SERVED_DIR)}).isEmpty());
        auto* w = openWindow<Window>(testIndex, items, timeoutLimit, m_service.baseUrl());
        advanceClock(clock(), 10);
        advanceClock(clock(), 200);
        return w;
    }

    QStringList uploads()
    {
        std::lock_guard lock(m_seen->mutex);
        return m_seen->codes;
    }

    static void moveOver(QWidget* widget)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }

    struct Seen {
        std::mutex mutex;
        QStringList codes;
    };
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
    ServiceFixture m_service;
};
