/*
 * Answers message boxes from a queue instead of a user and records each box along with any
 * mismatch. Constructing a script makes it active and destroying it brings back the one before, so
 * nested scripts must end in reverse order. The answer methods append steps, and take uses them
 * from the front; a mismatch goes to fail and uses up no step.
 */
#include "platform/TipBoxScript.h"

#include <QtGlobal>

namespace platform {

namespace {
TipBoxScript* g_script = nullptr;
} // namespace

TipBoxScript::TipBoxScript()
    : m_previous(g_script)
{
    g_script = this;
}

TipBoxScript::~TipBoxScript()
{
    if (g_script == this)
        g_script = m_previous;
}

TipBoxScript* TipBoxScript::active() { return g_script; }

TipBoxScript& TipBoxScript::answer(TipBoxAnswer answer, const QString& expectedText)
{
    m_queue.append({[answer](const TipBoxRecord&) { return answer; }, expectedText});
    return *this;
}

TipBoxScript& TipBoxScript::answerWith(Action action, const QString& expectedText)
{
    m_queue.append({std::move(action), expectedText});
    return *this;
}

void TipBoxScript::fail(const QString& why)
{
    qWarning("scripted HTML message box: %s", qUtf8Printable(why));
    m_failures.append(why);
    if (m_onFailure)
        m_onFailure(why);
}

TipBoxAnswer TipBoxScript::take(const TipBoxRecord& box)
{
    // The index still finds this box's record after an action has asked for further boxes, which
    // are appended behind it.
    const qsizetype index = m_boxes.size();
    m_boxes.append(box);
    if (!box.modal)
        return TipBoxAnswer::TimeOut;
    const QString what = QStringLiteral("HTML box of %1: \"%2\"").arg(box.owner, box.html);
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("no scripted answer for ") + what);
        m_boxes[index].answer = TipBoxAnswer::Cancel;
        return TipBoxAnswer::Cancel;
    }
    // A box other than the one expected never gets that box's answer (a Sure meant for a
    // payment must not confirm a deletion): it is answered Cancel and the answer stays queued.
    if (const QString& expected = m_queue.first().expected; !expected.isEmpty() && !box.html.contains(expected)) {
        fail(QStringLiteral("expected a box containing \"%1\", got ").arg(expected) + what);
        m_boxes[index].answer = TipBoxAnswer::Cancel;
        return TipBoxAnswer::Cancel;
    }
    // The step leaves the queue before its action runs, so a box nested in that action takes the
    // following step, not this one again.
    const Step step = m_queue.takeFirst();
    const TipBoxAnswer a = step.action(m_boxes.at(index));
    m_boxes[index].answer = a;
    m_boxes[index].scripted = true;
    return a;
}

} // namespace platform
