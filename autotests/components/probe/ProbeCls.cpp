/*
 * Fills a member table whose handlers share the object's fields, so that a caller can drive reads,
 * writes, swapped arguments and a raised error by name and look at the results. Writing OL runs a
 * whole job before it returns, while AG gives the job's state to whoever asks during the pumped
 * waits.
 */
#include "ProbeCls.h"

#include "common/ErrorReport.h"
#include "platform/Component.h"
#include "platform/Wait.h"

#include <QFile>

namespace probe {

ProbeCls::ProbeCls()
{
    addProperty(
        QStringLiteral("Name"), [this] { return QVariant(m_name); },
        [this](const QVariant& v) {
            m_name = v.toString();
            ++m_writes;
        });
    addGetter(QStringLiteral("Writes"), [this] { return m_writes; });
    addSetter(QStringLiteral("StepMs"), [this](const QVariant& v) { m_stepMs = v.toInt(); });
    addSetter(QStringLiteral("DestroyMarker"), [this](const QVariant& v) { m_destroyMarker = v.toString(); });
    addGetter(QStringLiteral("AG"), [this] { return m_state; });
    // The job: five steps of a pumped wait each, the state moving 20, 40, ... and "END.".
    addSetter(QStringLiteral("OL"), [this](const QVariant&) {
        m_state = QStringLiteral("0");
        // At the default 250 ms a step the job takes about 1.25 seconds.
        for (int step = 1; step <= 5; ++step) {
            platform::pumpFor(m_stepMs);
            m_state = QString::number(step * 20);
        }
        m_state = QStringLiteral("END.");
    });
    addMethod(QStringLiteral("Add"), 2, [](QVariantList& a) -> QVariant { return a[0].toInt() + a[1].toInt(); });
    // The arguments come as a non-const list, so the swap changes the list that was passed in.
    addMethod(QStringLiteral("Swap"), 2, [](QVariantList& a) -> QVariant {
        std::swap(a[0], a[1]);
        return {};
    });
    addMethod(QStringLiteral("Fail"), 0, [](QVariantList&) -> QVariant {
        common::raise(35761, QStringLiteral("cannotdownload."));
    });
}

ProbeCls::~ProbeCls()
{
    // The file shows a test that the object is really gone; an empty path writes none.
    if (!m_destroyMarker.isEmpty()) {
        QFile f(m_destroyMarker);
        if (f.open(QIODevice::WriteOnly))
            f.write("destroyed\n");
    }
}

} // namespace probe

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("QEMPROBE.ProbeCls", probe::ProbeCls))
