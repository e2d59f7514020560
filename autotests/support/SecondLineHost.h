#pragma once

#include "platform/Component.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class Timer;
}

// A host of the second line for tests, doing what its loaders do: it asks the service for the
// version answer, fetches the library named by the answer's DLL block into the program folder
// (unpacked and registered), creates "ZUB.ZUB_DLL", and writes the token, its name, its version,
// the answer and the server time (AL, nl, HL, vL, TL), then reads AG every 3 seconds. It can
// also write XL and CL before the answer, which no host does.
class SecondLineHost : public QObject {
public:
    explicit SecondLineHost(const QString& serviceBase);
    ~SecondLineHost() override;

    // The version answer of the service (GET of its version page); empty when none came.
    QString queryVersion();
    // Fetches, unpacks and registers the library of the DLL block; false when any step fails.
    bool fetchLibrary(const QString& answer);
    // Creates the class; false when it cannot be created.
    bool create();

    // Written before the answer when set.
    QString title;     // XL
    QString classText; // CL
    bool writeClass = false;
    QString hostVersion = QStringLiteral("1.12");
    // The token written to AL; by default a fresh one on the installed clock.
    QString token;
    bool useDefaultToken = true;
    // The server time written to TL; by default the answer's NTM.
    QString serverTime;

    // Writes the members in the hosts' order and starts polling; AG right after.
    QString start(const QString& answer);
    // The AG texts read by the poll so far.
    const QStringList& polled() const { return m_polled; }
    platform::ObjectRef& object() { return m_object; }
    // Releases the object (what a host does at "END.").
    void release();

private:
    QString m_base;
    platform::ObjectRef m_object;
    platform::Timer* m_poll = nullptr;
    QStringList m_polled;
};
