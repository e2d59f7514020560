#include "common/SecondLineLoader.h"

#include "common/TagText.h"
#include "common/UrlEncode.h"
#include "platform/Component.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace common::loader {

QStringList probeBases(const QString& serviceBase)
{
    QStringList bases;
    for (int i = 1; i <= kProbeBaseCount; ++i)
        bases << platform::setting(QStringLiteral("SecondLine/ProbeBase%1").arg(i), serviceBase + QStringLiteral("/zb%1").arg(i))
                     .toString();
    return bases;
}

QString validBase(const QString& text)
{
    static const QRegularExpression base(
        QStringLiteral("^https?://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?/?$"));
    const QString t = text.trimmed();
    if (!base.match(t).hasMatch())
        return {};
    return t.endsWith(QLatin1Char('/')) ? t.chopped(1) : t;
}

ProbeResult probe(const QStringList& bases, const Request& request)
{
    ProbeResult r;
    for (const QString& base : bases) {
        QString answer;
        if (!request(base + QStringLiteral("/test/2008/zubto.asp"), QStringLiteral("GET"), QString(), 10, answer))
            continue;
        if (GetTagText(answer, QStringLiteral("INFO"), false) != QLatin1String("1"))
            continue;
        const QString host = validBase(GetTagText(answer, QStringLiteral("HOST"), false));
        if (host.isEmpty())
            continue;
        r.ok = true;
        r.host = host;
        return r;
    }
    return r;
}

VersionResult queryVersion(const QString& host, const QString& version, const QString& folder, const Request& request)
{
    VersionResult r;
    QString answer;
    for (int i = 0; i < 3; ++i) {
        if (!request(host + QStringLiteral("/test/2008/version2010.asp"), QStringLiteral("POST"),
                     QStringLiteral("ver=") + url::URLEnCode(version), 25, answer))
            return r;
        if (!GetTagText(answer, QStringLiteral("INFO"), false).isEmpty())
            break;
        answer.clear();
    }
    if (answer.isEmpty())
        return r;
    r.answer = answer;
    r.downloadBase = GetTagText(answer, QStringLiteral("URL"), false);
    r.serverTime = GetTagText(answer, QStringLiteral("NTM"), false);
    QString block = GetTagText(answer, QStringLiteral("DLL"), false);
    CompFileInfo& lib = r.library;
    lib.Version = GetTagText(block, QStringLiteral("V"), false);
    VerSplit(lib.Version, lib);
    lib.FileName = GetTagText(block, QStringLiteral("T"), false);
    lib.Length = GetTagText(block, QStringLiteral("B"), false).toInt();
    lib.RemoteAddress = r.downloadBase + GetTagText(block, QStringLiteral("F"), false);
    // The answer names a file of the program folder: only a plain name counts.
    if (lib.FileName.isEmpty() || QFileInfo(lib.FileName).fileName() != lib.FileName || lib.FileName.contains(QLatin1Char('\\')) ||
        lib.FileName.startsWith(QLatin1Char('.')))
        return r;
    lib.LocalPath = folder + QLatin1Char('/') + lib.FileName;
    r.ok = true;
    return r;
}

bool libraryNeeded(const CompFileInfo& library)
{
    QString installed;
    qint32 length = 0;
    if (!GetInfo_DLL(library.LocalPath, installed, length))
        return true;
    VersionRules rules;
    rules.expectedFirst = true;
    return CompareVersion(installed, library.Version, rules) < 0;
}

bool handOver(platform::ObjectRef& object, const HandOver& v, QString* why)
{
    object.release();
    object = platform::createObject(QLatin1String(kSecondLineClass), why);
    if (object.isNull())
        return false;
    const QList<QPair<const char*, QString>> values = {
        {"AL", v.token}, {"nl", v.callerValue}, {"HL", v.callerVersion}, {"vL", v.versionAnswer}, {"TL", v.serverTime}};
    for (const auto& value : values)
        if (!object.set(QLatin1String(value.first), value.second)) {
            if (why)
                *why = object.lastErrorDescription();
            return false;
        }
    return true;
}

PollAction pollAction(const QString& state, bool& hiddenOnce)
{
    if (state == QLatin1String("END."))
        return PollAction::Restore;
    if (state == QLatin1String("TEST.") && !hiddenOnce) {
        hiddenOnce = true;
        return PollAction::HideOnce;
    }
    return PollAction::None;
}

bool attemptAllowed(int& attempts) { return ++attempts < 4; }

} // namespace common::loader
