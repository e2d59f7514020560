#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// A window timer on the installed clock: with the real clock it is a Qt timer; with a manual
// clock it fires when that clock has been advanced past its deadline and events are
// processed. A timer never fires again while its own handler runs.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    Timer(int intervalMs, QObject* parent);
    ~Timer() override;

    int interval() const { return m_interval; }
    // Setting the interval of a running timer restarts its count; 0 stops it.
    void setInterval(int ms);
    bool isEnabled() const { return m_enabled; }
    // Enabling starts a fresh interval; disabling stops it.
    void setEnabled(bool enabled);
    void start() { setEnabled(true); }
    void start(int ms)
    {
        m_interval = ms;
        setEnabled(false);
        setEnabled(true);
    }
    void stop() { setEnabled(false); }
    bool isFiring() const { return m_firing; }

    // The deadline on the monotonic clock (manual clock only; -1 when none).
    qint64 deadline() const { return m_deadline; }

signals:
    void timeout();

protected:
    bool event(QEvent* event) override;

private:
    friend class ManualTimerScheduler;
    void restart();
    void fire();

    int m_interval = 0;
    bool m_enabled = false;
    bool m_firing = false;
    bool m_manual = false;
    qint64 m_deadline = -1;
    qint64 m_due = -1; // the deadline of the tick being fired (manual clock)
    quint64 m_sequence = 0; // orders timers with equal deadlines by start
    QTimer m_qtimer;
};

// The earliest deadline of a running manual-clock timer, or -1.
qint64 nextManualTimerDeadline();
// Fires, in deadline order, every manual-clock timer that is due now. Called while pumping.
void fireDueManualTimers();

} // namespace platform
