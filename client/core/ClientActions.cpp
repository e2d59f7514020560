/*
 * Carries out what the client's windows ask for: showing a test's introduction, querying its
 * result, opening service pages, printing, hiding and reshowing windows, and leaving. The
 * functions pass their data on through shared records rather than arguments: selection() holds the
 * chosen test, reportRequest() what the report needs, and state() the sites and the hidden flag.
 * The selection must therefore be set before an introduction is opened. Errors are caught inside
 * most of these actions, where they are reported, recorded or dropped, so a failing action leaves
 * its caller running.
 */
#include "client/core/ClientActions.h"

#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/core/TestTable.h"
#include "common/UrlEncode.h"
#include "client/core/ClientTips.h"
#include "client/core/WindowSeams.h"
#include "client/core/SeamCalls.h"
#include "common/ErrorReport.h"
#include "common/PrinterCHK.h"
#include "common/cRegerister.h"
#include "platform/Printers.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Form.h"
#include "platform/Settings.h"
#include "platform/Surface.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

namespace qemm {

namespace {
// Null until a release function is registered. The hook lets ReleaseAll free the test object
// without this code knowing its type.
void (*g_releaseTestObject)() = nullptr;
}

// Takes a file name or a wildcard pattern and looks only in the program folder itself, not below
// it. Hidden files are included, and a file that cannot be removed is passed over silently.
void DelFile(const QString& pattern)
{
    QDir dir(platform::programFolder());
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// The objects are released before the *.ads files are deleted. An exception ends the sequence at
// that point and is swallowed, so leaving the client can go on.
void ReleaseAll()
{
    try {
        downloadObject().release();
        if (g_releaseTestObject)
            g_releaseTestObject();
        releaseLanguageObject();
        DelFile(QStringLiteral("*.ads"));
    } catch (...) {
    }
}

// Keeps one function only: a later call replaces the earlier one, and null removes it.
void setTestObjectRelease(void (*release)()) { g_releaseTestObject = release; }

// Hides the visible windows except those called `name`, and stores `flag` as the client's hidden
// state.
void HideForms(const QString& name, bool flag)
{
    try {
        for (platform::Form* form : platform::openForms(QLatin1String(kOwner))) {
            if (form->name() != name && form->isVisible()) {
                // Only a window hidden here gets the mark. One that was already hidden stays
                // unmarked, so ReShowForms does not bring it up by mistake.
                form->setProperty("Tag", QLatin1String(kHiddenTag));
                form->Hide();
            }
        }
        state().ClientHidden = flag;
    } catch (const std::exception& e) {
        ErrRecord(QStringLiteral("HideForms"), 440, QString::fromLocal8Bit(e.what()), name);
    }
}

// Undoes HideForms by means of the marks it left on the windows.
void ReShowForms()
{
    try {
        for (platform::Form* form : platform::openForms(QLatin1String(kOwner))) {
            const bool marked = form->property("Tag").toString() == QLatin1String(kHiddenTag);
            // A hidden browser window is shown again even without the mark.
            const bool browser = !form->isVisible() && form->name() == QLatin1String("FrmQEM_WB");
            if (marked || browser) {
                // The mark is cleared so that a window hidden later for another reason is not
                // shown by the next call.
                form->setProperty("Tag", QString());
                form->Show();
            }
        }
        state().ClientHidden = false;
    } catch (const std::exception& e) {
        ErrRecord(QStringLiteral("ReShowForms"), 440, QString::fromLocal8Bit(e.what()));
    }
}

// ---- Tests: introduction and result query ----------------------------------------------------

namespace {

// Set only after a PDF was written, so a failed print leaves the path of the last successful one.
QString g_lastPrintFile;

// Gives the top-level window that holds the widget, or null when there is no widget or that window
// is not a platform form.
platform::Form* formOf(QWidget* w) { return qobject_cast<platform::Form*>(w ? w->window() : nullptr); }

} // namespace

// Checks whether the test in this row may be opened and then shows its introduction. The
// introduction is opened without the row, so callers set selection() to the same test first, as
// DealWithAboutUrl does.
void ShowTestAbout(int row, platform::Form* owner)
{
    try {
        QVector<TestRec>& table = testTable();
        if (row <= 0) {
            FrmTipShow(GBShow(QStringLiteral("请先在测验列表中选择您要查看的心理测验！")), false, true, 5, {}, {}, {}, true, false);
            return;
        }
        // Row 0 is no test, so with a table of size 10 the rows 1 to 9 are valid.
        if (row >= table.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        const TestRec& t = table[row];
        // Test 237 is refused on Windows 95 and 98, whose platform id is below 2. An id that is
        // not a number converts to 0 and is refused as well.
        if (t.TestId == 237 && state().SysInfo.platformId.toInt() < 2) {
            FrmTipShow(GBShow(QStringLiteral("<font style=font-size:10.5pt;color:green><B>特别提示</b></font><p>当前测验工具《") +
                              t.TestName +
                              QStringLiteral("》不能在Win98/95以下系统中使用！</p><font style=font-size:10.5pt;color:#000000>"
                                             "建议在更高版本的windows操作系统中使用本测验，由此给您带来的不便和麻烦，我们深表歉意！</font>")),
                       true, false, 25, {}, {}, {}, true, false);
            return;
        }
        // While test 101 has Charged 0, it opens only after tests 258 and 259 have both been used.
        // A test missing from the table counts as not used.
        if (t.TestId == 101 && t.Charged == 0) {
            const int row258 = testIndexOf(258);
            const int row259 = testIndexOf(259);
            const bool used258 = row258 > 0 && table[row258].UsedState == 1;
            const bool used259 = row259 > 0 && table[row259].UsedState == 1;
            if (!used258 || !used259) {
                const QString name258 = row258 > 0 ? table[row258].TestName : QString();
                const QString name259 = row259 > 0 ? table[row259].TestName : QString();
                FrmTipShow(GBShow(QStringLiteral("<font style=font-size:10.5pt;color:green><B>特别提示</b></font><p>在使用《") + t.TestName +
                                  QStringLiteral("》之前，<br>请先使用《") + name258 + QStringLiteral("》和《") + name259 +
                                  QStringLiteral("》！</p>")),
                           true, false, 5, {}, {}, {}, true, false);
                // Offers the first of the two that is still open: with 258 used it is 259, and
                // with neither used it is 258.
                const int next = used258 ? row259 : row258;
                const QString nextName = used258 ? name259 : name258;
                const bool go = FrmTipShow(GBShow(QStringLiteral("<font style=font-size:10.5pt;color:#CC0000><img src=") + state().AssistantSite +
                                                  QStringLiteral("/i/ext/chm.gif height=16 width=16> 是否现在就开始使用《") + nextName +
                                                  QStringLiteral("》？</font>")),
                                           true, false, 25, {}, {}, {}, true, true)
                                    .Confirmed;
                if (go) {
                    selection().SelectedTest = next;
                    // When the offered test is not in the table, `next` is not positive; the id
                    // becomes 0 and the call below ends with the request to choose a test.
                    selection().SelectedTestId = next > 0 ? testTable()[next].TestId : 0;
                    // The offered test goes through the same checks as one picked from the list.
                    ShowTestAbout(next, currentMainWindow());
                }
                return;
            }
        }
        if (selection().SelectedTestId < 0)
            return;
        // An introduction still open is unloaded first, so the new one does not appear beside it.
        if (platform::Form* intro = platform::findForm(QStringLiteral("FrmIntro"), QLatin1String(kOwner)))
            intro->Unload();
        openIntroduction(owner);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowTestAbout"), e.number, e.description, row);
    }
}

// Cuts the test id out of an introduction address and raises an error when the address does not
// fit. "/qem/about/101.asp" gives 101 and "/qem/pri/about/qem_237.asp" gives 237.
qint32 aboutUrlTestId(const QString& address)
{
    QString rest;
    static const QString about = QStringLiteral("/qem/about/");
    static const QString priAbout = QStringLiteral("/qem/pri/about/");
    const int a = int(address.indexOf(about));
    if (a >= 0) {
        rest = address.mid(a + about.size());
    } else {
        const int p = int(address.indexOf(priAbout));
        if (p < 0)
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        rest = address.mid(p + priAbout.size());
        // The prefix is dropped only under /qem/pri/about/. In the other form it stays, and the
        // numeric check below rejects it.
        if (rest.startsWith(QLatin1String("qem_")))
            rest = rest.mid(4);
    }
    const int end = int(rest.indexOf(QLatin1String(".asp")));
    if (end < 0)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    const QString id = rest.left(end);
    if (!common::num::isNumeric(id))
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
    return common::num::cLng(common::num::toDouble(id));
}

void DealWithAboutUrl(const QString& address)
{
    try {
        // Parsed before the selection is touched, so a bad address leaves the earlier choice in
        // place.
        const qint32 id = aboutUrlTestId(address);
        selection().SelectedTest = GetTestIndex(id);
        selection().SelectedTestId = id;
        ShowTestAbout(selection().SelectedTest, currentMainWindow());
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("DealWithAboutUrl"), e.number, e.description, address);
    }
}

// Asks the service whether the result of a test can be shown, fills reportRequest() from the
// answer and opens the report.
void TestQuery(int row, platform::Form* owner)
{
    try {
        QVector<TestRec>& table = testTable();
        if (row <= 0) {
            FrmTipShow(GBShow(QStringLiteral("请先在测验列表中选择您要查询的心理测验！")), false, true, 5, {}, {}, {}, true, false);
            return;
        }
        if (row >= table.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        const TestRec& t = table[row];
        // A charged test needs a payment as well as use: used, charged and PaidAmount 0 is
        // refused, while a used test with Charged 0 passes whatever was paid.
        if (t.UsedState != 1 || (t.Charged != 0 && t.PaidAmount <= 0)) {
            FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:#006600;letter-spacing:1pt>您尚未使用本测试，因此无法查询相应的测试结果！</p>")),
                       false, true, 5, {}, {}, {}, true, false);
            return;
        }
        selection().SelectedTestId = t.TestId;
        // The code joins user and test before scrambling: user index 12 and test 237 give
        // "12.237".
        const QString address = state().MainSite + QStringLiteral("/qem/pri/qem_readytoquery.asp?code=") +
                                common::CyptSimple(member().UserIndex + QLatin1Char('.') + QString::number(t.TestId));
        QString answer;
        // A failed request or an empty answer ends the query without opening the report.
        if (!InetFunc(address, answer, owner, true, false, false, false, false, QStringLiteral("POST"), 25) || answer.isEmpty())
            return;
        ReportRequest& r = reportRequest();
        r.TestIdText = QString::number(t.TestId);
        r.TestName = t.TestName;
        r.Price = t.Price;
        // The first character of the answer tells whether the test is paid, the last whether the
        // note is written. "10" means paid without a note; a lone "1" sets both.
        r.NoteWritten = answer.right(1) == QLatin1String("1");
        r.Paid = answer.left(1) == QLatin1String("1");
        openReport();
        // Runs after openReport, so windows the report call has opened are hidden too unless they
        // are called FrmSingleExp. ClientHidden stays true until ReShowForms or another HideForms
        // call changes it.
        HideForms(QStringLiteral("FrmSingleExp"), true);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("TestQuery"), e.number, e.description, row);
    }
}

// ---- Service pages -----------------------------------------------------------------------------

void UrlToGO(const QString& address, const QString& caption, QWidget* owner, const QString& formText, int, int, int, int, int)
{
    // The form text is converted to GBK before it goes to the browser window. The caption serves
    // only to identify the page in an error report.
    try {
        openBrowser(address, platform::codepage::toGbk(formText), formOf(owner));
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("UrlToGO"), e.number, e.description, caption + QStringLiteral(" - ") + address);
    }
}

void RegFormShow()
{
    try {
        UrlToGO(accountSite() + QStringLiteral("/Qem/UserRegFormShow"), GBShow(registerCaption()), LoginWindow());
        platform::pump();
    } catch (...) {
    }
}

// ---- Printing ----------------------------------------------------------------------------------

QString printOutputFile()
{
    const QString folder = platform::printers::printFolder();
    QDir().mkpath(folder);
    const QString stamp = platform::clock().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path = folder + QStringLiteral("/print-") + stamp + QStringLiteral(".pdf");
    // Avoids overwriting a print made within the same second: the first file has the plain time
    // stamp, the next ends in "-2", then "-3".
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + QStringLiteral("/print-") + stamp + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf");
    return path;
}

QString lastPrintFile() { return g_lastPrintFile; }

// Prints the page to a PDF file under a temporary page setup. The browser's own settings are read
// first, replaced for the print and written back after it.
void PrintMe(platform::WebPane* browser, QWidget* owner)
{
    // Owner and pane may be destroyed during the waits below, so both are held by guarded pointers
    // and tested before each use.
    QPointer<QWidget> ownerGuard(owner);
    QPointer<platform::WebPane> pane(browser);
    const QString pageSetup = QLatin1String(common::kPageSetupKey);
    const QString mainKey = QLatin1String(common::kBrowserMainKey);
    try {
        if (ownerGuard)
            platform::setMousePointer(ownerGuard, 11);
        if (!common::PrinterCHK()) {
            if (ownerGuard)
                platform::setMousePointer(ownerGuard, 0);
            return;
        }
        common::ensureBrowserPageSetup();
        common::cRegerister reg;
        QString header, footer, left, top, background;
        reg.GetStringValue(pageSetup, QStringLiteral("header"), header);
        reg.GetStringValue(pageSetup, QStringLiteral("footer"), footer);
        reg.GetStringValue(pageSetup, QStringLiteral("margin_left"), left);
        reg.GetStringValue(pageSetup, QStringLiteral("margin_top"), top);
        reg.GetStringValue(mainKey, QStringLiteral("Print_Background"), background);
        // Header and footer are blanked so they do not appear on the page, both margins are set to
        // 0.75, and backgrounds are switched on.
        reg.SetStringValue(pageSetup, QStringLiteral("header"), QString());
        reg.SetStringValue(pageSetup, QStringLiteral("footer"), QString());
        reg.SetStringValue(pageSetup, QStringLiteral("margin_left"), QStringLiteral("0.75000"));
        reg.SetStringValue(pageSetup, QStringLiteral("margin_top"), QStringLiteral("0.75000"));
        reg.SetStringValue(mainKey, QStringLiteral("Print_Background"), QStringLiteral("yes"));

        LoopTime(3);
        // Printing without asking: the page goes to a PDF file.
        if (pane) {
            // With the pane gone no file is made, yet the code still goes on to put the settings
            // back.
            const QString file = printOutputFile();
            // A failed print is raised, so the handler reports it with the page's address and
            // lastPrintFile() keeps its earlier value.
            if (!pane->printToPdf(file))
                common::raise(482, QStringLiteral("Printer error"));
            g_lastPrintFile = file;
        }
        LoopTimeMs(12000);

        // Written back only after the pause, so the temporary setup stays in force throughout it.
        reg.SetStringValue(pageSetup, QStringLiteral("header"), header);
        reg.SetStringValue(pageSetup, QStringLiteral("footer"), footer);
        reg.SetStringValue(mainKey, QStringLiteral("Print_Background"), background);
        reg.SetStringValue(pageSetup, QStringLiteral("margin_left"), left);
        reg.SetStringValue(pageSetup, QStringLiteral("margin_top"), top);
        if (ownerGuard)
            platform::setMousePointer(ownerGuard, 0);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("PrintMe"), e.number, e.description, pane ? pane->url().toString() : QString());
        if (ownerGuard)
            platform::setMousePointer(ownerGuard, 0);
    }
}

// ---- Leaving -----------------------------------------------------------------------------------

bool AppExit(QWidget* window, bool)
{
    // The windows disappear first, so the user does not look at them while the services are told.
    // They are hidden directly, without the marks of HideForms, so ReShowForms will not count them
    // as its own.
    try {
        if (window)
            window->hide();
        for (platform::Form* form : platform::openForms(QLatin1String(kOwner)))
            form->hide();
        const MemberInfo& m = member();
        QString answer;
        // The assistant site hears of the exit only when the member has an assistant pair. The
        // user name is encoded because it becomes part of the query.
        if (!m.AssistantPair.isEmpty())
            InetFunc(state().AssistantSite + QStringLiteral("/group/private/xw/byebye.asp?id=") + common::url::queryValue(m.UserName), answer,
                     nullptr, true, false, true, true, false, QStringLiteral("GET"), 1);
        // One of the two sites is told, depending on the edition. The answers are not looked at,
        // so a refused or failed request does not stop the exit.
        if (state().TelvoraEdition)
            InetFunc(partnerSite() + QStringLiteral("/telvora/exittelvora.asp"), answer, nullptr, true, false, true, true, false,
                     QStringLiteral("GET"), 1);
        else
            InetFunc(state().MainSite + QStringLiteral("/qem/pri/qem_exit.asp"), answer, nullptr, true, false, true, true, false,
                     QStringLiteral("GET"), 8);
        // With a login window open, leaving goes through its unloading; the direct end is for when
        // there is none.
        if (platform::Form* login = LoginWindow())
            login->Unload();
        else
            endClientNow();
    } catch (...) {
    }
    // The result is true even after an exception, so it tells the caller nothing about whether the
    // services were reached.
    return true;
}

void endClientNow()
{
    // ReleaseAll swallows its own exceptions, so the end state below is set even when a release
    // fails.
    ReleaseAll();
    state().StateText = QStringLiteral("END.");
}

platform::Form* currentMainWindow()
{
    // The order is the priority: the agent window wins over the simple list, and that over the
    // full list. With none of them open the result is null, which callers pass on as the owner.
    for (const char* name : {"FrmAgent", "FrmTestListSimple", "FrmTestList"})
        if (platform::Form* f = platform::findForm(QLatin1String(name), QLatin1String(kOwner)))
            return f;
    return nullptr;
}

// ---- Painting ----------------------------------------------------------------------------------

void DrawTitle(platform::Surface* picture, const QString& caption, int)
{
    try {
        if (!picture)
            return;
        picture->Cls();
        picture->setAutoRedraw(true);
        picture->setFontBold(true);
        const double scale = state().PixelScale;
        // The last two sizes grow with the screen's pixel scale: at 1.25, 665 by 165 becomes
        // 831.25 by 206.25.
        picture->PaintPicture(FrmImgs::picture(QStringLiteral("ImgIcoCap")), 150, 160, 665, 165, 0, 0, 665 * scale,
                              165 * scale);
        picture->setFontSize(9);
        picture->setFontName(ClientFontRec().Name);
        // The caption is printed twice: a white copy 20 units further right and 10 lower, then the
        // black text over it, which leaves a light edge. Swapping the two would put the white on
        // top.
        picture->setCurrentX(870);
        picture->setCurrentY(170);
        picture->setForeColor(Qt::white);
        picture->Print(caption);
        picture->setCurrentX(850);
        picture->setCurrentY(160);
        picture->setForeColor(Qt::black);
        picture->Print(caption);
    } catch (...) {
    }
}

void DrawSBFrame(platform::Surface* picture, bool flag)
{
    try {
        // Without the flag the surface is left as it is, not even cleared.
        if (!picture || !flag)
            return;
        picture->Cls();
        const double w = picture->ScaleWidth();
        const double h = picture->ScaleHeight();
        picture->Line(0, 0, w - 10, h - 10, QColor(132, 130, 132), platform::LineKind::Box);
        // The light lines must follow the grey box: the right one lies on the box's right side at
        // w - 10 and covers it down to h - 20, which makes the frame look sunken.
        picture->Line(0, h - 20, w, h - 20, QColor(250, 250, 250));
        picture->Line(w - 10, 0, w - 10, h - 20, QColor(250, 250, 250));
    } catch (...) {
    }
}

// ---- Loader routines ---------------------------------------------------------------------------

void CompFileDownload(const CompFileInfo& record)
{
    // Unlike the setup download in Main, this passes on the revision and length of the record. It
    // catches nothing and returns nothing, so errors reach the caller, who must look at the file
    // to know the outcome.
    FileDownload(FrmDllState_Other::instance(), state().ProxyAddress, state().ProxyPort, record.LocalPath, record.RemoteAddress,
                 QString::number(record.Revision), record.Length, QStringLiteral("Initializing Korvane Helper System ..."), false,
                 false);
}

} // namespace qemm
