/*
 * Fetches missing or outdated component DLLs and runs the client's file downloads. FileDownload
 * makes sure of the download library, starts the owner's timer, fills the shared download object
 * and starts the job with one last property write. While that write runs, the poller's ticks read
 * the same object's state; on End the poller releases it, unpacks the file and calls the action
 * registered for the current job word. So the job word and its action must be in place before
 * FileDownload is called.
 */
#include "client/core/CompFiles.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "common/CallerToken.h"
#include "common/DownloadState.h"
#include "common/ErrorReport.h"
#include "common/SharedConstants.h"
#include "common/Inflate.h"
#include "platform/Inet.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "platform/Timer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

namespace qemm {

namespace {

QString g_downloadLocalPath;
QString g_downloadAddress;

QHash<QString, JobEndAction>& jobEndActions()
{
    static QHash<QString, JobEndAction> actions;
    return actions;
}

QString cleanPath(QString path)
{
    path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Checks first and fetches after, so a good file costs no download. At worst there are four
// fetches and five checks, the fifth being the one after the loop. A common::Error is reported and
// gives false.
bool componentCheck(const QString& fileName, const QString& reportName)
{
    try {
        const QString path = platform::programFile(fileName);
        QString version;
        qint32 length = 0;
        for (int pass = 1; pass <= 4; ++pass) {
            if (GetInfo_DLL(path, version, length))
                return true;
            GetQEMDLFile(fileName);
        }
        // The file the last fetch brought must pass the same check; a file still missing fails.
        return GetInfo_DLL(path, version, length);
    } catch (const common::Error& e) {
        ErrReport(reportName, e.number, e.description);
    }
    return false;
}

} // namespace

void GetQEMDLFile(const QString& fileName)
{
    common::DirectFetch how;
    how.openUrlBytes = [](const QString& address) {
        QPointer<FrmInet> frm = new FrmInet;
        const QByteArray bytes = frm->Inet()->OpenURLBytes(address);
        FrmInet::end(frm);
        return bytes;
    };
    how.inflate = [](const QString& path) {
        QByteArray inflated;
        return FileDeCompress(path, {}, inflated, true, true);
    };
    how.report = [](const common::Error& e, const QString& name) {
        ErrReport(QStringLiteral("GetQEMDLFile"), e.number, e.description, name);
    };
    how.dllAnyCase = false;
    how.oldFileMustGo = true;
    common::GetQEMDLFile(fileName, state().DownloadBase, cleanPath(platform::programFile(fileName)), how);
}

void DL_DLL_CHK()
{
    const QString path = platform::programFile(QStringLiteral("qemd2010.dll"));
    for (int pass = 1; pass <= 4; ++pass) {
        QString version;
        qint32 length = 0;
        // An older file is fetched again, up to four times. Nothing tells the caller how it went;
        // ensureDownloadLibrary looks at the file afterwards.
        if (GetInfo_DLL(path, version, length) && CompareVersion(version, state().DLVersion) >= 0)
            return;
        GetQEMDLFile(QStringLiteral("qemd2010.dll"));
    }
}

bool KODeCompress_CHK() { return componentCheck(QStringLiteral("KODeCompress2010.dll"), QStringLiteral("KODeCompress_CHK")); }

bool LANG_CHK() { return componentCheck(QStringLiteral("QEML2010.dll"), QStringLiteral("LANG_CHK")); }

// ---- The poller ---------------------------------------------------------------------------

namespace {
QPointer<FrmDllState_Other>& pollerOther()
{
    static QPointer<FrmDllState_Other> p;
    return p;
}
} // namespace

DownloadPoller::DownloadPoller(const QString& name) : platform::Form(name, QLatin1String(kOwner))
{
    hide();
    // Off screen: the window is never seen.
    Move(platform::screenWidthTwips() * 2, platform::screenHeightTwips() * 2);
    m_tmrState = new platform::Timer(1000, this);
    m_tmrState->setObjectName(QStringLiteral("TmrState"));
    // Stays idle until FileDownload enables it and shortens the interval to 100 ms.
    m_tmrState->stop();
    connect(m_tmrState, &platform::Timer::timeout, this, [this] { TmrState_Timer(); });
}

bool DownloadPoller::tickGoesOn()
{
    // The count is raised before the comparison: with a limit of 3, ticks 1 to 3 go on and the
    // fourth unloads the window.
    if (++m_ticks > common::shared::kDownloadTickLimit) {
        m_tmrState->stop();
        Unload();
        return false;
    }
    // The poller stays loaded here, so instance() returns the same window next time; FileDownload
    // clears the flag before the next job.
    if (state().DownloadStop) {
        m_tmrState->stop();
        ReShowForms();
        return false;
    }
    return true;
}

FrmDllState_Other::FrmDllState_Other() : DownloadPoller(QStringLiteral("FrmDllState_Other")) {}

FrmDllState_Other* FrmDllState_Other::instance()
{
    QPointer<FrmDllState_Other>& p = pollerOther();
    // An unloaded window may still exist while it waits to be deleted, so a non-null pointer alone
    // is not enough.
    if (!p || !p->isLoaded())
        p = new FrmDllState_Other;
    return p;
}

void FrmDllState_Other::TmrState_Timer()
{
    QString st;
    try {
        if (!tickGoesOn())
            return;
        platform::ObjectRef& obj = downloadObject();
        const common::DownloadState job = common::readDownloadState(obj, false);
        st = job.text;
        if (job.kind == common::DownloadState::Kind::End) {
            m_tmrState->stop();
            obj.release();
            Unload();
            const QString job = state().JobWord;
            if (job == QLatin1String(kJobList) || job == QLatin1String(kJobItem)) {
                // A copy, because the action may start another download, which overwrites the
                // global path.
                const QString path = g_downloadLocalPath;
                QByteArray inflated;
                if (FileDeCompress(path, {}, inflated, true, false)) {
                    // For a word without a registered action, value() gives an empty one and the
                    // unpacked file is simply left in place.
                    const JobEndAction action = jobEndActions().value(job);
                    if (action)
                        action(path);
                }
            }
        } else if (job.kind == common::DownloadState::Kind::Error) {
            // Error and Abort run no action, so the hidden windows are brought back here.
            ++m_errors;
            m_tmrState->stop();
            obj.release();
            Unload();
            ReShowForms();
        } else if (job.kind == common::DownloadState::Kind::Abort) {
            m_tmrState->stop();
            obj.release();
            Unload();
            ReShowForms();
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TmrState_Timer"), e.number, e.description, st);
        // Without this stop, a state that cannot be read would be reported again on every tick.
        m_tmrState->stop();
    }
}

// ---- Downloads ----------------------------------------------------------------------------

platform::ObjectRef& downloadObject()
{
    static platform::ObjectRef obj;
    return obj;
}

QString downloadLocalPath() { return g_downloadLocalPath; }
QString downloadAddress() { return g_downloadAddress; }

void setJobEndAction(const QString& jobWord, JobEndAction action) { jobEndActions()[jobWord] = std::move(action); }

namespace {

// The download library, made sure of before every download.
bool ensureDownloadLibrary()
{
    // The check that follows asks only for a readable file, not for its version, so an older
    // library still passes when the update could not be fetched.
    DL_DLL_CHK();
    QString version;
    qint32 length = 0;
    return GetInfo_DLL(platform::programFile(QStringLiteral("qemd2010.dll")), version, length);
}

} // namespace

void FileDownload(platform::Form* owner, const QString& proxyAddress, const QString& proxyPort, const QString& localPath,
                  const QString& address, const QString& version, qint32 length, const QString& caption, bool show,
                  bool fade)
{
    try {
        if (!ensureDownloadLibrary())
            return;
        const QString token = common::token::buildDownloadToken(caption, localPath);
        state().DownloadStop = false;
        platform::Timer* timer = nullptr;
        if (auto* poller = qobject_cast<DownloadPoller*>(owner))
            timer = poller->TmrState();
        else if (owner)
            timer = owner->findChild<platform::Timer*>(QStringLiteral("TmrState"));
        if (timer) {
            timer->setInterval(100);
            timer->setEnabled(true);
        }
        g_downloadLocalPath = localPath;
        // Swaps the last four characters, so an address ending in "list.zip" is requested as
        // "list.jpg"; it must end in a dot and three characters.
        g_downloadAddress = address.left(address.size() - 4) + QStringLiteral(".jpg");

        platform::ObjectRef& obj = downloadObject();
        obj.release();
        QString why;
        // The reason text goes into the raised error, which the catch below reports; callers of
        // FileDownload see a normal return.
        obj = platform::createObject(QStringLiteral("DLL_DOWNLOAD.DLL_DL"), &why);
        if (obj.isNull())
            common::raise(common::err::CannotCreateObject, why);
        // Before login UserName is empty, and the main host name is sent in its place.
        const QString nameForService = member().UserName.isEmpty() ? mainHostName() : member().UserName;
        common::writeDownloadJob(obj, {proxyAddress, proxyPort, localPath, g_downloadAddress, version, length, show, fade,
                                       GBShow(caption), nameForService});
        if (timer) {
            timer->setInterval(100);
            timer->setEnabled(true);
        }
        // The job runs inside this write and returns when it has ended; the poller may release
        // the object meanwhile, which then ends when the write returns.
        obj.set(QStringLiteral("OL"), token);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FileDownload"), e.number, e.description, localPath);
    }
}

} // namespace qemm
