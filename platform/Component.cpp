#include "platform/Component.h"

#include "platform/CheckedFile.h"
#include "platform/Settings.h"
#include "platform/Signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>

#include <dlfcn.h>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcComponent, "qem.platform.component")
} // namespace

ComponentObject::~ComponentObject() = default;

// ---- Records ------------------------------------------------------------------------

namespace {

// The record the build writes: marker, "key=value" lines, end byte. Built here from parts
// so that the platform's own file never holds a whole marker.
QByteArray recordMarker()
{
    static const QByteArray marker = QByteArray(1, '\x01') + QByteArray("QEM-COMPONENT-") + QByteArray("RECORD-1") + '\x02';
    return marker;
}
constexpr char kRecordEnd = '\x03';
constexpr int kRecordMaxBytes = 4096;

bool validProgId(const QString& id)
{
    if (id.isEmpty() || id.size() > 200)
        return false;
    for (QChar c : id) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

// "a.b.c.d" with four whole numbers of 0..65535 (or their signed 16-bit forms), written
// back with each part as a signed 16-bit number.
QString versionText(const QString& raw)
{
    const QStringList parts = raw.split('.');
    if (parts.size() != 4)
        return {};
    QStringList out;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < -32768 || v > 65535)
            return {};
        out << QString::number(qint16(quint16(v)));
    }
    return out.join('.');
}

std::optional<ComponentRecord> parseBody(const QByteArray& body)
{
    ComponentRecord record;
    bool haveVersion = false;
    for (const QByteArray& line : body.split('\n')) {
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "file") {
            record.fileName = value;
        } else if (key == "version") {
            record.version = versionText(value);
            haveVersion = !record.version.isEmpty();
        } else if (key == "classes") {
            for (const QString& id : value.split(',', Qt::SkipEmptyParts)) {
                if (!validProgId(id))
                    return std::nullopt;
                record.classes << id;
            }
        }
        // Other keys belong to later records and are passed over.
    }
    if (!haveVersion || record.classes.isEmpty())
        return std::nullopt;
    return record;
}

QString cleanPath(const QString& path)
{
    QString p = path.trimmed();
    return p.isEmpty() ? p : QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

bool readAllBytes(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace

std::optional<ComponentRecord> parseComponentRecord(const QByteArray& fileBytes)
{
    const QByteArray marker = recordMarker();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = fileBytes.indexOf(marker, from);
        if (at < 0)
            return std::nullopt;
        const qsizetype start = at + marker.size();
        const qsizetype end = fileBytes.indexOf(kRecordEnd, start);
        if (end > start && end - start <= kRecordMaxBytes) {
            if (auto record = parseBody(fileBytes.mid(start, end - start)))
                return record;
        }
        from = start;
    }
}

QByteArray componentRecordBytes(const ComponentRecord& record)
{
    return recordMarker() + "file=" + record.fileName.toUtf8() + "\nversion=" + record.version.toUtf8() + "\nclasses=" +
           record.classes.join(QLatin1Char(',')).toUtf8() + '\n' + kRecordEnd;
}

std::optional<ComponentRecord> readComponentRecord(const QString& path)
{
    QByteArray bytes;
    if (!readAllBytes(path, &bytes))
        return std::nullopt;
    return parseComponentRecord(bytes);
}

QString fileVersionText(const QString& path)
{
    const auto record = readComponentRecord(path);
    return record ? record->version : QString();
}

// ---- Registration ---------------------------------------------------------------------

namespace {
constexpr char kRegistrationGroup[] = "ProgIDs";

// The keys of the registration file equal to a programmatic identifier, whatever their case.
QStringList keysFor(QSettings& s, const QString& progId)
{
    QStringList keys;
    for (const QString& key : s.childKeys()) {
        if (key.compare(progId, Qt::CaseInsensitive) == 0)
            keys << key;
    }
    return keys;
}
} // namespace

QString registrationFile() { return programFile(QStringLiteral("components.ini")); }

QString registrationFailureText(RegistrationCode code)
{
    switch (code) {
    case RegistrationCode::CannotLoad:
        return QStringLiteral("File Could Not Be Loaded Into Memory Space");
    case RegistrationCode::NotAComponent:
        return QStringLiteral("Not A Valid ActiveX Component");
    case RegistrationCode::TimedOut:
        return QStringLiteral("ActiveX Component Registration Failed");
    default:
        return {};
    }
}

RegistrationCode registerComponent(const QString& path)
{
    const QString file = cleanPath(path);
    if (file.isEmpty())
        return RegistrationCode::NotStarted;
    QByteArray bytes;
    signing::Check check = signing::Check::Unreadable;
    if (!checkFile(file, &check, &bytes)) {
        if (check != signing::Check::Unreadable)
            qCWarning(lcComponent) << "refused to register a file that fails the signature check:" << file;
        return RegistrationCode::CannotLoad;
    }
    const auto record = parseComponentRecord(bytes);
    if (!record)
        return RegistrationCode::NotAComponent;
    QSettings s(registrationFile(), QSettings::IniFormat);
    s.beginGroup(kRegistrationGroup);
    // A file registered as it stands already is not written again: a start checks every
    // component, and most of them have not changed.
    bool unchanged = true;
    for (const QString& id : record->classes)
        unchanged = unchanged && keysFor(s, id) == QStringList{id} && s.value(id).toString() == file;
    if (unchanged)
        return RegistrationCode::Registered;
    for (const QString& id : record->classes) {
        for (const QString& old : keysFor(s, id))
            s.remove(old);
        s.setValue(id, file);
    }
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError ? RegistrationCode::Registered : RegistrationCode::NotStarted;
}

RegistrationCode unregisterComponent(const QString& path)
{
    const QString file = cleanPath(path);
    if (file.isEmpty())
        return RegistrationCode::NotStarted;
    QByteArray bytes;
    if (!readAllBytes(file, &bytes))
        return RegistrationCode::CannotLoad;
    const auto record = parseComponentRecord(bytes);
    if (!record)
        return RegistrationCode::NotAComponent;
    QSettings s(registrationFile(), QSettings::IniFormat);
    s.beginGroup(kRegistrationGroup);
    for (const QString& id : record->classes) {
        // Only entries that name this file: another file may have taken the class over.
        for (const QString& key : keysFor(s, id)) {
            if (cleanPath(s.value(key).toString()) == file)
                s.remove(key);
        }
    }
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError ? RegistrationCode::Unregistered : RegistrationCode::NotStarted;
}

QString registeredPath(const QString& progId)
{
    QSettings s(registrationFile(), QSettings::IniFormat);
    s.beginGroup(kRegistrationGroup);
    const QStringList keys = keysFor(s, progId);
    return keys.isEmpty() ? QString() : s.value(keys.first()).toString();
}

// ---- Loading --------------------------------------------------------------------------

namespace {

// A library whose code has run stays in the table even when it cannot be used (its
// create function is then null), so that it is neither loaded nor asked again.
struct LoadedLibrary {
    QemComponentCreateFn create = nullptr;
    QemComponentDestroyFn destroy = nullptr;
    std::shared_ptr<const CheckedFile> copy; // what the library was loaded from
};

enum class LoadOutcome { Refused, Unusable, Loaded };

// Libraries stay loaded until the process ends, so the table only grows.
QHash<QString, LoadedLibrary>& loadedLibraries()
{
    static QHash<QString, LoadedLibrary> table;
    return table;
}

// Loads exactly the bytes that passed the check: the sealed copy the check made, so a file
// renamed over the checked one or written in place is never the one loaded. The copy stays
// open while the library is loaded, which also keeps its "/proc/self/fd/N" name, under which
// the dynamic loader knows it, unique.
LoadOutcome loadLibrary(const QString& file, const QString& progId, LoadedLibrary* out, QString* failure)
{
    QByteArray bytes;
    signing::Check check = signing::Check::Unreadable;
    const std::shared_ptr<const CheckedFile> copy = checkFile(file, &check, &bytes);
    if (!copy) {
        if (check == signing::Check::Unreadable) {
            *failure = QStringLiteral("cannot read %1").arg(file);
        } else {
            *failure = QStringLiteral("%1 fails the signature check").arg(file);
            qCWarning(lcComponent) << "refused to load a file that fails the signature check:" << file;
        }
        return LoadOutcome::Refused;
    }
    const auto record = parseComponentRecord(bytes);
    bool listed = false;
    if (record) {
        for (const QString& id : record->classes)
            listed = listed || id.compare(progId, Qt::CaseInsensitive) == 0;
    }
    if (!listed) {
        *failure = QStringLiteral("%1 has no class %2").arg(file, progId);
        return LoadOutcome::Refused;
    }
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(copy->descriptor());
    void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *failure = QStringLiteral("cannot load %1: %2").arg(file, QString::fromLocal8Bit(::dlerror()));
        return LoadOutcome::Refused;
    }
    out->copy = copy;
    auto abi = reinterpret_cast<QemComponentAbiFn>(::dlsym(handle, "qem_component_abi"));
    out->create = reinterpret_cast<QemComponentCreateFn>(::dlsym(handle, "qem_component_create"));
    out->destroy = reinterpret_cast<QemComponentDestroyFn>(::dlsym(handle, "qem_component_destroy"));
    if (!abi || !out->create || !out->destroy || abi() != kComponentAbi) {
        *failure = QStringLiteral("%1 is not a component of this system").arg(file);
        out->create = nullptr;
        out->destroy = nullptr;
        return LoadOutcome::Unusable;
    }
    return LoadOutcome::Loaded;
}

} // namespace

namespace {

// Set once the application object is gone. An object still held then (by a reference that
// lives as long as the process) is left to the process's end: its destructor would unload
// windows and reach registries that no longer exist.
bool g_applicationEnded = false;

void markApplicationEnded() { g_applicationEnded = true; }

void watchApplicationEnd()
{
    static const bool registered = [] {
        qAddPostRoutine(markApplicationEnded);
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

struct ObjectRef::Holder {
    ComponentObject* object = nullptr;
    QemComponentDestroyFn destroy = nullptr;
    QString progId;
    int error = 0;
    QString description;

    Holder() { watchApplicationEnd(); }

    ~Holder()
    {
        if (!object || g_applicationEnded)
            return;
        if (destroy)
            destroy(object);
        else
            delete object;
    }
};

namespace {
bool isResourcePack(const QString& path)
{
    QFile f(path);
    const QByteArray magic(kResourcePackMagic);
    return f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic;
}
} // namespace

ObjectRef createObject(const QString& progId, QString* failure)
{
    ObjectRef ref;
    QString reason;
    const QString file = cleanPath(registeredPath(progId));
    if (file.isEmpty()) {
        reason = QStringLiteral("%1 is not registered").arg(progId);
    } else if (isResourcePack(file)) {
        // A pack holds no code: the one class that reads packs is created and given the pack.
        if (!verifyFileSignature(file)) {
            reason = QStringLiteral("%1 fails its signature check").arg(file);
        } else if (progId.compare(QLatin1String(kPackReaderProgId), Qt::CaseInsensitive) != 0) {
            ObjectRef reader = createObject(QLatin1String(kPackReaderProgId), &reason);
            if (!reader.isNull() && reader.set(QStringLiteral("PackProgId"), progId) &&
                reader.set(QStringLiteral("PackFile"), file)) {
                reader.m_holder->progId = progId;
                return reader;
            }
            if (!reader.isNull())
                reason = QStringLiteral("%1 cannot be read as %2").arg(file, progId);
        }
    } else {
        auto& table = loadedLibraries();
        if (!table.contains(file)) {
            LoadedLibrary loaded;
            if (loadLibrary(file, progId, &loaded, &reason) != LoadOutcome::Refused)
                table.insert(file, loaded);
        }
        // A copy: a constructor may create objects in turn and grow the table.
        const LoadedLibrary lib = table.value(file);
        if (lib.create) {
            if (ComponentObject* object = lib.create(progId.toUtf8().constData())) {
                ref.m_holder = std::make_shared<ObjectRef::Holder>();
                ref.m_holder->object = object;
                ref.m_holder->destroy = lib.destroy;
                ref.m_holder->progId = progId;
                return ref;
            }
            reason = QStringLiteral("%1 cannot create %2").arg(file, progId);
        } else if (reason.isEmpty()) {
            reason = QStringLiteral("%1 is not a component of this system").arg(file);
        }
    }
    if (failure)
        *failure = reason;
    ref.m_error = componentError::CannotCreate;
    ref.m_description = reason;
    return ref;
}

// ---- References -----------------------------------------------------------------------

ObjectRef::ObjectRef(ObjectRef&& other) noexcept
    : m_holder(std::move(other.m_holder)), m_error(other.m_error), m_description(std::move(other.m_description))
{
}

ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept
{
    if (this != &other) {
        // The old object ends before this reference takes the new one (as a caller that
        // releases and creates again expects).
        release();
        m_holder = std::move(other.m_holder);
        m_error = other.m_error;
        m_description = std::move(other.m_description);
    }
    return *this;
}

ObjectRef::~ObjectRef() { release(); }

ObjectRef ObjectRef::fromObject(std::unique_ptr<ComponentObject> object, const QString& progId)
{
    ObjectRef ref;
    if (!object) {
        ref.m_error = componentError::ObjectNotSet;
        return ref;
    }
    ref.m_holder = std::make_shared<Holder>();
    ref.m_holder->object = object.release();
    ref.m_holder->progId = progId;
    return ref;
}

QString ObjectRef::progId() const { return m_holder ? m_holder->progId : QString(); }

void ObjectRef::release()
{
    // Moving the holder out first: the object's destructor may pump events that reach this
    // reference again, and must find it empty.
    std::shared_ptr<Holder> holder = std::move(m_holder);
    m_holder.reset();
    m_error = 0;
    m_description.clear();
    holder.reset();
}

void ObjectRef::fail(int number, const QString& description)
{
    m_error = number;
    m_description = description;
}

bool ObjectRef::invoke(Invocation& inv)
{
    if (!m_holder) {
        fail(componentError::ObjectNotSet, QStringLiteral("Object variable not set"));
        return false;
    }
    // Keeps the object alive for the whole call, even if the caller releases it meanwhile;
    // the outcome goes to the holder, which outlives this reference if need be.
    std::shared_ptr<Holder> keep = m_holder;
    keep->object->invoke(inv);
    keep->error = inv.error;
    keep->description = inv.description;
    return inv.error == 0;
}

bool ObjectRef::set(const QString& member, const QVariant& value)
{
    Invocation inv;
    inv.kind = Invocation::Kind::Set;
    inv.member = member;
    inv.value = value;
    return invoke(inv);
}

QVariant ObjectRef::get(const QString& member)
{
    Invocation inv;
    inv.kind = Invocation::Kind::Get;
    inv.member = member;
    return invoke(inv) ? inv.value : QVariant();
}

QVariant ObjectRef::call(const QString& member, QVariantList& arguments)
{
    Invocation inv;
    inv.kind = Invocation::Kind::Call;
    inv.member = member;
    inv.arguments = &arguments;
    return invoke(inv) ? inv.value : QVariant();
}

QVariant ObjectRef::call(const QString& member, QVariantList&& arguments)
{
    QVariantList args = std::move(arguments);
    return call(member, args);
}

int ObjectRef::lastError() const { return m_holder ? m_holder->error : m_error; }

QString ObjectRef::lastErrorDescription() const { return m_holder ? m_holder->description : m_description; }

// ---- Files ----------------------------------------------------------------------------

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace platform
