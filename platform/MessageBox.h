#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Buttons, icons, default button and modality of a system message box, and its answers
// (the classic numbers, combined by adding).
namespace mb {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int ApplicationModal = 0, SystemModal = 4096;

constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace mb

// Shows a system message box and waits for the answer while events (and timers) go on; boxes
// nest. An empty title gives the application's name. Returns one of the mb answers.
int msgBox(const QString& text, int flags = mb::OkOnly, const QString& title = {});

// The answer a box gives when nobody can answer it: Cancel, else No, else Abort, else OK.
int neutralAnswer(int flags);
// The answers a box of these flags can give.
QList<int> possibleAnswers(int flags);

// One box as it was asked.
struct MsgBoxRecord {
    QString text;
    QString title;
    int flags = 0;
    int answer = 0;
    bool scripted = false; // answered from the script
};

// A scripted answerer for tests: while it exists, every box takes the next queued answer
// without showing anything, and is recorded. A box with no answer left, a box whose text does
// not contain the expected part, or an answer the box cannot give is a failure: it is
// recorded (and reported to the failure handler) and the box answers neutrally. The newest
// script is the active one.
class MsgBoxScript {
public:
    // Runs "while the box is up" (it may pump events, or ask boxes of its own) and returns the
    // answer.
    using Action = std::function<int(const MsgBoxRecord& box)>;

    MsgBoxScript();
    ~MsgBoxScript();
    MsgBoxScript(const MsgBoxScript&) = delete;
    MsgBoxScript& operator=(const MsgBoxScript&) = delete;

    // expectedText: a part the box's text must contain (empty: any text).
    MsgBoxScript& answer(int answer, const QString& expectedText = {});
    MsgBoxScript& answerWith(Action action, const QString& expectedText = {});

    // Every box asked, in the order asked (an outer box before the boxes nested in it).
    const QList<MsgBoxRecord>& boxes() const { return m_boxes; }
    QStringList failures() const { return m_failures; }
    int pendingAnswers() const { return int(m_queue.size()); }
    void setFailureHandler(std::function<void(const QString&)> handler) { m_onFailure = std::move(handler); }

private:
    friend int msgBox(const QString&, int, const QString&);
    int take(const QString& text, int flags, const QString& title);
    void fail(const QString& why);

    struct Step {
        Action action;
        QString expected;
    };
    QList<Step> m_queue;
    QList<MsgBoxRecord> m_boxes;
    QStringList m_failures;
    std::function<void(const QString&)> m_onFailure;
    MsgBoxScript* m_previous = nullptr;
};

} // namespace platform
