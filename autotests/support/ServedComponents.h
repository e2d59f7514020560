#pragma once

#include "support/ServiceFixture.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The components a build wraps for the service (manifest.tsv beside the wrapped ".jpg" files),
// served from a test's service and installed into a test's program folder.
struct ServedComponent {
    QString fileName;      // "qemd2010.dll"
    QString answerVersion; // "1.0.7"
    QString fileVersion;   // "1.0.0.7"
    qint64 wrappedBytes = 0;
    qint64 inflatedBytes = 0;
    QString servedName;    // "qemd2010.jpg"
    QString folder;        // the served folder it lies in
};

// The components of the served folders; a file name listed in a later folder replaces the
// same name of an earlier one.
QList<ServedComponent> servedComponents(const QStringList& folders);

// Serves components from a service fixture. `answerVersions` replaces the version the answer
// gives for a file name ("QEMM2010.dll" -> "1.0.99" makes an installed file older).
void serveComponents(ServiceFixture& service, const QList<ServedComponent>& components,
                     const QHash<QString, QString>& answerVersions = {});

// Unpacks a served component into the program folder with zlib and registers it; the path.
QString installComponent(const ServedComponent& component);
// The same for the component of a file name (any case) in the served folders; "" when none.
QString installServedComponent(const QString& fileName, const QStringList& folders);

// While it exists, the installed manual clock moves on by `stepMs` every `everyMs` of real
// time whenever the condition holds, so that a test waiting out a long time-out (a peer that
// never answers) takes little real time. Its ticks come seldom enough to leave the waits
// their quiet moments.
class TimeFlies {
public:
    TimeFlies(std::function<bool()> condition, qint64 stepMs, int everyMs = 150);
    ~TimeFlies();
    TimeFlies(const TimeFlies&) = delete;
    TimeFlies& operator=(const TimeFlies&) = delete;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
