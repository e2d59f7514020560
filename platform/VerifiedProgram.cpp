#include "platform/VerifiedProgram.h"

#include "platform/Settings.h"
#include "platform/Signature.h"

#include <QFile>
#include <QProcess>

namespace platform {

bool startVerifiedProgram(const QString& path, const QStringList& arguments)
{
    if (path.isEmpty() || !verifyFileSignature(path))
        return false;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return QProcess::startDetached(path, arguments, programFolder());
}

} // namespace platform
