#pragma once

#include <QList>
#include <QStringList>

// A recorder that stands in for what a library's seams lead to (windows, actions of other
// modules): while one exists, the seam records its call and nothing runs, so that routing can
// be checked on its own. Recorders nest; the newest is the active one. A call has a `name`.
namespace common {

template <typename Call>
class CallRecorder {
public:
    CallRecorder() : m_previous(slot()) { slot() = this; }
    ~CallRecorder()
    {
        if (slot() == this)
            slot() = m_previous;
    }
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    const QList<Call>& calls() const { return m_calls; }
    QStringList names() const
    {
        QStringList list;
        for (const Call& c : m_calls)
            list << c.name;
        return list;
    }
    void clear() { m_calls.clear(); }

    static CallRecorder* active() { return slot(); }
    void record(const Call& call) { m_calls.append(call); }

private:
    static CallRecorder*& slot()
    {
        static CallRecorder* s = nullptr;
        return s;
    }

    QList<Call> m_calls;
    CallRecorder* m_previous = nullptr;
};

} // namespace common
