/*
 * Asks the service for the current component versions, stores them in the shared globals and, in
 * stand-alone mode, offers to update the host program. After a yes, control passes from GetVersion
 * to ExeUpdate, which registers ExeUpdateOpen as the download's next step. ExeUpdateOpen then
 * starts the downloaded file and ends this program.
 */
#include "secondline/core/VersionQuery.h"

#include "secondline/core/Downloads.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZUB_DLL.h"
#include "secondline/core/ZubGlobals.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/VerifiedProgram.h"

#include <QFileInfo>

namespace zub {

namespace {

// Ties the disabled state to a scope, so the window is enabled again on every way out, including
// the early return after a failed request.
struct MainWindowDisabled {
    MainWindowDisabled() { set(false); }
    ~MainWindowDisabled() { set(true); }
    static void set(bool on)
    {
        if (seams().enableMainWindow)
            seams().enableMainWindow(on);
    }
};

} // namespace

// True means that an answer with INFO arrived. It stays true when the host version cannot be read,
// is current, or the user declines the update.
bool GetVersion()
{
    bool got = false;
    trapped(QStringLiteral("GetVersion"), {}, [&] {
        ZubGlobals& g = globals();
        const QString address = g.ServiceUrl + QStringLiteral("/test/2008/version2010.asp");
        const QString body = QStringLiteral("ver=") + URLEnCode(shortVersion());
        QString answer;
        bool withInfo = false;
        {
            // The main window takes no input while the query waits (up to three requests of
            // three tries each).
            const MainWindowDisabled disabled;
            // Only an answer without INFO is asked for again; a failed InetFunc ends the query at
            // once. The enclosing scope closes before the message box below, so the window is
            // enabled by then.
            for (int request = 1; request <= 3 && !withInfo; ++request) {
                if (!InetFunc(address, answer, nullptr, true, false, false, QStringLiteral("POST"), 25, body, true))
                    return;
                withInfo = !GetXML(answer, QStringLiteral("INFO")).isEmpty();
            }
        }
        if (!withInfo)
            return;
        got = true;
        const QString base = GetXML(answer, QStringLiteral("URL"));
        auto relative = [base](const QString& f) { return f.left(7) == QLatin1String("http://") ? f : base + f; };
        readBlock(answer, QStringLiteral("EXE"), g.CompExe, [](const QString& f) { return f; });
        readBlock(answer, QStringLiteral("DL"), g.CompDL, relative);
        readBlock(answer, QStringLiteral("MC"), g.CompMc, relative);
        readBlock(answer, QStringLiteral("LANG"), g.CompLang, relative);
        g.ServerTime = GetXML(answer, QStringLiteral("NTM"));
        if (!g.StandAloneMode)
            return;
        QString version;
        qint32 length = 0;
        if (!GetInfo_DLL(platform::programFile(QStringLiteral("ZUB.exe")), version, length))
            return;
        g.HostVersion = version;
        // The comparison needs the EXE block read above, so it has to stay after that step. An
        // equal or newer host version ends here without a question.
        if (CompareVersion(version, g.CompExe.Version) >= 0)
            return;
        const int answerBox = platform::msgBox(QStringLiteral("《Velto测评》系统已经发布了最新版本，\r\n如果不升级将可能无法顺利使用我们的服务。\r\n\r\n"
                                                              "您是否需要升级到最新版本？"),
                                               platform::mb::YesNo + platform::mb::Question + platform::mb::SystemModal,
                                               QStringLiteral("提示"));
        if (answerBox == platform::mb::Yes) {
            // Replaces the address taken from the answer, and must come before ExeUpdate, which
            // downloads from this field.
            g.CompExe.RemoteAddress = QStringLiteral("http://") + g.ServiceHost + QStringLiteral("/download/ZUB_setup.exe");
            ExeUpdate(g.CompExe);
        }
    });
    return got;
}

// Pass globals().CompExe: ExeUpdateOpen opens the path in that global record, not the one given
// here. Exceptions are swallowed, so the caller gets no sign of a failed start.
void ExeUpdate(CompRecord& record)
{
    try {
        downloadJob().DownloadKind = QLatin1String(kJobExeUpdate);
        // The job kind and the next step are set before FileDownload, so that they are in place
        // whenever the download ends.
        setNextStep(QLatin1String(kJobExeUpdate), [] { ExeUpdateOpen(); });
        FileDownload(FrmDllState::instance(), globals().ProxyAddress, globals().ProxyPort, record.LocalPath, record.RemoteAddress,
                     QString::number(record.Revision), record.Length, QStringLiteral("Korvane Orlith Tech. Downloading ..."), false,
                     false);
    } catch (...) {
    }
}

bool ExeUpdateOpen()
{
    bool started = false;
    trapped(QStringLiteral("ExeUpdateOpen"), {}, [&] {
        const QString path = globals().CompExe.LocalPath;
        // The program starts only when its code signature holds; otherwise nothing happens.
        if (path.isEmpty() || !QFileInfo::exists(path) || !platform::startVerifiedProgram(path))
            return;
        started = true;
        // Reached only after the new program was started; with a missing file or a refused start
        // this program keeps running.
        ZUB_DLL::terminate();
    });
    return started;
}

} // namespace zub
