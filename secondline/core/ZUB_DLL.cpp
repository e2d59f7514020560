/*
 * Turns text written by a host into a running library, using a table of named setters and getters.
 * Most setters just store one value in globals(); writing VL parses the version answer into
 * addresses and component records, checks the caller and, if that passes, opens the main window.
 * AL and nl must therefore be written before VL, since the check runs inside that write. Progress
 * shows in StateText, which the host reads as AG. Reading CG or destroying the object unloads the
 * windows and leaves the state at "END.".
 */
#include "secondline/core/ZUB_DLL.h"

#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace zub {

namespace {

// A setter that never fails its host: its errors are trapped under its name.
std::function<void(const QVariant&)> quiet(const QString& name, std::function<void(const QString&)> f)
{
    // The name is captured by value because the setter runs long after the constructor's temporary
    // string is gone.
    return [name, f = std::move(f)](const QVariant& v) { trapped(name, {}, [&] { f(v.toString()); }); };
}

bool isBareFileName(const QString& name)
{
    // The colon is refused as well because on Windows it can name a drive. The two dot names are
    // compared whole, so a name such as "a..b" still passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool startsHttp(const QString& f) { return f.left(7) == QLatin1String("http://"); }

} // namespace

qint16 classIndexOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Truncation comes before the range test: "7.9" gives 7 and "-0.5" gives 0, while "8" and "-1"
    // fall outside and give 1. The test also keeps the cast to qint16 within range.
    const double whole = std::trunc(v);
    if (whole > 7 || whole < 0)
        return 1;
    return qint16(whole);
}

bool isStandAloneTitle(const QString& title) { return title.startsWith(QStringLiteral("Velto专业心理测评")); }

void readBlock(const QString& answer, const QString& outerTag, CompRecord& record,
               const std::function<QString(const QString& f)>& address)
{
    // The short tags T, B, F and V are looked up inside this block, so equal tags of other blocks
    // cannot be taken for them.
    const QString block = GetXML(answer, outerTag);
    const QString name = GetXML(block, QStringLiteral("T"));
    // Cleared before the name is tested, so a refused block does not leave values of an earlier
    // answer behind.
    record = CompRecord();
    // The name becomes a path of the program folder: anything but a bare name is refused.
    if (!isBareFileName(name))
        return;
    record.FileName = name;
    // Text that is not a number gives a length of 0.
    record.Length = GetXML(block, QStringLiteral("B")).toInt();
    record.RemoteAddress = address(GetXML(block, QStringLiteral("F")));
    record.LocalPath = localComponentPath(name);
    record.Version = GetXML(block, QStringLiteral("V"));
    SetVersionLong(record.Version, record);
}

bool CHKMyName()
{
    const ZubGlobals& g = globals();
    if (g.callerToken.isEmpty())
        return false;
    // Stays false when the check throws, so an error counts as a refusal.
    bool ok = false;
    trapped(QStringLiteral("CHKMyName"), {}, [&] { ok = common::token::checkSecondLineToken(g.callerToken, g.callerName); });
    return ok;
}

void ShowForm()
{
    if (CHKMyName()) {
        // Set before the start, so code run by showMainWindow already finds "TEST.".
        globals().StateText = QStringLiteral("TEST.");
        SystemStart();
    } else {
        globals().StateText = QStringLiteral("END.");
    }
}

void SystemStart()
{
    ZubGlobals& g = globals();
    // Each process has its own page folder under "img": two second lines on one program folder
    // (a client and a stand-alone assistant) never remove each other's pages.
    g.ImgFolder = platform::programFolder() + QStringLiteral("/img/") + QString::number(QCoreApplication::applicationPid()) +
                  QLatin1Char('/');
    QDir().mkpath(g.ImgFolder);
    // An XL title is kept. The default goes straight into WinTitle and leaves StandAloneMode as it
    // was, since the XL setter is what derives that flag.
    if (g.WinTitle.isEmpty())
        g.WinTitle = QStringLiteral("Velto专业心理测试 2011 v") + g.HostVersion;
    g.BlankPage = g.ImgFolder + QStringLiteral("default.htm");
    HttpDefalutCheck(g.BlankPage);
    GetproxySetting();
    if (seams().showMainWindow)
        seams().showMainWindow();
}

void parseAndStart(const QString& answerIn)
{
    ZubGlobals& g = globals();
    QString answer = answerIn;
    g.ServiceHost = GetXML(answer, QStringLiteral("LOCALHOST"));
    const QString builtIn = defaultServerAddress();
    // Done on the whole answer before URL and the blocks are read, so the addresses in them follow
    // the new host. Both texts must be non-empty: an empty search text would insert the host
    // between the characters, and an empty host would cut the address out of the links.
    if (!builtIn.isEmpty() && !g.ServiceHost.isEmpty())
        answer.replace(builtIn, g.ServiceHost);
    g.ServiceUrl = GetXML(answer, QStringLiteral("URL"));
    const QString developer = developerNetworkPrefix();
    // startsWith is true for an empty prefix, so without the first test an empty setting would
    // switch error trapping off for any service.
    if (!developer.isEmpty() && g.ServiceUrl.startsWith(developer))
        g.ErrTrapOn = false;
    const bool parsed = trapped(QStringLiteral("VL"), {}, [&] {
        // Replaces a value the host wrote to BL earlier; a BL write after VL wins.
        g.BookBase = GetXML(answer, QStringLiteral("BOOK"));
        const QString base = g.ServiceUrl;
        readBlock(answer, QStringLiteral("DL"), g.CompDL, [](const QString& f) { return f; });
        auto relative = [base](const QString& f) { return startsHttp(f) ? f : base + f; };
        readBlock(answer, QStringLiteral("PILOCLASS"), g.CompPiloClass, relative);
        readBlock(answer, QStringLiteral("MIDI"), g.CompMidi, relative);
        readBlock(answer, QStringLiteral("LIST"), g.CompList, [base](const QString& f) { return base + f; });
    });
    if (parsed)
        ShowForm();
}

void ZUB_DLL::terminate()
{
    // The destructor calls this, and an exception leaving a destructor would end the process. The
    // state is set after the catch, so it becomes "END." even when unloading fails.
    try {
        if (seams().unloadAll)
            seams().unloadAll();
    } catch (...) {
    }
    globals().StateText = QStringLiteral("END.");
}

ZUB_DLL::ZUB_DLL()
{
    // Comes first because the values belong to the process, not to the object: a new instance
    // starts from defaults, and creating one while another lives would wipe that one's values. The
    // reset assigns in place, so the reference captured by the setters stays valid.
    resetGlobals();
    installSecondLineReporter();
    ZubGlobals& g = globals();
    addSetter(QStringLiteral("AL"), quiet(QStringLiteral("AL"), [&g](const QString& v) { g.callerToken = v; }));
    addSetter(QStringLiteral("nl"), quiet(QStringLiteral("nl"), [&g](const QString& v) { g.callerName = v; }));
    // Not wrapped in quiet(): parseAndStart traps and reports its own parsing, and this catch
    // stops errors of the later start from reaching the host.
    addSetter(QStringLiteral("VL"), [](const QVariant& v) {
        try {
            parseAndStart(v.toString());
        } catch (...) {
        }
    });
    addSetter(QStringLiteral("BL"), quiet(QStringLiteral("BL"), [&g](const QString& v) { g.BookBase = v; }));
    addSetter(QStringLiteral("HL"), quiet(QStringLiteral("HL"), [&g](const QString& v) { g.HostVersion = v; }));
    addSetter(QStringLiteral("XL"), quiet(QStringLiteral("XL"), [&g](const QString& v) {
                  g.WinTitle = v;
                  g.StandAloneMode = isStandAloneTitle(v);
              }));
    addSetter(QStringLiteral("TL"), quiet(QStringLiteral("TL"), [&g](const QString& v) { g.ServerTime = v; }));
    addSetter(QStringLiteral("CL"), quiet(QStringLiteral("CL"), [&g](const QString& v) { g.ClassIndex = classIndexOf(v); }));
    addSetter(QStringLiteral("SL"), quiet(QStringLiteral("SL"), [&g](const QString& v) { g.StateText = v; }));
    addGetter(QStringLiteral("AG"), [&g] { return QVariant(g.StateText); });
    // Reading this value has an effect: it ends the library. The time text is made first and
    // returned after the windows are unloaded.
    addGetter(QStringLiteral("CG"), [] {
        const QString t = common::token::formatTime(platform::clock().now());
        terminate();
        return QVariant(t);
    });
}

ZUB_DLL::~ZUB_DLL()
{
    // Skips a second unload when reading CG has already ended the library.
    if (globals().StateText != QLatin1String("END."))
        terminate();
}

} // namespace zub
