/*
 * Runs one download at a time through an external download object and reacts to the state text
 * that object reports. FileDownload writes the job and starts a timer. The timer's ticks, and a
 * last read after the job's write returns, both go through onDownloadState, which moves the
 * progress, counts errors or ends the watch. The file-level variables tie these together, so a
 * caller sets the install step before starting a download, because that step decides what happens
 * at the end. Releasing the job object marks a download as dealt with.
 */
#include "assistant/core/PiloDownload.h"

#include "assistant/core/ErrRecord.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/CallerToken.h"
#include "common/ComponentFiles.h"
#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "platform/Component.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "platform/Timer.h"
#include "platform/VerifiedProgram.h"

#include <QFile>

#include <cmath>

namespace pilo {

namespace {

QString g_installStep;
DownloadSeams g_seams;
platform::ObjectRef g_download;
QString g_localPath;
QString g_address;
int g_errors = 0;
// Lives as long as the library; never destroyed after the application's end.
platform::Timer* g_watch = nullptr;

// The name the download library reports for while nobody has logged in.
QString siteName()
{
    return platform::setting(QStringLiteral("Assistant/SiteName"), QStringLiteral("pilohelper")).toString();
}

// Stops the polling and drops the job object. FileDownload tests that object after its blocking
// write, so an end the watch has already handled is not handled a second time.
void endWatch()
{
    if (g_watch)
        g_watch->stop();
    g_download.release();
}

void secondLineArrived()
{
    if (g_seams.loginProgress)
        g_seams.loginProgress(93, QStringLiteral("Initializtion Finished  ..."));
    // The library comes wrapped: its picture head goes and the rest inflates in place; only a
    // file whose signature holds is kept.
    bool ok = common::FileDeCompress(g_localPath, {}, nullptr, true, true, 64 << 20) &&
              platform::verifyFileSignature(g_localPath);
    // A file that fails to unpack or fails the signature check is deleted, so no later step finds
    // it under the expected path. The callback below still runs, with false.
    if (!ok)
        QFile::remove(g_localPath);
    if (g_seams.secondLineFetched)
        g_seams.secondLineFetched(ok);
}

} // namespace

QString& installStep() { return g_installStep; }
DownloadSeams& downloadSeams() { return g_seams; }
platform::ObjectRef& downloadObject() { return g_download; }
int downloadErrors() { return g_errors; }

// Besides the watch, FileDownload calls this directly and ignores the result. A common::Error
// raised while handling the state is recorded and answered with true, which leaves the job and the
// watch as they are.
bool onDownloadState(const QString& state)
{
    try {
        const common::DownloadState s = common::downloadState(state);
        switch (s.kind) {
        case common::DownloadState::Kind::End:
            // The job object is released before the file is unpacked in place. The install step is
            // looked at only afterwards, so for other steps the end of a download does nothing
            // more.
            endWatch();
            if (g_installStep == QLatin1String(kStepSecondLine))
                secondLineArrived();
            return false;
        case common::DownloadState::Kind::Error:
            ++g_errors;
            endWatch();
            if (g_errors > 3) {
                // With the step cleared, a later end state no longer unpacks and reports a
                // second-line library until a caller sets the step again. The error count is not
                // reset here, so errors of separate downloads add up.
                g_installStep.clear();
                platform::msgBox(QStringLiteral("抱歉，发生不可预料的错误，无法继续运行Korvane助手！\r\n\r\n建议重新尝试！"),
                                 platform::mb::Critical | platform::mb::SystemModal, QStringLiteral("提示"));
            }
            return false;
        case common::DownloadState::Kind::Abort:
            endWatch();
            return false;
        case common::DownloadState::Kind::Percent:
            // The download fills the strip from 20 to 100: 0 percent shows 20, 50 shows 60 and 100
            // shows 100.
            if (g_seams.loginProgress)
                g_seams.loginProgress(int(20 + 0.8 * s.percent), QStringLiteral("正在更新到最新版本，请稍候 ..."));
            return true;
        default:
            return true;
        }
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmDllState_Other_TmrState_Timer"), e.number, e.description, state);
    }
    return true;
}

void FileDownload(const QString& proxyAddress, const QString& proxyPort, const QString& localPath, const QString& address,
                  const QString& version, qint32 length, const QString& caption, bool show, bool fade)
{
    try {
        // The token is built from the same caption and local path that the job carries below, so
        // the two places have to stay in step.
        const QString token = common::token::buildDownloadToken(caption, localPath);
        if (!g_watch) {
            // The timer is created and connected once and then reused; connecting again for each
            // download would run the handler several times per tick.
            g_watch = new platform::Timer();
            QObject::connect(g_watch, &platform::Timer::timeout, [] {
                static int ticks = 0;
                if (++ticks > 9000 || !g_download) {
                    ticks = 0;
                    g_watch->stop();
                    return;
                }
                const common::DownloadState s = common::readDownloadState(g_download, false);
                onDownloadState(s.text);
            });
        }
        g_watch->start(500);
        // Only the requested address changes its ending; the job still gets localPath as the
        // caller gave it.
        g_address = address.endsWith(QLatin1String(".dll")) ? address.left(address.size() - 4) + QStringLiteral(".jpg")
                                                              : address;
        g_localPath = localPath;
        // Drops the object of an earlier job first. Should creating the new one fail, the error is
        // recorded below and the next tick of the running watch finds no object and stops.
        g_download.release();
        QString why;
        g_download = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"), &why);
        if (g_download.isNull())
            common::raise(common::err::CannotCreateObject, why);
        const QString caller = globals().callerValue.isEmpty() ? siteName() : globals().callerValue;
        common::writeDownloadJob(g_download, {proxyAddress, proxyPort, localPath, g_address, version, length, show, fade,
                                              caption, caller});
        // The whole download runs inside this write.
        g_download.set(QStringLiteral("OL"), token);
        // The job's last state, should the watch not have seen it before the write returned.
        if (g_download)
            onDownloadState(common::readDownloadState(g_download, false).text);
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FileDownload"), e.number, e.description, localPath);
    }
}

qint32 CompareVersion(const QString& installed, const QString& expected)
{
    common::VersionRules rules;
    rules.form = common::VersionForm::ThreeParts;
    rules.expectedFirst = true;
    return common::CompareVersion(installed, expected, rules);
}

bool fetchAndStartSetup()
{
    const QString path = platform::programFolder() + QLatin1Char('/') + QLatin1String(kSetupFile);
    // A leftover from an earlier run has to go first: FileDownload returns nothing and records its
    // errors itself, so the file's existence is the only sign that this download delivered
    // something.
    QFile::remove(path);
    // Set before the download starts, so that its end is not taken for the second line's library
    // and the setup program is not unpacked.
    installStep() = QLatin1String(kStepUpdate);
    FileDownload(QString(), QString(), path, globals().BaseURL + QStringLiteral("/in/pilo_setup.exe"), QString(), 0,
                 QStringLiteral("Updating Korvane Helper System ..."), true, true);
    if (!QFile::exists(path))
        return false;
    // Checked before the program is started, and a file that fails is removed rather than left in
    // the program folder.
    if (!platform::verifyFileSignature(path)) {
        QFile::remove(path);
        return false;
    }
    LoopTime(1);
    if (!platform::startVerifiedProgram(path))
        return false;
    LoopTime(1);
    return true;
}

} // namespace pilo
