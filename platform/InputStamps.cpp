#include "platform/InputStamps.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>

namespace platform {

namespace {

bool isStampedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

qint64 stampOf(const QInputEvent& input)
{
    const Clock& c = clock();
    const qint64 now = c.monotonicMs();
    if (c.isManual())
        return now;
    // The event's own stamp serves when it lies on our clock: not in the future and within a
    // few seconds of now.
    const qint64 own = qint64(input.timestamp());
    if (own > 0 && own <= now && now - own < 5000)
        return own;
    return now;
}

// One event is offered to several receivers (a widget, then its parents) and filters: the
// first offer's stamp holds. A later event may reuse the address (and a scripted one its
// timestamp), so an offer counts as the same event only at the same moment.
const QEvent* g_lastEvent = nullptr;
QEvent::Type g_lastType = QEvent::None;
quint64 g_lastTimestamp = 0;
qint64 g_lastOfferMs = 0;
qint64 g_stamp = -1;

class InputStampFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched)
        const QEvent::Type type = event->type();
        if (isStampedInput(type)) {
            stampInput(event);
        } else if (type == QEvent::Timer || type == QEvent::MetaCall) {
            // Work that a timer or a queued call runs is no reaction to the last input.
            setEventTimeMs(-1);
            g_lastEvent = nullptr;
        }
        return false;
    }
};

InputStampFilter* g_filter = nullptr;

} // namespace

void stampInput(const QEvent* event)
{
    if (!event || !isStampedInput(event->type()))
        return;
    const auto* input = static_cast<const QInputEvent*>(event);
    const qint64 now = clock().monotonicMs();
    const qint64 sameMomentMs = clock().isManual() ? 0 : 20;
    if (input != g_lastEvent || input->type() != g_lastType || input->timestamp() != g_lastTimestamp ||
        now - g_lastOfferMs > sameMomentMs || now < g_lastOfferMs) {
        g_lastEvent = input;
        g_lastType = input->type();
        g_lastTimestamp = input->timestamp();
        g_stamp = stampOf(*input);
    }
    g_lastOfferMs = now;
    setEventTimeMs(g_stamp);
}

void installInputStamps()
{
    if (g_filter || !QCoreApplication::instance())
        return;
    g_filter = new InputStampFilter(QCoreApplication::instance());
    // Installed last means it is asked first.
    QCoreApplication::instance()->installEventFilter(g_filter);
}

} // namespace platform
