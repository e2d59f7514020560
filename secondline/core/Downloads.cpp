/*
 * Checks component files against their expected versions and downloads those that are missing or
 * too old. The download library itself is fetched directly; other files go through an object
 * created from it, which FileDownload fills in and the poller then watches. Both sides share the
 * single DownloadJob, so starting a download drops the object of the one before. When the object
 * reports its end, the poller inflates the file and runs the step registered for DownloadKind, so
 * the kind and its step must be set before the download finishes.
 */
#include "secondline/core/Downloads.h"

#include "common/CallerToken.h"
#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "common/SystemProxy.h"
#include "platform/Inet.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Timer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace zub {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kCaption = QStringLiteral("Initializing Korvane Helper System ...");

// Built on first use, so a module can register its step during static initialization whatever the
// order in which the source files are initialized.
QHash<QString, NextStep>& nextSteps()
{
    static QHash<QString, NextStep> steps;
    return steps;
}

QPointer<FrmDllState>& poller()
{
    static QPointer<FrmDllState> p;
    return p;
}

void enableMain(bool enabled)
{
    if (seams().enableMainWindow)
        seams().enableMainWindow(enabled);
}

void sorryBox(const QString& middle)
{
    platform::msgBox(QStringLiteral("非常抱歉！\r\n") + middle + QStringLiteral("\r\n\r\n建议稍候再尝试！"),
                     platform::mb::Critical + platform::mb::SystemModal, kTitle);
}

} // namespace

DownloadJob& downloadJob()
{
    static DownloadJob job;
    return job;
}

void setNextStep(const QString& kind, NextStep step) { nextSteps()[kind] = std::move(step); }

NextStep nextStep(const QString& kind) { return nextSteps().value(kind); }

// Maps a download onto the stretch from 5 to 20 of the main bar: 0 percent gives 5, 40 gives 11,
// 100 gives 20. In the default rounding mode a half goes to the even number, so 50 percent (12.5)
// gives 12.
int mainProgressFor(double percent) { return int(std::nearbyint(5 + 0.15 * percent)); }

QString localComponentPath(const QString& fileName) { return platform::programFile(fileName.toLower()); }

// ---- The poller ----------------------------------------------------------------------------

FrmDllState::FrmDllState()
{
    setObjectName(QStringLiteral("FrmDllState"));
    m_tmrState = new platform::Timer(300, this);
    m_tmrState->setObjectName(QStringLiteral("TmrState"));
    m_tmrState->stop();
    connect(m_tmrState, &platform::Timer::timeout, this, [this] { TmrState_Timer(); });
}

FrmDllState::~FrmDllState() = default;

FrmDllState* FrmDllState::instance()
{
    QPointer<FrmDllState>& p = poller();
    // An unloaded poller lives on until the event loop deletes it, so a non-null pointer is not
    // enough. The flag makes a request in that gap get a fresh poller whose tick count starts at
    // zero.
    if (!p || p->m_unloaded)
        p = new FrmDllState;
    return p;
}

FrmDllState* FrmDllState::loaded()
{
    FrmDllState* p = poller();
    return p && !p->m_unloaded ? p : nullptr;
}

void FrmDllState::unload(bool enableMainWindow)
{
    // Only the first call counts, so a catch block may call unload again after the poller has
    // already let go.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_tmrState->stop();
    if (enableMainWindow)
        enableMain(true);
    // Deferred because unload is also called from this object's own timer handler, which still has
    // code to run.
    deleteLater();
}

void FrmDllState::abortPending()
{
    FrmDllState* p = loaded();
    if (!p)
        return;
    DownloadJob& job = downloadJob();
    if (job.DownloadObject) {
        job.DownloadObject.set(QStringLiteral("zl"), true);
        job.DownloadObject.release();
    }
    p->unload(false);
}

void FrmDllState::TmrState_Timer()
{
    DownloadJob& job = downloadJob();
    QString now;
    int step = 0;
    try {
        step = 1;
        const common::DownloadState st = common::readDownloadState(job.DownloadObject, false);
        now = st.text;
        ++m_ticks;
        step = 2;
        if (m_ticks > kTicksBeforeAbort && st.kind != common::DownloadState::Kind::Abort) {
            platform::msgBox(QStringLiteral("非常抱歉！\r\n可能因为网络问题，而无法完成下载！\r\n\r\n建议稍候再尝试！"),
                             platform::mb::Critical + platform::mb::SystemModal, kTitle);
            job.DownloadObject.set(QStringLiteral("zl"), true);
        }
        step = 3;
        // The hidden bar follows elapsed ticks, not received bytes. Integer division gives one
        // percent for six ticks: tick 299 shows 49, and tick 600, the last one within the limit,
        // shows 100.
        m_progress = std::min(100, m_ticks / 6);
        switch (st.kind) {
        case common::DownloadState::Kind::End: {
            step = 4;
            // Stopped before the release, so that no later tick reads the object being dropped.
            m_tmrState->stop();
            job.DownloadObject.release();
            // Copied, because the next step may start another job and overwrite DownloadKind.
            const QString kind = job.DownloadKind;
            if (kind == QLatin1String(kJobExeUpdate)) {
                step = 15;
                // The update's program takes over: the main window stays closed.
                unload(false);
                if (const NextStep next = nextStep(kind))
                    next();
                return;
            }
            step = 5;
            QByteArray inflated;
            const bool ok = common::FileDeCompress(job.DownloadFile, {}, &inflated, true, true, kInflateCap);
            // Unloading comes before the box and the next step: the main window is usable again,
            // and a step that asks instance() for another download gets a new poller instead of
            // this finished one.
            unload();
            if (!ok) {
                sorryBox(QStringLiteral("可能因为网络问题，而无法继续！"));
                return;
            }
            // These numbers only serve the error report: an error thrown by the book step is
            // logged with iErrState=8. A kind not listed here gets 11 and still runs its
            // registered step.
            step = kind == QLatin1String(kJobList)        ? 6
                   : kind == QLatin1String(kJobTest)      ? 7
                   : kind == QLatin1String(kJobBook)      ? 8
                   : kind == QLatin1String(kJobPiloClass) ? 9
                   : kind == QLatin1String(kJobMidi)      ? 10
                                                          : 11;
            if (const NextStep next = nextStep(kind))
                next();
            return;
        }
        case common::DownloadState::Kind::Error:
            step = 12;
            m_tmrState->stop();
            job.DownloadObject.release();
            platform::msgBox(QStringLiteral("非常抱歉！\r\n发生不可预料的错误，无法继续进行！\r\n\r\n建议稍候使用管理员权限再尝试运行本软件！"),
                             platform::mb::Critical + platform::mb::SystemModal, kTitle);
            unload();
            return;
        case common::DownloadState::Kind::Abort:
            step = 13;
            m_tmrState->stop();
            job.DownloadObject.release();
            unload();
            return;
        case common::DownloadState::Kind::Percent:
            step = 14;
            if (seams().setProgress)
                seams().setProgress(mainProgressFor(st.percent));
            return;
        default:
            return;
        }
    } catch (const common::Error& e) {
        if (globals().ErrTrapOn)
            common::errReport(objectName() + QStringLiteral("_TmrState_Timer"), e.number, e.description,
                              QStringLiteral("NowState=") + now + QStringLiteral("/iErrState=") + QString::number(step));
        // Also reached when a next step throws after the poller has unloaded; the call then
        // returns at once.
        unload();
    }
}

// ---- Component files -----------------------------------------------------------------------

bool GetInfo_DLL(const QString& pathIn, QString& version, qint32& length)
{
    QString path = pathIn;
    path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    const QFileInfo fi(path);
    // Only the file name is lowered; the folder keeps its case, which matters on case-sensitive
    // file systems.
    path = fi.path() + QLatin1Char('/') + fi.fileName().toLower();
    common::FileCheckRules rules;
    rules.keepUnreadable = true;
    rules.failOnRegistration = true;
    return common::GetInfo_DLL(path, version, length, rules);
}

qint32 CompareVersion(const QString& installed, const QString& expected)
{
    return common::CompareVersion(installed, expected, {common::VersionForm::InstalledFourParts, false, false});
}

void SetVersionLong(const QString& version, CompRecord& record) { common::VerSplit(version, record); }

void GetproxySetting()
{
    QString address, port;
    if (common::GetProxyAddressAndPort(address, port, QStringLiteral("http"))) {
        globals().ProxyAddress = address;
        globals().ProxyPort = port;
    }
}

bool TestDLL_CHK(CompRecord& record)
{
    // The returns below leave only the lambda, so the answer travels out through this captured
    // variable. It stays false when a download is started.
    bool usable = false;
    trapped(QStringLiteral("TestDLL_CHK"), record.RemoteAddress, [&] {
        if (!record.Definition.isEmpty()) {
            usable = true;
            return;
        }
        QString version;
        qint32 length = 0;
        if (GetInfo_DLL(record.LocalPath, version, length) && CompareVersion(version, record.Version) >= 0) {
            usable = true;
            return;
        }
        GetTestDllFile(record);
    });
    return usable;
}

void GetTestDllFile(CompRecord& record)
{
    trapped(QStringLiteral("GetTestDllFile"), record.RemoteAddress, [&] {
        // Counted before the test, so requests one and two start a download and the third shows
        // the box. The count lives in the record and is not reset here.
        ++record.Attempts;
        if (record.Attempts < 3) {
            FileDownload(FrmDllState::instance(), globals().ProxyAddress, globals().ProxyPort, record.LocalPath,
                         record.RemoteAddress, QString::number(record.Revision), record.Length, kCaption, false, false);
            return;
        }
        enableMain(true);
        platform::msgBox(QStringLiteral("抱歉，无法继续完成，请稍候再试！"), platform::mb::Exclamation, kTitle);
    });
}

bool GetQEMDLFile(CompRecord& record)
{
    QString address = record.RemoteAddress;
    // The comparison ignores case and only the address changes: "qemd2010.DLL" is asked for as
    // "qemd2010.jpg", while the local file keeps its own name.
    if (address.right(4).compare(QLatin1String(".dll"), Qt::CaseInsensitive) == 0)
        address = address.left(address.size() - 4) + QStringLiteral(".jpg");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            platform::Inet inet;
            const QByteArray bytes = inet.OpenURLBytes(address);
            if (bytes.size() < 1000)
                common::raise(common::err::TransferTimeout, QStringLiteral("cannotdownload."));
            QString path = record.LocalPath;
            path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            // The old file is removed only after enough new bytes have arrived, so a failed fetch
            // leaves it in place.
            if (QFile::exists(path) && !QFile::remove(path))
                common::raise(75, QStringLiteral("Path/File access error"));
            QString why;
            if (!platform::replaceFile(path, bytes, &why))
                common::raise(75, why);
            QByteArray inflated;
            return common::FileDeCompress(path, {}, &inflated, true, true, kInflateCap);
        } catch (const common::Error& e) {
            // Only a timeout on the first attempt, which includes a too short answer, earns a
            // second one. File errors end the call at once.
            if (attempt == 1 && e.number == common::err::TransferTimeout)
                continue;
            if (attempt == 1 && globals().ErrTrapOn)
                common::errReport(QStringLiteral("GetQEMDLFile"), e.number, e.description, address);
            return false;
        }
    }
    return false;
}

void QEMD_CHK()
{
    CompRecord& dl = globals().CompDL;
    if (dl.LocalPath.isEmpty())
        dl.LocalPath = localComponentPath(QStringLiteral("qemd2010.dll"));
    for (int pass = 1; pass <= 4; ++pass) {
        QString version;
        qint32 length = 0;
        if (GetInfo_DLL(dl.LocalPath, version, length) && CompareVersion(version, dl.Version) >= 0)
            return;
        GetQEMDLFile(dl);
    }
}

void FileDownload(FrmDllState* owner, const QString& proxyAddress, const QString& proxyPort, const QString& localPath,
                  const QString& address, const QString& version, qint32 length, const QString& caption, bool show, bool fade)
{
    int step = 1;
    try {
        QEMD_CHK();
        step = 2;
        if (!QFileInfo::exists(localComponentPath(QStringLiteral("qemd2010.dll"))))
            return; // step 3: no download library, nothing to do
        step = 4;
        const QString token = common::token::buildDownloadToken(caption, localPath);
        step = 5;
        if (owner) {
            // Replaces the constructor's 300. The abort limit counts ticks, not time, so a change
            // of this interval also changes how long a download may run.
            owner->TmrState()->setInterval(100);
            owner->TmrState()->start();
        }
        step = 6;
        DownloadJob& job = downloadJob();
        job.DownloadObject.release();
        QString why;
        job.DownloadObject = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"), &why);
        if (job.DownloadObject.isNull())
            common::raise(common::err::CannotCreateObject, why);
        // Set before the members are written, because the poller may reach the job's end and read
        // this path while the last write is still running.
        job.DownloadFile = localPath;
        // OL must stay last: its write runs the job, so the other values have to be in place by
        // then. The step counter rises with each entry, from 7 for AL to 18 for OL, so a report
        // with iErrState=10 points at DL.
        const QList<QPair<QString, QVariant>> members = {
            {QStringLiteral("AL"), proxyAddress},
            {QStringLiteral("BL"), proxyPort},
            {QStringLiteral("CL"), localPath},
            {QStringLiteral("DL"), address},
            {QStringLiteral("EL"), length},
            {QStringLiteral("FL"), version},
            {QStringLiteral("GL"), show},
            {QStringLiteral("HL"), fade},
            {QStringLiteral("LL"), QStringLiteral("qem downloading")},
            {QStringLiteral("ML"), caption},
            {QStringLiteral("nl"), downloadHostName()},
            {QStringLiteral("OL"), token},
        };
        // The job runs inside the last write; the poller may release the object meanwhile.
        platform::ObjectRef& obj = job.DownloadObject;
        for (const auto& m : members) {
            ++step;
            // The null test covers a release by the poller between writes. A failed write raises
            // an error except for OL, during whose write the object may already be released.
            if (!obj.isNull() && !obj.set(m.first, m.second) && m.first != QLatin1String("OL"))
                common::raise(obj.lastError(), obj.lastErrorDescription());
        }
        step = 20;
    } catch (const common::Error& e) {
        platform::msgBox(QStringLiteral("无法获得相关的测评信息，请下载安装最新的软件！"), platform::mb::Information, kTitle);
        if (globals().ErrTrapOn)
            common::errReport(QStringLiteral("FileDownload"), e.number, e.description,
                              QStringLiteral("FileName=") + localPath + QStringLiteral("/iErrState=") + QString::number(step));
    }
}

} // namespace zub
