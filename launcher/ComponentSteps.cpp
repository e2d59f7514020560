/*
 * Brings the component files up to date in turn and then starts the main client. A step compares
 * the installed file's version with the wanted one: a current file passes control on to the next
 * step, otherwise FileDownload starts a job, and the poller window enters the same step again when
 * that job ends or fails. The steps share the attempt counter, the step name and the download
 * object in the launcher's state, so they have to run one after another.
 */
#include "launcher/ComponentSteps.h"

#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "launcher/ComponentFiles.h"
#include "launcher/ErrReport.h"
#include "launcher/FrmDllState_Other.h"
#include "launcher/FrmMain.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"

#include <QFileInfo>

namespace launcher {

namespace {

const QString kHelperCaption = QStringLiteral("Initializing Korvane Helper System ...");

// A late-bound write that must succeed, as a write the caller relies on does.
void write(platform::ObjectRef& object, const QString& member, const QVariant& value)
{
    // A failed write becomes an exception, so a half-configured object does not get the later
    // write that starts its work.
    if (!object.set(member, value))
        common::raise(object.lastError(), object.lastErrorDescription());
}

QString withoutScheme(const QString& address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ? address.mid(7) : address;
}

void progress(int value, const QString& text)
{
    if (FrmMain* w = mainWindow())
        w->PBs(value, text);
}

// One entry into the "MC." or "LANG." step.
void fileStep(const char* stepName, const char* fileName, const QString& version, const QString& length)
{
    LauncherState& s = state();
    const QString path = programPath(QLatin1String(fileName));
    // Counted before the file is looked at: entries one to three may test and download, the fourth
    // shows the notice and ends the launcher.
    ++s.attempts;
    if (s.attempts >= 4) {
        InitFailMsg();
        // Without its helpers the launcher cannot go on.
        AppEnd();
        return;
    }
    QString installed;
    qint32 installedLength = 0;
    // A file without readable version information counts as missing, and a version newer than the
    // wanted one is accepted.
    if (GetInfo_DLL(path, installed, installedLength) && CompareVersion(installed, version) >= 0) {
        // The counter is shared by the steps, so it is cleared here to give the next step its own
        // attempts.
        s.attempts = 0;
        if (QLatin1String(stepName) == QLatin1String(kStepDecompress)) {
            LANG_CHK(s.langV, s.langB);
        } else {
            progress(65, QStringLiteral("Initializing C ..."));
            // False means that neither a download nor a hand-over came about. Closing the main
            // window then ends the launcher through its unload handler.
            if (!QEM_DLL_CHK() && mainWindow())
                mainWindow()->Unload();
        }
        return;
    }
    // Set before the download starts, because the poller chooses the step to run again, and the
    // range of the progress bar, by this name.
    s.stepName = QLatin1String(stepName);
    FileDownload(pollerWindow(), s.proxyAddress, s.proxyPort, path, s.downloadBase + QLatin1String(fileName), version, length,
                 kHelperCaption, false, false, true);
}

} // namespace

void KODeCompress_CHK(const QString& version, const QString& length)
{
    try {
        // An error ends the step here with a report; it does not reach the window or the poller
        // that called it.
        fileStep(kStepDecompress, kDecompressFile, version, length);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("KODeCompress_CHK"), e.number, e.description, QString());
    }
}

void LANG_CHK(const QString& version, const QString& length)
{
    try {
        fileStep(kStepLanguage, kLanguageFile, version, length);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("LANG_CHK"), e.number, e.description, QString());
    }
}

bool QEM_DLL_CHK()
{
    LauncherState& s = state();
    try {
        DelFile(QStringLiteral("qem*setup.exe"));
        ++s.attempts;
        // The same bound as in fileStep, written differently: the fourth entry gives up. The
        // language step has cleared the counter before it comes here.
        if (s.attempts > 3) {
            InitFailMsg();
            if (mainWindow())
                mainWindow()->Unload();
            return false;
        }
        const HandOverTarget& target = handOverTarget();
        // A hand-over target may name its own library file; an empty name selects the default
        // client file.
        const QString fileName = target.fileName.isEmpty() ? QLatin1String(kClientFile) : target.fileName;
        const QString path = programPath(fileName);
        QString installed;
        qint32 installedLength = 0;
        if (!GetInfo_DLL(path, installed, installedLength) || CompareVersion(installed, s.qemV) < 0) {
            s.stepName = QLatin1String(kStepClient);
            // The last but one argument is the fade setting, turned on when the system's major
            // version is 5 or higher.
            FileDownload(pollerWindow(), s.proxyAddress, s.proxyPort, path, s.downloadBase + fileName, s.qemV,
                         s.qemB, QStringLiteral("Updating ..."), false, s.sysInfo.major.toInt() >= 5, true);
            return true;
        }

        // The hand-over.
        progress(100, QStringLiteral("Ready."));
        // A target with its own hand-over function replaces the object creation and the property
        // writes below. Both ways leave the client in s.clientObject, which the main window then
        // polls.
        if (target.handOver) {
            s.clientObject.release();
            if (!target.handOver(s.clientObject))
                return false;
            if (FrmMain* w = mainWindow())
                w->startWatchingClient();
            return true;
        }
        const QString token = common::token::buildClientToken();
        s.clientObject.release();
        QString why;
        s.clientObject = platform::createObject(QStringLiteral("QEMM.QEMMCLS"), &why);
        // Raised as an error so that the handler below reports it and the caller gets false.
        if (!s.clientObject)
            common::raise(s.clientObject.lastError(), why);
        write(s.clientObject, QStringLiteral("AL"), s.downloadBase);
        // Version and length travel as one string joined by "#", so version 1.2 with length 3400
        // is written as "1.2#3400".
        write(s.clientObject, QStringLiteral("BL"), s.dlV + QLatin1Char('#') + s.dlB);
        write(s.clientObject, QStringLiteral("CL"), s.qemV + QLatin1Char('#') + s.qemB);
        write(s.clientObject, QStringLiteral("DL"),
              withoutScheme(s.mainHostAddress) + QLatin1Char(',') + withoutScheme(s.assistantHostAddress) + QLatin1Char(',') +
                  QLatin1String(defaults::kCompatibilityCode));
        write(s.clientObject, QStringLiteral("EL"), s.mcV + QLatin1Char('#') + s.mcB);
        write(s.clientObject, QStringLiteral("FL"), s.langV + QLatin1Char('#') + s.langB);
        write(s.clientObject, QStringLiteral("GL"), QVariant::fromValue<qint16>(0));
        write(s.clientObject, QStringLiteral("HL"), QStringLiteral("%1.%2").arg(defaults::kMajor).arg(defaults::kRevision));
        write(s.clientObject, QStringLiteral("jl"), QVariant::fromValue<qint16>(0));
        // Written last, it starts the main client.
        write(s.clientObject, QStringLiteral("il"), token);
        // Watching starts after the token has been written, since before that there is no running
        // client whose state could be read.
        if (FrmMain* w = mainWindow())
            w->startWatchingClient();
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("QEM_DLL_CHK"), e.number, e.description, QString());
        return false;
    }
}

void FileDownload(FrmDllState_Other* owner, const QString& proxyAddress, const QString& proxyPort,
                  const QString& localPath, QString address, const QString& version, const QString& length,
                  const QString& caption, bool show, bool fade, bool ensure)
{
    LauncherState& s = state();
    try {
        if (ensure) {
            DL_DLL_CHK();
            QString v;
            qint32 l = 0;
            // Without a readable download library nothing is started: the poller's timer stays off
            // and the step is not entered again from here.
            if (!GetInfo_DLL(programPath(QLatin1String(kDownloadFile)), v, l))
                return;
        }
        const QString token = common::token::buildDownloadToken(caption, localPath);
        // The timer has to run before the job starts, because the write that starts it does not
        // return until the download is over.
        if (owner)
            owner->TmrState->start(100);
        const QString lower = address.toLower();
        // The server is asked for the file under a ".jpg" name: "dl/QEML2010.dll" becomes
        // "dl/QEML2010.jpg". Both endings have four characters. The local path keeps its own
        // ending.
        if (lower.endsWith(QLatin1String(".exe")) || lower.endsWith(QLatin1String(".dll")))
            address = address.left(address.size() - 4) + QStringLiteral(".jpg");
        // The poller reads this path at the end of the job to unpack the file.
        s.downloadPath = localPath;
        s.downloadAddress = address;
        s.downloadObject.release();
        QString why;
        s.downloadObject = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"), &why);
        if (!s.downloadObject)
            common::raise(s.downloadObject.lastError(), why);
        // A length that is not numeric is passed on as 0 rather than raising a conversion error.
        const qint32 expected = common::num::isNumeric(length) ? common::num::cLng(common::num::toDouble(length)) : 0;
        platform::ObjectRef& d = s.downloadObject;
        write(d, QStringLiteral("AL"), proxyAddress);
        write(d, QStringLiteral("BL"), proxyPort);
        write(d, QStringLiteral("CL"), localPath);
        write(d, QStringLiteral("DL"), address);
        write(d, QStringLiteral("EL"), expected);
        write(d, QStringLiteral("FL"), version);
        write(d, QStringLiteral("GL"), show);
        write(d, QStringLiteral("HL"), fade);
        write(d, QStringLiteral("LL"), QStringLiteral("qem downloading"));
        write(d, QStringLiteral("ML"), caption);
        write(d, QStringLiteral("nl"), defaults::serviceHostName());
        // The whole download runs inside this write; the poller keeps ticking meanwhile.
        {
            // The inner braces end the stage as soon as the write returns, before the end of the
            // job is handled.
            StageScope stage(Stage::Fetch, QFileInfo(localPath).fileName());
            write(d, QStringLiteral("OL"), token);
        }
        // The job has ended: its end is handled now rather than at the poller's next tick.
        if (owner)
            owner->tickSoon();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FileDownload"), e.number, e.description, localPath);
    }
}

void InitFailMsg()
{
    platform::msgBox(QStringLiteral("Fail to inialize!\r\nMaybe some anti-virus software limited the program to run!"),
                     platform::mb::OkOnly | platform::mb::Exclamation | platform::mb::SystemModal, QStringLiteral("Message"));
}

// Maps a download's 0 to 100 percent onto its step's part of the bar: 40 to 50, 50 to 65, or 65 to
// 90 for the client and for any other name. Halves round to the even number, so the decompression
// step at 45 percent gives 44.5 and shows 44, while the language step at 50 percent gives 57.5 and
// shows 58.
int stepProgress(const QString& stepName, double percent)
{
    double value = 0;
    if (stepName == QLatin1String(kStepDecompress))
        value = 40 + 0.1 * percent;
    else if (stepName == QLatin1String(kStepLanguage))
        value = 50 + 0.15 * percent;
    else
        value = 65 + 0.25 * percent;
    return int(common::num::roundHalfEven(value));
}

// The text depends on the step alone and not on the percentage, so PBs does not take each tick for
// a new stage.
QString stepProgressText(const QString& stepName)
{
    if (stepName == QLatin1String(kStepDecompress))
        return QStringLiteral("Initializing A ...");
    if (stepName == QLatin1String(kStepLanguage))
        return QStringLiteral("Initializing B ...");
    return QStringLiteral("Initializing C ...");
}

} // namespace launcher
