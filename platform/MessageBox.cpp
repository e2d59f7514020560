/*
 * Asks the user a question described by a flags number and returns the button that ended it, or
 * takes the answer from a script without showing anything. msgBox is the fork: while a
 * MsgBoxScript is installed its take supplies the answer, otherwise showReal builds the box and
 * waits. Both routes fall back on neutralAnswer when no usable answer comes, and both derive the
 * buttons from buttonsOf, so the flags offer the same choices either way.
 */
#include "platform/MessageBox.h"

#include "platform/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <limits>

namespace platform {

namespace {

MsgBoxScript* g_script = nullptr;

// The low three bits choose the set. The order counts, because showReal picks the default button
// by its index in this list.
QList<QMessageBox::StandardButton> buttonsOf(int flags)
{
    switch (flags & 7) {
    case mb::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case mb::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case mb::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case mb::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case mb::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    default: return {QMessageBox::Ok};
    }
}

int answerOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return mb::Ok;
    case QMessageBox::Cancel: return mb::Cancel;
    case QMessageBox::Abort: return mb::Abort;
    case QMessageBox::Retry: return mb::Retry;
    case QMessageBox::Ignore: return mb::Ignore;
    case QMessageBox::Yes: return mb::Yes;
    case QMessageBox::No: return mb::No;
    default: return 0;
    }
}

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & 0x70) {
    case mb::Critical: return QMessageBox::Critical;
    case mb::Question: return QMessageBox::Question;
    case mb::Exclamation: return QMessageBox::Warning;
    case mb::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int showReal(const QString& text, int flags, const QString& title)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // A parent that is destroyed during the wait takes the box with it; the guarded pointer then
    // turns null, which ends the loop and gives the neutral answer.
    QPointer<QMessageBox> box = new QMessageBox(iconOf(flags), title, text, QMessageBox::NoButton, parent);
    const QList<QMessageBox::StandardButton> buttons = buttonsOf(flags);
    for (QMessageBox::StandardButton b : buttons)
        box->addButton(b);
    // Two bits hold the index of the default button: 0x100 gives 1, which is No in a Yes/No box.
    // An index past the end, such as 2 there, falls back to the first button.
    const int defaultIndex = (flags & 0x300) >> 8;
    box->setDefaultButton(buttons.value(defaultIndex, buttons.first()));
    if (buttons.contains(QMessageBox::Cancel))
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box->setEscapeButton(buttons.first());
    if (flags & mb::SystemModal)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    bool done = false;
    QObject::connect(box, &QMessageBox::finished, box, [&done] { done = true; });
    box->show();
    // The wait processes events and the installed clock's timers, so boxes nest like any wait.
    while (!done && box)
        waitUntil([&done, &box] { return done || !box; }, std::numeric_limits<int>::max());
    if (!box)
        return neutralAnswer(flags);
    // clickedButton is null when the box ended without one; the 0 then leads to the neutral
    // answer.
    int answer = box->clickedButton() ? answerOf(box->standardButton(box->clickedButton())) : 0;
    if (answer == 0)
        answer = neutralAnswer(flags);
    delete box.data();
    return answer;
}

} // namespace

QList<int> possibleAnswers(int flags)
{
    QList<int> out;
    for (QMessageBox::StandardButton b : buttonsOf(flags))
        out.append(answerOf(b));
    return out;
}

// The first of Cancel, No and Abort that the box offers: Cancel for Yes/No/Cancel, No for Yes/No,
// Abort for Abort/Retry/Ignore. A box with none of them gives Ok.
int neutralAnswer(int flags)
{
    const QList<int> answers = possibleAnswers(flags);
    for (int preferred : {mb::Cancel, mb::No, mb::Abort})
        if (answers.contains(preferred))
            return preferred;
    return mb::Ok;
}

int msgBox(const QString& text, int flags, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? QCoreApplication::applicationName() : title;
    if (g_script)
        return g_script->take(text, flags, shownTitle);
    return showReal(text, flags, shownTitle);
}

// Scripts nest: a new one remembers the script it replaces, and its destructor puts that one back
// if it is still the current script itself.
MsgBoxScript::MsgBoxScript()
    : m_previous(g_script)
{
    g_script = this;
}

MsgBoxScript::~MsgBoxScript()
{
    if (g_script == this)
        g_script = m_previous;
}

MsgBoxScript& MsgBoxScript::answer(int answer, const QString& expectedText)
{
    m_queue.append({[answer](const MsgBoxRecord&) { return answer; }, expectedText});
    return *this;
}

MsgBoxScript& MsgBoxScript::answerWith(Action action, const QString& expectedText)
{
    m_queue.append({std::move(action), expectedText});
    return *this;
}

void MsgBoxScript::fail(const QString& why)
{
    qWarning("scripted message box: %s", qUtf8Printable(why));
    m_failures.append(why);
    if (m_onFailure)
        m_onFailure(why);
}

int MsgBoxScript::take(const QString& text, int flags, const QString& title)
{
    // The record is entered before the action runs, so boxes raised by the action are listed after
    // this one, and the index still finds it when the list has grown.
    const qsizetype index = m_boxes.size();
    m_boxes.append({text, title, flags, 0, false});
    const QString what = QStringLiteral("message box \"%1\" (title \"%2\", flags %3)").arg(text, title).arg(flags);
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("no scripted answer for ") + what);
        const int a = neutralAnswer(flags);
        m_boxes[index].answer = a;
        return a;
    }
    // A box other than the one expected gets the neutral answer, never the expected box's; the
    // answer stays queued for it.
    if (const QString& expected = m_queue.first().expected; !expected.isEmpty() && !text.contains(expected)) {
        fail(QStringLiteral("expected a box containing \"%1\", got ").arg(expected) + what);
        const int a = neutralAnswer(flags);
        m_boxes[index].answer = a;
        return a;
    }
    // Taken off the queue before its action runs, so a box opened by that action gets the next
    // step.
    const Step step = m_queue.takeFirst();
    const MsgBoxRecord asked = m_boxes.at(index); // nested boxes may grow the list
    int a = step.action(asked);
    // An answer without a button, such as Yes to a box with just Ok, is reported and replaced; its
    // step stays used up.
    if (!possibleAnswers(flags).contains(a)) {
        fail(QStringLiteral("answer %1 is not a button of ").arg(a) + what);
        a = neutralAnswer(flags);
    } else {
        m_boxes[index].scripted = true;
    }
    m_boxes[index].answer = a;
    return a;
}

} // namespace platform
