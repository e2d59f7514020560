/*
 * Takes the client from process start to the login window. Main fills the shared ClientState step
 * by step, edition and language first, because later steps such as the portal number and the setup
 * program's name depend on the edition. A mismatch of the compatibility code turns the run into an
 * upgrade: download, signature check, start of the setup program. Early endings do not exit the
 * process; they set StateText to "END." and return.
 */
#include "client/core/CatMdlObj.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ClientUtils.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/ClientTips.h"
#include "client/core/WindowSeams.h"
#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Signature.h"
#include "platform/Twips.h"
#include "platform/VerifiedProgram.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace qemm {

// A check that raises counts as a refusal: the error is reported and the result is false.
// Exceptions of other types pass on to the caller.
bool CHKmyName(const QString& token)
{
    try {
        return common::token::checkClientToken(token);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CHKmyName"), e.number, e.description);
    }
    return false;
}

bool MarkerExists(const QString& name)
{
    // An exception counts as an absent marker, so Main then goes on with its default edition and
    // language.
    try {
        return QFileInfo::exists(platform::programFile(name));
    } catch (...) {
    }
    return false;
}

void UnloadAllForms(const QString& keep)
{
    try {
        // The kept window goes on being listed, so one remaining window means the work is done.
        // With `keep` open among three windows, the first pass unloads two and the next finds one
        // and returns.
        const int limit = keep.isEmpty() ? 0 : 1;
        for (;;) {
            const QList<platform::Form*> forms = platform::openForms(QLatin1String(kOwner));
            if (forms.size() <= limit)
                return;
            // Unloading a window or pumping events can destroy windows further down the list; a
            // guarded pointer turns null then and the entry is skipped.
            QList<QPointer<platform::Form>> walk;
            for (platform::Form* f : forms)
                walk.append(f);
            bool unloaded = false;
            for (const QPointer<platform::Form>& f : walk) {
                if (f && f->isLoaded() && f->name() != keep && f->Unload())
                    unloaded = true;
                platform::pump();
            }
            // A window that refuses to unload would keep this loop going for ever.
            if (!unloaded)
                return;
        }
    } catch (...) {
    }
}

QString setupProgramName()
{
    // Main sets at most one of the three edition flags; with none set, the plain setup program is
    // the answer.
    const ClientState& s = state();
    if (s.AgentEdition)
        return QStringLiteral("qem.adv_setup.exe");
    if (s.TelvoraEdition)
        return QStringLiteral("qem.telvora_setup.exe");
    if (s.QuilletEdition)
        return QStringLiteral("qem.quillet_setup.exe");
    return QStringLiteral("qem_setup.exe");
}

qint32 portalNumberFromCommandLine(const QString& commandLine, bool telvoraEdition)
{
    if (!telvoraEdition)
        return 0;
    // The whole text must be one decimal number within 32 bits: " 12 " gives 12, while "12 x", an
    // empty text or an overflowing number gives 0.
    bool ok = false;
    const qint32 n = commandLine.trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

// The arguments are joined again with single blanks, so the original quoting and spacing are lost.
QString commandLine() { return QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')).trimmed(); }

QString browserUserAgent()
{
    return QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0) QEM/") + revision() +
           QStringLiteral("b. Microsoft URL Control");
}

QString upgradeOfferText()
{
    return QStringLiteral("<p style=font-size:10.5pt;color:green;font-family:") + ClientFontRec().Name + QLatin1Char('>') +
           QStringLiteral("QEM已发布了最新的升级版本！<br>") + QStringLiteral("建议让QEM自动完成更新工作！<br>\u3000<br>") +
           QStringLiteral("升级能让你更新到QEM的最佳状态，确保您能顺利使用专业心理测验 ...<br>\u3000<br><font style=color:#CC0000>") +
           QStringLiteral("是否让QEM自动完成自动升级工作？</font></p>");
}

namespace {

// Records the end and releases nothing, unlike endClientNow. The caller must return right after
// it.
void endClient() { state().StateText = QStringLiteral("END."); }

void upgradeFailed()
{
    FrmTipShow(GBShow(QStringLiteral("升级失败，请下次重新尝试！")), false, true, 5, {}, {}, {}, true, false);
    endClient();
}

} // namespace

void Main()
{
    ClientState& s = state();
    // The step under way, reported with any error. Set it before the work it stands for, or a
    // failure is blamed on the step before.
    int m = 0;
    try {
        m = 1;
        s.PixelScale = double(platform::twipsPerPixelX()) / platform::kTwipsPerPixel;
        s.Language = SimplifiedChinese;

        m = 2;
        s.AgentEdition = MarkerExists(QStringLiteral("ag.ini"));
        // Cleared first, because the other edition markers are looked at only without an agent
        // marker. The language markers count only in the agent edition, where big5.ini wins over
        // eng.ini.
        s.TelvoraEdition = false;
        s.QuilletEdition = false;
        if (!s.AgentEdition) {
            s.TelvoraEdition = MarkerExists(QStringLiteral("telvora.ini"));
            if (!s.TelvoraEdition)
                s.QuilletEdition = MarkerExists(QStringLiteral("quillet.ini"));
        } else if (MarkerExists(QStringLiteral("big5.ini"))) {
            s.Language = Big5;
        } else if (MarkerExists(QStringLiteral("eng.ini"))) {
            s.Language = English;
        }

        m = 3;
        const bool decompressOk = KODeCompress_CHK();
        m = 4;
        if (!decompressOk) {
            endClient();
            return;
        }
        const bool languageOk = LANG_CHK();
        m = 5;
        if (!languageOk) {
            endClient();
            return;
        }

        m = 6;
        LANGobjCreate();
        m = 7;
        SetAllFonts();

        m = 8;
        s.PortalNumber = portalNumberFromCommandLine(commandLine(), s.TelvoraEdition);

        m = 9;
        s.BrowserUserAgent = browserUserAgent();
        platform::GetSysInfo(s.SysInfo);

        m = 10;
        if (!ScreenSettingsCHK(800, 600)) {
            endClient();
            return;
        }

        m = 11;
        // ReleaseAll deletes the same files on leaving; this clears what a run that never got
        // there left behind.
        DelFile(QStringLiteral("*.ads"));

        m = 12;
        GetProxy();

        m = 13;
        const bool compatible = s.CompatCode == QLatin1String(kCompatCode);
        m = 14;
        if (!compatible) {
            m = 15;
            const QString offer = GBShow(upgradeOfferText());
            m = 16;
            if (!FrmTipShow(offer, true, true, 45, {}, {}, {}, true, true).Confirmed) {
                endClient();
                return;
            }
            const QString name = setupProgramName();
            const QString setupFile = platform::programFile(name);
            // Success is judged below by the file being there, so an earlier download must not be
            // left to pass for the new one.
            QFile::remove(setupFile);

            m = 17;
            s.JobWord = QLatin1String(kJobUpdate);
            FileDownload(FrmDllState_Other::instance(), s.ProxyAddress, s.ProxyPort, setupFile,
                         s.MainSite + QStringLiteral("/qem/dll/dl/") + name, QString(), 0,
                         QStringLiteral("QEM New Version Updating ..."), true, true);

            m = 18;
            if (!QFileInfo::exists(setupFile)) {
                upgradeFailed();
                return;
            }
            // Nothing fetched runs unless it carries the publisher's signature.
            if (!platform::verifyFileSignature(setupFile)) {
                QFile::remove(setupFile);
                upgradeFailed();
                return;
            }
            // A failed start is raised as an error, so the handler below reports it with step 18
            // and ends the client.
            if (!platform::startVerifiedProgram(setupFile))
                common::raise(common::err::FileNotFound, QStringLiteral("The setup program could not be started"));
            endClient();
            return;
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("Main"), e.number, e.description, m);
        endClient();
        return;
    } catch (const std::exception& e) {
        // A standard exception carries no error number, so a fixed one is reported with its text.
        ErrReport(QStringLiteral("Main"), 440, QString::fromLocal8Bit(e.what()), m);
        endClient();
        return;
    }

    // From here run-time errors are ignored.
    try {
        m = 19;
        ShowLogin();
        m = 20;
        platform::pump();
    } catch (...) {
    }
}

} // namespace qemm
