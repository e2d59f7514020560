/*
 * Translates between a download object's named members and plain structures. readDownloadState
 * fetches the state text and lets downloadState classify it, while writeDownloadJob fills the
 * members of a new object. Both raise the object's last error on failure, so their callers need a
 * handler for Error.
 */
#include "common/DownloadState.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Component.h"

namespace common {

// The words match exactly, with their case and closing dot: "END." is End, but "END" is Other.
// "45" becomes Percent with 45, and the original text is kept in each case.
DownloadState downloadState(const QString& text)
{
    using Kind = DownloadState::Kind;
    DownloadState s;
    s.text = text;
    if (text.isEmpty())
        s.kind = Kind::Empty;
    else if (text == QLatin1String("DOING."))
        s.kind = Kind::Doing;
    else if (text == QLatin1String("END."))
        s.kind = Kind::End;
    else if (text == QLatin1String("ERROR."))
        s.kind = Kind::Error;
    else if (text == QLatin1String("ABORT."))
        s.kind = Kind::Abort;
    else if (text == QLatin1String("UNLOAD."))
        s.kind = Kind::Unload;
    else if (num::isNumeric(text)) {
        s.kind = Kind::Percent;
        s.percent = num::toDouble(text);
    } else
        s.kind = Kind::Other;
    return s;
}

DownloadState readDownloadState(platform::ObjectRef& job, bool missingIsError)
{
    if (job.isNull()) {
        if (missingIsError)
            raise(err::ObjectRequired, QStringLiteral("Object variable not set"));
        return {};
    }
    const QVariant value = job.get(QStringLiteral("AG"));
    // Tested before the value is used, so a failed read is not classified as a state.
    if (job.lastError() != 0)
        raise(job.lastError(), job.lastErrorDescription());
    return downloadState(value.toString());
}

void writeDownloadJob(platform::ObjectRef& job, const DownloadJob& v)
{
    // The chain stops at the first refused write, so the error raised below belongs to that
    // member; the ones before it stay written.
    const bool written = job.set(QStringLiteral("AL"), v.proxyAddress) && job.set(QStringLiteral("BL"), v.proxyPort) &&
                         job.set(QStringLiteral("CL"), v.localPath) && job.set(QStringLiteral("DL"), v.address) &&
                         job.set(QStringLiteral("EL"), v.length) && job.set(QStringLiteral("FL"), v.version) &&
                         job.set(QStringLiteral("GL"), v.show) && job.set(QStringLiteral("HL"), v.fade) &&
                         job.set(QStringLiteral("LL"), QStringLiteral("qem downloading")) &&
                         job.set(QStringLiteral("ML"), v.caption) && job.set(QStringLiteral("nl"), v.callerName);
    if (!written)
        raise(job.lastError(), job.lastErrorDescription());
}

} // namespace common
