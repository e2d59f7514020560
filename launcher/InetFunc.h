#pragma once

#include "platform/Inet.h"

#include <QObject>
#include <QString>

class QWidget;

namespace launcher {

// A hidden window holding one Internet transfer control, made for one try of a request; its
// proxy is the launcher's.
class FrmInet : public QObject {
    Q_OBJECT
public:
    FrmInet();
    platform::Inet Inet;

private:
    void Inet_StateChanged(int state);
};

// Runs one HTTP request and waits for its answer while the window messages keep flowing; one
// try, or two with `retry`, 3 seconds apart; a run-time error allows one try more. The owner
// window's Enabled is `enabled` while a try runs. `strip` removes every CR LF from the answer.
// False when no try was answered (the answer is left as it was).
bool InetFunc(const QString& url, QString& answer, QWidget* owner, bool strip, bool retry, bool enabled,
              const QString& method, int timeoutSeconds);

// Fetches an address as bytes through a hidden transfer window; empty when it failed.
QByteArray OpenURLBytes(const QString& url);

// Waits the given number of seconds while the window messages keep flowing.
void LoopTime(double seconds);
// The object's pointer: the default (normal true) or the arrow with hourglass.
void MousePointerSet(bool normal, QWidget* object);

// Forgets the request state of an earlier run in this process.
void resetInetFunc();

} // namespace launcher
