#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace common {

// The busy indication of one request try: while it lives (and only when asked for), the pointer
// shows busy and the owner window's Enabled is the given value; at its end the pointer is the
// default again and the owner is enabled.
class BusyScope {
public:
    BusyScope(bool busy, QWidget* owner, bool enabled) : m_busy(busy), m_owner(owner)
    {
        if (!m_busy)
            return;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        if (m_owner)
            m_owner->setEnabled(enabled);
    }
    ~BusyScope()
    {
        if (!m_busy)
            return;
        QApplication::restoreOverrideCursor();
        if (m_owner)
            m_owner->setEnabled(true);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool m_busy;
    QPointer<QWidget> m_owner;
};

} // namespace common
