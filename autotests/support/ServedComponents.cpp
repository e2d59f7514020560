/*
 * Brings built components out of their served folders, either into the download list of a service
 * fixture or, unpacked and registered, into the program folder. Finding a component by name goes
 * through the list merged from the folders' manifests, where each entry keeps its folder so that
 * the wrapped file can be opened later. Folders and files that do not open are passed over without
 * an error. The clock helper at the end works apart from this, on a timer of its own.
 */
#include "support/ServedComponents.h"

#include "common/Inflate.h"
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "service/Manifest.h"

#include <QDir>
#include <QFile>
#include <QTimer>

QList<ServedComponent> servedComponents(const QStringList& folders)
{
    QList<ServedComponent> out;
    for (const QString& folder : folders) {
        QFile f(QDir(folder).filePath(QLatin1String(service::Manifest::FileName)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const service::ManifestEntry& e : service::Manifest::parse(f.readAll())) {
            // The older entry goes before the new one is added, so the last listing of a name wins
            // in whatever case it is written, and it takes its place at the end.
            out.removeIf([&](const ServedComponent& c) { return c.fileName.compare(e.fileName, Qt::CaseInsensitive) == 0; });
            out.append({e.fileName, e.answerVersion, e.fileVersion, e.wrappedBytes, e.inflatedBytes, e.servedName, folder});
        }
    }
    return out;
}

void serveComponents(ServiceFixture& service, const QList<ServedComponent>& components,
                     const QHash<QString, QString>& answerVersions)
{
    for (const ServedComponent& c : components) {
        QFile f(QDir(c.folder).filePath(c.servedName));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The replacement version is looked up by exact spelling: a key "qemm2010.dll" does not
        // reach an entry named "QEMM2010.dll".
        service.addDownload(c.servedName, f.readAll(), c.fileName, answerVersions.value(c.fileName, c.answerVersion),
                            c.fileVersion, c.inflatedBytes);
    }
}

QString installServedComponent(const QString& fileName, const QStringList& folders)
{
    for (const ServedComponent& c : servedComponents(folders))
        if (c.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return installComponent(c);
    return {};
}

QString installComponent(const ServedComponent& c)
{
    QFile f(QDir(c.folder).filePath(c.servedName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray inflated;
    if (common::inflateZlib(f.readAll().mid(common::kPictureHeadBytes), &inflated, qint64(512) << 20) !=
        common::InflateResult::Ok)
        return {};
    const QString target = platform::programFile(c.fileName);
    // Registration is tried only on a file that was put in place; when it fails the path comes
    // back empty, but the file stays.
    if (!platform::replaceFile(target, inflated) || platform::registerComponent(target) != platform::RegistrationCode::Registered)
        return {};
    return target;
}

struct TimeFlies::Private {
    QTimer timer;
};

TimeFlies::TimeFlies(std::function<bool()> condition, qint64 stepMs, int everyMs) : d(std::make_unique<Private>())
{
    d->timer.setInterval(everyMs);
    // The clock is looked up at each tick, so one installed later is still moved. Ticks need a
    // running event loop.
    QObject::connect(&d->timer, &QTimer::timeout, [condition = std::move(condition), stepMs] {
        if (platform::ManualClock* mc = platform::manualClock(); mc && condition())
            mc->advance(stepMs);
    });
    d->timer.start();
}

TimeFlies::~TimeFlies() = default;
