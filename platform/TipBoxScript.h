#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// How an HTML message box ends: Enter or the Sure button, Esc or the Cancel button (or the
// close picture), F1 or the Help button, its own countdown running out, or without any answer
// (a box that failed while it was up leaves neither Cancelled nor Confirmed set).
enum class TipBoxAnswer { Confirm, Cancel, Help, TimeOut, NoAnswer };

// One HTML message box as a library asked for it.
struct TipBoxRecord {
    QString owner;        // the library that asked
    QString html;         // the message as wrapped for the page
    bool modal = false;
    bool onTop = false;
    int timeOut = 0;      // seconds
    bool showButtons = false;
    QString helpUrl;
    TipBoxAnswer answer = TipBoxAnswer::TimeOut;
    bool scripted = false; // answered from the script
};

// A scripted answerer for the libraries' HTML message boxes, process-wide like the system
// message boxes' script (each library carries its own box, so the script must live here).
// While it exists no box window opens: a modal box takes the next queued answer, a box that is
// not modal is only recorded (it closes as if its time ran out; nobody reads its answer). A
// modal box with no answer left, or with other text than expected, is a failure: it is
// recorded, reported to the failure handler and answers Cancel. The newest script is active.
class TipBoxScript {
public:
    // Runs "while the box is up" (it may pump events or make further requests).
    using Action = std::function<TipBoxAnswer(const TipBoxRecord& box)>;

    TipBoxScript();
    ~TipBoxScript();
    TipBoxScript(const TipBoxScript&) = delete;
    TipBoxScript& operator=(const TipBoxScript&) = delete;

    // expectedText: a part the box's HTML must contain (empty: any box).
    TipBoxScript& answer(TipBoxAnswer answer, const QString& expectedText = {});
    TipBoxScript& answerWith(Action action, const QString& expectedText = {});

    // Every box asked, in the order asked (an outer box before those nested in it).
    const QList<TipBoxRecord>& boxes() const { return m_boxes; }
    QStringList failures() const { return m_failures; }
    int pendingAnswers() const { return int(m_queue.size()); }
    void setFailureHandler(std::function<void(const QString&)> handler) { m_onFailure = std::move(handler); }

    // For the box implementations: the active script (nullptr when none), and the answer of
    // one box. A TimeOut answer is returned as it is; the box waits out its time itself.
    static TipBoxScript* active();
    TipBoxAnswer take(const TipBoxRecord& box);

private:
    void fail(const QString& why);

    struct Step {
        Action action;
        QString expected;
    };
    QList<Step> m_queue;
    QList<TipBoxRecord> m_boxes;
    QStringList m_failures;
    std::function<void(const QString&)> m_onFailure;
    TipBoxScript* m_previous = nullptr;
};

} // namespace platform
