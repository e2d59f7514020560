/*
 * Shows one test's report in a window made of browser panes stacked in a single rectangle, with a
 * strip of tabs that decides which pane is on top. Pane 1 loads the report at window load; another
 * tab gets its pane on its first click, and m_tabTag maps tab to pane number. A waiting panel with
 * a progress bar covers the panes during a load, and a timer lifts it shortly after 100 percent.
 * Printing goes through an extra pane parked out of sight, saving reads pane 1, and a saved file
 * is shown in tab 4's pane. The selected row of the test table tells what has been paid, and the
 * text of pane 1 at unload decides which window comes next.
 */
#include "client/windows/FrmSingleExp.h"

#include "client/core/ClientSites.h"
#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FileDlg.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/Payment.h"
#include "common/UrlEncode.h"
#include "common/PrinterCHK.h"
#include "client/core/ReportFile.h"
#include "client/core/TestDataReLoad.h"
#include "client/core/TestTable.h"
#include "client/core/WebTo.h"
#include "client/windows/FrmNote.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "common/ServiceDefaults.h"
#include "platform/CodePage.h"
#include "platform/Inet.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace qemm {

namespace {

const QColor kWindowColour(214, 211, 206);
// A page that still holds this text is an unfinished report, both for reportCheck and for
// onUnload, so it must match the service's page exactly.
const QString kStillWaiting = QStringLiteral("如长时间未呈现分析报告，请关闭此窗口");
// reportCheck takes a page without this word as a failed report.
const QString kBrand = QStringLiteral("KorvaneOrlith");
// In twips, like the other coordinates given to Move.
constexpr double kWindowWidth = 11860, kWindowHeight = 8560;

// A QPointer turns null by itself when the window is destroyed, so existing() does not hand out a
// dangling pointer.
QPointer<FrmSingleExp> g_report;

// The two caption lines of a tab, as UTF-8 text.
struct TabCaption {
    const char* chinese;
    const char* english;
};
// Entry 0 is empty so that a tab number is its own index. The order is tied to the numbers tested
// in PicSubCmd_MouseDown: moving an entry here would put a caption over another tab's action.
const TabCaption kCaptions[FrmSingleExp::kTabs + 1] = {
    {"", ""},
    {"测评结果", "My Profile"},
    {"结果打印", " to Printer"},
    {"结果保存", "Save as ..."},
    {"导入", "Open"},
    {"专家解答", "Exchanges"},
    {"相关资源", "Resources"},
    {"术语表", "Glossary"},
};

// The row the window shows: the selected test.
TestRec& currentRow()
{
    // Callers get a reference, so the "no test selected" case needs an object that outlives the
    // call. Row 0 counts as no selection.
    static TestRec none;
    const int row = selection().SelectedTest;
    if (row >= 1 && row < testTable().size())
        return testTable()[row];
    // Cleared on each use, so that values a caller wrote into the placeholder do not show up as a
    // test later.
    none = TestRec();
    return none;
}

// The text goes into the markup as it is, so it must already be valid HTML.
QString bigMessage(const QString& text)
{
    return QStringLiteral("<br><p style=font-size:19pt;letter-spacing:1pt;line-height:17pt;font-family:黑体;color:#006600 "
                          "align=center><b><br>") +
           text + QStringLiteral("</b></p>");
}

// Built anew on each call, because the assistant site is read from the client state at that
// moment.
QString chmIcon()
{
    return QStringLiteral("<img src=") + state().AssistantSite + QStringLiteral("/i/ext/chm.gif height=16 width=16>");
}

} // namespace

// Makes the fixed controls and connects their signals. The tabs themselves and pane 1 come in
// onLoad, so until then the tab vectors hold only null pointers.
FrmSingleExp::FrmSingleExp() : platform::Form(QStringLiteral("FrmSingleExp"), QLatin1String(kOwner))
{
    setBackColor(kWindowColour);
    // Stays hidden for good: layoutControls places it, and newBrowser copies its geometry to a new
    // pane.
    m_wb0 = new QWidget(this);
    m_wb0->setObjectName(QStringLiteral("WB(0)"));
    m_wb0->hide();
    m_wb.append(nullptr); // browser 0 is the placeholder that gives the page rectangle
    // m_wb and m_wbTag grow together, here and in newBrowser, so one pane number indexes both.
    m_wbTag.append(QString());

    m_picSubBg = new platform::PictureBox(this, QStringLiteral("PicSubBg"));
    m_picSubBg->setBackColor(kWindowColour);
    m_tabs.resize(kTabs + 1);
    m_lblSubCmd.resize(kTabs + 1);
    m_lblSubCmden.resize(kTabs + 1);
    // 0 means the tab has no pane yet.
    m_tabTag.fill(0, kTabs + 1);
    m_look.fill(0, kTabs + 1);
    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_picSB->setBackColor(kWindowColour);
    m_picWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_picWaiting->setBackColor(Qt::white);
    m_imgMyLogo = new platform::PictureBox(m_picWaiting, QStringLiteral("ImgMyLogo"));
    m_imgMyLogo->setBackColor(Qt::white);
    m_picPB = new platform::PictureBox(m_picWaiting, QStringLiteral("PicPB"));
    m_picPB->setBackColor(QColor(240, 240, 240));
    m_lblWaiting = new platform::Label(m_picWaiting, QStringLiteral("lblWaiting"));
    m_lblWaiting->hide();
    m_tmrPB = new platform::Timer(1000, this);
    m_tmrPB->stop();

    // The print pane. It is not in m_wb, so it has no pane number, and neither layoutControls nor
    // reportCheck touches it.
    m_wbp = new platform::WebPane(this);
    m_wbp->setObjectName(QStringLiteral("WBp"));
    connect(m_wbp, &platform::WebPane::progressChanged, this, [this](int p) { browserProgress(m_wbp, p); });
    connect(m_wbp, &platform::WebPane::navigateComplete, this, [this](const QUrl&) { setEnabled(true); });
    // Printing starts from here, not from printReport: the page must have arrived, and it goes to
    // PrintMe only if its text holds "Item Response". Another page, such as an error page, is
    // loaded but not printed.
    connect(m_wbp, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool) {
        if (url.toString() == QLatin1String("about:blank"))
            return;
        MousePointerSet(true, this);
        if (m_wbp->documentText().contains(QLatin1String("Item Response"))) {
            MousePointerSet(false, this);
            PrintMe(m_wbp, this);
        }
    });
    // Runs once per start, as it stops the timer first. It uncovers the pane of the current tab
    // and enables the strip again, which reportCheck may have disabled. A tab without a pane gives
    // null here and nothing is raised.
    connect(m_tmrPB, &platform::Timer::timeout, this, [this] {
        m_tmrPB->stop();
        m_picWaiting->hide();
        ProgressShow(0);
        m_picSubBg->setEnabled(true);
        if (platform::WebPane* b = WB(browserOf(m_currentTab)))
            b->raise();
    });
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double) {
        if (button == platform::button::Left)
            platform::ObjectDragMove(this);
    });
    // A move over the window or over the strip's background means the pointer has left the tabs,
    // so the last highlight is taken back.
    connect(this, &platform::Surface::mouseMove, this, [this](int, int, double, double) { hoverTab(0); });
    connect(m_picSubBg, &platform::Surface::mouseMove, this, [this](int, int, double, double) { hoverTab(0); });
}

FrmSingleExp* FrmSingleExp::existing() { return g_report; }

// Gives null for 0, negative and too large numbers, so the result of browserOf can be passed
// straight in even for a tab that has no pane.
platform::WebPane* FrmSingleExp::WB(int b) const { return b >= 1 && b < m_wb.size() ? m_wb[b] : nullptr; }

QString FrmSingleExp::tabTag(int tab) const { return QString::number(m_tabTag.value(tab)); }

platform::PictureBox* FrmSingleExp::PicSubCmd(int tab) const { return m_tabs.value(tab); }

// A tab number out of range gives 0, the same as a tab without a pane.
int FrmSingleExp::browserOf(int tab) const { return m_tabTag.value(tab); }

// Appends a pane and connects it for the given tab. Numbers follow the order of creation, not the
// tab order: when tab 6 is clicked first and tab 4 next, they get panes 2 and 3. The caller has to
// store the number in m_tabTag, or the tab would get another pane on its next click.
platform::WebPane* FrmSingleExp::newBrowser(int tab)
{
    auto* b = new platform::WebPane(this);
    const int n = int(m_wb.size());
    b->setObjectName(QStringLiteral("WB(%1)").arg(n));
    m_wb.append(b);
    m_wbTag.append(QString());
    // Keys and typing by the tab the browser serves: the report and print pages are read only.
    if (tab <= 2)
        b->setKeyRules(platform::blockedKeyRules());
    else
        b->setKeyRules({});
    // Typing works from tab 6 on; tabs 3 and 4 have no blocked keys but take no typing either.
    b->setTypingAllowed(tab >= 6);
    b->setSelectionAllowed(true);
    connect(b, &platform::WebPane::progressChanged, this, [this, b](int p) { browserProgress(b, p); });
    // Connected for each pane in m_wb; reportCheck itself sorts out which one holds the report.
    connect(b, &platform::WebPane::documentComplete, this, [this, b](const QUrl& url, bool) { reportCheck(b, url); });
    connect(b, &platform::WebPane::linkClicked, this, [this, b](const QString& html) { mdocDocument_onclick(html, b); });
    // 17 is the key code of Ctrl itself. Without that test the window would close as soon as Ctrl
    // went down, before a second key.
    connect(b, &platform::WebPane::keyDown, this, [this, tab](int keyCode, bool ctrl, bool, bool, int) {
        // Ctrl with any key closes the window from the report and print pages.
        if (tab <= 2 && ctrl && keyCode != 17)
            Unload(platform::UnloadMode::UserClose);
    });
    // The pane takes its place here because layoutControls may not run again before it is seen. A
    // child added to a window already on screen also stays hidden until show() is called.
    b->setGeometry(m_wb0->geometry());
    b->show();
    return b;
}

// The order matters: the captions are set before the tabs are measured, the tabs exist before the
// strip and the layout are worked out, and the report is requested last, when pane 1 is in place.
void FrmSingleExp::onLoad()
{
    // existing() finds the window from here on, not from its construction.
    g_report = this;
    try {
        setBorderStyle(platform::BorderStyle::FixedSingle);
        const TestRec& row = currentRow();
        // Number and name are copied, so the addresses and the caption stay with this test. The
        // payment fields are instead read through currentRow each time they are needed.
        m_testId = QString::number(row.TestId);
        m_testName = row.TestName;
        m_lblWaiting->setCaption(GBShow(QStringLiteral("请稍候片刻，正在为您准备测验结果报告 ...")));
        setCaption(m_testName);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco")))));
        // A quarter of the free screen height goes above the window and three quarters below it.
        Move((platform::screenWidthTwips() - 12000) / 2, (platform::screenHeightTwips() - kWindowHeight) / 4, kWindowWidth,
             kWindowHeight);
        ProgressShow(0, QString());

        double widths = 0;
        for (int i = 1; i <= kTabs; ++i) {
            auto* tab = new platform::PictureBox(m_picSubBg, QStringLiteral("PicSubCmd(%1)").arg(i));
            tab->setBackColor(kWindowColour);
            tab->hide();
            auto* cn = new platform::Label(tab, QStringLiteral("lblSubCmd(%1)").arg(i));
            auto* en = new platform::Label(tab, QStringLiteral("lblSubCmden(%1)").arg(i));
            cn->setFont(ClientFont());
            QFont verdana(QStringLiteral("Verdana"));
            verdana.setPointSizeF(8.25);
            en->setFont(verdana);
            cn->setAutoSize(true);
            en->setAutoSize(true);
            cn->setCaption(GBShow(QString::fromUtf8(kCaptions[i].chinese)));
            en->setCaption(QString::fromUtf8(kCaptions[i].english));
            // The two labels stay hidden. They only hold text, font, size and position, from which
            // PicSubDraw paints the captions onto the tab.
            cn->hide();
            en->hide();
            cn->Move(0, 0);
            en->Move(0, cn->Height());
            m_tabs[i] = tab;
            m_lblSubCmd[i] = cn;
            m_lblSubCmden[i] = en;
            // The extra 940 twips hold the icon and the margins: the caption is painted 660 to the
            // right of the label's place, which leaves 280 after the text.
            tab->Move(0, 0, cn->Width() + 940, cn->Height() + 510);
            tab->setEnabled(true);
            m_tabTag[i] = 0;
            connect(tab, &platform::Surface::mouseDown, this, [this, i](int button, int, double, double) {
                if (button == platform::button::Left)
                    PicSubCmd_MouseDown(i);
            });
            connect(tab, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hoverTab(i); });
            PicSubDraw(i, Normal);
            widths += tab->Width();
        }

        // Moved one full window width to the left instead of being hidden, so it keeps a real size
        // for laying out the print page.
        platform::moveControl(m_wbp, -Width(), 0, Width(), 4000);
        platform::WebPane* first = newBrowser(1);
        first->navigate(QUrl(QStringLiteral("about:blank")));
        // m_wb held just the placeholder, so this pane is number 1. ShowResult, reportCheck,
        // SaveFile and onUnload all count on WB(1) being the report.
        m_tabTag[1] = 1;

        // The height set here is what lasts: layoutControls keeps it but sets the strip's width to
        // that of the window.
        m_picSubBg->Move(0, 0, widths + 1380, m_tabs[1]->Height());
        double x = 0;
        for (int i = 1; i <= kTabs; ++i) {
            m_tabs[i]->Move(x, 0);
            x += m_tabs[i]->Width() + 20;
            m_tabs[i]->show();
            m_tabs[i]->raise();
        }
        m_picSubBg->show();
        m_picSubBg->raise();
        PicSubDraw(1, Selected);
        // An unpaid test shows its report without tabs, and layoutControls then leaves no room for
        // the strip.
        if (row.PaidAmount == 0)
            m_picSubBg->hide();
        layoutControls();

        setKeyPreview(true);
        MousePointerSet(false, this);
        ShowResult();
    } catch (const common::Error& e) {
        // An error on the way closes the window, so a half-built one is not left on screen.
        ErrReport(name() + QStringLiteral("_from_load"), e.number, e.description);
        Unload();
    }
}

// Builds both addresses from the test number and starts the report. For test 812 the report
// address ends in "?id=812" and the print address in "?id=812&p=1". The print address is kept for
// printReport; the report address also goes with a saved report that OpenFile shows.
void FrmSingleExp::ShowResult()
{
    try {
        m_picWaiting->show();
        m_picWaiting->raise();
        m_reportUrl = state().MainSite + QStringLiteral("/qem/pri/qem_web_exp.asp?id=") + m_testId;
        m_printUrl = m_reportUrl + QStringLiteral("&p=1");
        WebTo(m_reportUrl, QString(), WB(1));
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_ShowResult"), e.number, e.description);
    }
}

void FrmSingleExp::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    layoutControls();
}

// Stacks the page area, the tab strip and the status frame from top to bottom, working from the
// window's present size. It runs on each resize and once from onLoad.
void FrmSingleExp::layoutControls()
{
    // A resize can arrive before onLoad has made the tabs. Leaving here also saves m_firstLayout
    // for the first layout that really places something.
    if (m_tabs.value(1) == nullptr)
        return;
    const double a = currentRow().PaidAmount > 0 ? m_picSubBg->Height() + 60 : 0;
    // The first layout holds back 300 twips more than later ones. With a height of 8560 and no
    // strip the page area gets 8560 - 360 - 360 - 510 = 7330, and 7630 from the second layout on.
    const double top = m_firstLayout ? 360 : 60;
    m_firstLayout = false;
    // The floor of 600 keeps the height positive when the window is very small.
    const double height = std::max(600.0, Height() - top - 360 - a - 510);
    platform::moveControl(m_wb0, 60, 60, Width() - 210, height);
    // Panel and panes share one rectangle, so changing tabs needs no new layout, just a raise().
    const QRect rect = m_wb0->geometry();
    m_picWaiting->setGeometry(rect);
    // Starts at 1 because slot 0 is null.
    for (int b = 1; b < m_wb.size(); ++b)
        m_wb[b]->setGeometry(rect);
    m_picPB->Move((m_picWaiting->ScaleWidth() - 6000) / 2, m_picWaiting->ScaleHeight() * 0.45, 6000, 480);
    // The picture has to be set before its size is read. That size is in pixels and must be turned
    // into twips for Move.
    m_imgMyLogo->setPicture(FrmImgs::picture(QStringLiteral("ImgMyLogo")));
    const double logoW = platform::pixelsToTwips(m_imgMyLogo->pictureSize().width());
    const double logoH = platform::pixelsToTwips(m_imgMyLogo->pictureSize().height());
    // Two logo heights above the bar's top leaves a gap of one logo height between them.
    m_imgMyLogo->Move((m_picWaiting->ScaleWidth() - logoW) / 2, m_picPB->Top() - 2 * logoH, logoW, logoH);
    const double bottom = 60 + height;
    m_picSubBg->Move(60, bottom + 60, Width(), m_picSubBg->Height());
    // With the strip hidden a is 0, so the frame moves up into its place.
    m_picSB->Move(60, bottom + a + 60, Width() - 210, 360);
    DrawSBFrame(m_picSB, true);
    // Paints the bar again from the percent and text kept by the last call.
    ProgressShow(m_progress, m_progressText);
}

// Paints a tab in one of its looks and records the look. Normal and Selected paint the whole face;
// Hover and Disabled paint over what is already there, so they rely on an earlier Normal. The look
// also sets whether the tab is enabled, which hoverTab reads. Tab 0 is taken as tab 1, and a tab
// not yet made is ignored.
void FrmSingleExp::PicSubDraw(int tab, int look)
{
    if (tab == 0)
        tab = 1;
    platform::PictureBox* p = m_tabs.value(tab);
    if (!p)
        return;
    const platform::Label* cn = m_lblSubCmd[tab];
    const platform::Label* en = m_lblSubCmden[tab];
    const double w = p->ScaleWidth(), h = p->ScaleHeight();
    const double L = cn->Left(), T = cn->Top();
    const QColor bar = kWindowColour;
    // A tab without a picture of its own gets the general one, and no icon is painted when that is
    // missing too.
    const auto icon = [&](bool selected, double x, double y) {
        QImage img = FrmImgs::picture(selected ? QStringLiteral("ImgCmdNo") : QStringLiteral("ImgCmd"), tab);
        if (img.isNull())
            img = FrmImgs::picture(QStringLiteral("ImgCmd"));
        if (!img.isNull())
            p->PaintPicture(img, x, y, 480, 480);
    };
    const auto caption = [&](const QColor& colour, double x, double y) {
        p->setDrawFont(cn->font());
        p->setForeColor(colour);
        p->setCurrentX(x);
        p->setCurrentY(y);
        p->Print(cn->caption());
    };
    // Painted at 6.5 points, smaller than the label's own font, on a copy so the label is left
    // unchanged.
    const auto english = [&](double x, double y) {
        QFont f = en->font();
        f.setPointSizeF(6.5);
        p->setDrawFont(f);
        p->setForeColor(QColor(110, 110, 110));
        p->setCurrentX(x);
        p->setCurrentY(y);
        p->Print(en->caption());
    };
    switch (look) {
    case Normal:
        p->setBackColor(bar);
        // 15 twips are one pixel at 96 dpi, so w - 15 is the last column. Light edges at the top
        // and left with dark ones at the right and bottom make the tab look raised.
        p->Line(0, 0, w - 15, 0, QColor(250, 250, 250));
        p->Line(0, 0, 0, h - 15, QColor(250, 250, 250));
        p->Line(w - 15, 0, w - 15, h - 15, Qt::black);
        p->Line(0, h - 15, w - 15, h - 15, Qt::black);
        p->Line(w - 30, 15, w - 30, h - 30, QColor(180, 180, 180));
        p->Line(15, h - 30, w - 30, h - 30, QColor(180, 180, 180));
        // Two corner pixels go back to the background colour, which softens the corners.
        p->PSet(0, 0, bar);
        p->PSet(w - 15, h - 15, bar);
        icon(false, 130, 130);
        caption(QColor(110, 110, 110), L + 660, T + 105);
        english(L + 630, en->Top() + 205);
        p->setEnabled(true);
        break;
    case Hover:
        // Just the caption turns black; the next Normal makes it grey again.
        caption(Qt::black, L + 660, T + 105);
        break;
    case Selected:
        // Dark and light edges change sides and the captions shift slightly right and down, so the
        // tab looks pressed in.
        p->setBackColor(QColor(230, 230, 230));
        p->Line(0, 0, w - 15, h - 15, Qt::black, platform::LineKind::Box);
        p->Line(w - 15, 0, w - 15, h - 15, Qt::white);
        p->Line(0, h - 15, w - 15, h - 15, Qt::white);
        icon(true, 130, 130);
        caption(Qt::black, L + 670, T + 115);
        english(L + 640, en->Top() + 225);
        // A disabled widget gets no mouse input, so the open tab cannot be clicked again, and
        // hoverTab leaves its look alone.
        p->setEnabled(false);
        break;
    case Disabled:
        p->Line(510, 0, 510, h, QColor(132, 130, 132));
        p->Line(520, 0, 520, h, Qt::white);
        icon(false, 150, 120);
        // White text first, then grey text 10 twips up and to the left over it, gives an engraved
        // caption.
        caption(Qt::white, L + 625, T + 115);
        caption(QColor(132, 130, 132), L + 615, T + 105);
        p->setEnabled(false);
        break;
    default:
        break;
    }
    m_look[tab] = look;
    p->Refresh();
}

// Draws the bar and keeps percent and text for the next repaint. An empty text shows the caption
// of lblWaiting instead. At 40 percent the fill is 0.4 of the width; 130 is cut to 100; zero or
// less draws no fill.
void FrmSingleExp::ProgressShow(double percent, const QString& text)
{
    m_progress = std::min(percent, 100.0);
    m_progressText = text;
    const QString shown = QString::number(m_progress) + QStringLiteral("% ") + (text.isEmpty() ? m_lblWaiting->caption() : text);
    platform::PictureBox* pb = m_picPB;
    const double fw = pb->ScaleWidth(), fh = pb->ScaleHeight();
    pb->Cls();
    if (m_progress > 0)
        pb->Line(0, 0, fw * m_progress / 100.0, fh, QColor(160, 190, 230), platform::LineKind::FilledBox);
    pb->setDrawFont(ClientFont());
    pb->setForeColor(Qt::black);
    pb->setCurrentX((fw - pb->TextWidth(shown)) / 2);
    // 240 is half the bar's height of 480 set in layoutControls. Text taller than the bar starts
    // at its top edge instead of above it.
    pb->setCurrentY(std::max(0.0, 240 - pb->TextHeight(shown) / 2));
    pb->Print(shown);
    pb->Refresh();
}

// Adds HTML at the end of a pane's page, after blanking the page if asked. A null pane is ignored
// and errors are swallowed, so the caller gets no sign that nothing was written.
void FrmSingleExp::HtmlWrite(const QString& html, platform::WebPane* browser, bool clearFirst)
{
    try {
        if (!browser)
            return;
        if (clearFirst) {
            // The blank page must have replaced the old one before the insert, or the text would
            // land in the page that is being left.
            browser->navigate(QUrl(QStringLiteral("about:blank")));
            platform::pumpFor(500);
            browser->waitForLoad(5000);
        }
        browser->insertAdjacentHtml(QStringLiteral("beforeEnd"), html);
    } catch (...) {
    }
}

// Shared by the numbered panes and the print pane. Percents outside 0 to 100 are dropped, and the
// text already on the bar is kept.
void FrmSingleExp::browserProgress(platform::WebPane* browser, int percent)
{
    if (percent < 0 || percent > 100)
        return;
    ProgressShow(percent, m_progressText);
    // The pause lets the full bar be seen before the panel goes; it is shorter for the print pane.
    if (percent == 100)
        m_tmrPB->start(browser == m_wbp ? 700 : 1000);
}

// Judges the report once pane 1 has loaded. Other panes just pass the note check, and the
// developer account skips the judgement. A page passes when it has the brand word and no longer
// has the waiting text; one with both, or with neither, fails.
void FrmSingleExp::reportCheck(platform::WebPane* browser, const QUrl& url)
{
    try {
        // Reaching this page in one of the numbered panes means the note is done, and onUnload
        // then does not ask for it again.
        if (url.toString().contains(state().MainSite + QStringLiteral("/qem/pri/qem_addnote.asp")))
            reportRequest().NoteWritten = true;
        MousePointerSet(true, this);
        if (browser != WB(1) || member().UserName == common::servicedefaults::developerAccount())
            return;
        const QString text = browser->documentText().trimmed();
        // The blank page loaded on failure comes through here as well; its empty text ends the
        // matter instead of failing once more.
        if (text.isEmpty())
            return;
        if (!text.contains(kStillWaiting) && text.contains(kBrand))
            return;
        // The tag outlasts the blank page, so a later click on tab 1 finds it and writes the
        // failure message.
        m_wbTag[1] = QStringLiteral("fail");
        browser->navigate(QUrl(QStringLiteral("about:blank")));
        m_picSubBg->setEnabled(false);
    } catch (...) {
    }
}

// Moves the highlight to another tab, 0 meaning none. Mouse moves come in great numbers, so
// nothing is repainted while the tab stays the same. Going from tab 2 to tab 4 paints 2 Normal and
// 4 Hover; leaving the strip paints 4 Normal.
void FrmSingleExp::hoverTab(int tab)
{
    if (tab == m_hoverTab)
        return;
    // An open tab is disabled, and painting it Normal here would lose its selected look.
    if (m_hoverTab > 0 && m_tabs[m_hoverTab]->isEnabled())
        PicSubDraw(m_hoverTab, Normal);
    if (tab > 0) {
        PicSubDraw(tab, Hover);
        m_hoverTab = tab;
    } else {
        m_hoverTab = 0;
    }
}

// Replaces the page of the current tab's pane, so it takes as long as HtmlWrite needs to blank it.
void FrmSingleExp::writeTabMessage(const QString& text)
{
    HtmlWrite(bigMessage(GBShow(text)), WB(browserOf(m_currentTab)), true);
}

// Selects a tab. The first click makes its pane and, if the tab has a page on the service, loads
// it and ends there. Otherwise the pane is raised and may get a message, and tab 2 goes on to
// print. A later click on tab 6, for instance, raises the pane without loading its page again.
void FrmSingleExp::PicSubCmd_MouseDown(int tab)
{
    try {
        // Tab 5 has no pane: the click leaves the open tab and its look as they were.
        if (tab == 5)
            return;
        m_currentTab = tab;
        // Normal also enables the tabs again, including the one that was open until now.
        for (int i = 1; i <= kTabs; ++i)
            if (i != tab)
                PicSubDraw(i, Normal);
        PicSubDraw(tab, Selected);

        int b = m_tabTag[tab];
        if (b == 0) {
            platform::WebPane* browser = newBrowser(tab);
            b = browserCount();
            m_tabTag[tab] = b;
            const TestRec& row = currentRow();
            // Stays empty for tab 2, and for tab 3 of an unpaid test. Those get a blank pane and a
            // message further down.
            QString page;
            if (tab == 3 && row.PaidAmount > 0)
                page = state().MainSite + QStringLiteral("/qem/pri/qem_pri_exp_save.asp?id=") + m_testId + QStringLiteral("&nm=") +
                       common::url::queryValue(m_testName);
            else if (tab == 4)
                page = state().MainSite + QStringLiteral("/qem/pri/qem_pri_exp_open.asp");
            else if (tab == 6)
                page = state().MainSite + QStringLiteral("/qem/paper/gp.") + m_testId + QStringLiteral(".asp");
            else if (tab == 7)
                page = state().MainSite + QStringLiteral("/qem/pri/qem_faq.asp");
            // The panel goes on top now, and the timer raises the new pane when its load is
            // complete, so nothing more is done here.
            if (!page.isEmpty()) {
                m_picWaiting->show();
                m_picWaiting->raise();
                browser->navigate(platform::Inet::toUrl(page));
                return;
            }
            browser->navigate(QUrl(QStringLiteral("about:blank")));
        }

        platform::WebPane* browser = WB(b);
        browser->show();
        browser->raise();
        if (m_wbTag.value(b) == QLatin1String("fail")) {
            HtmlWrite(QStringLiteral("<br><p align=center style=font-size:24pt;><font face=黑体><b>KorvaneOrlith<sup>&trade;</sup>"
                                     "系列专业心理测验</b></font></p>"
                                     "<p style=font-size:10.5pt;letter-spacing:1pt;line-height:17pt;color:#006600 align=center>"
                                     "如长时间未呈现分析结果，请关闭此窗口，再到已做测验栏目查询！</p>"),
                      browser, true);
            return;
        }
        // Printing and saving are for paid tests only; an unpaid one gets the refusal in the tab's
        // own pane.
        if ((tab == 2 || tab == 3) && currentRow().PaidAmount == 0) {
            HtmlWrite(bigMessage(GBShow(QStringLiteral("非常抱歉，本服务仅对正式收费的专业心理测验提供 ..."))), browser, true);
            return;
        }
        // Asked anew at each selection of the tab, not just when its pane is made.
        if (tab == 2)
            printReport();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_PicSubCmd_MouseDown"), e.number, e.description, tab);
    }
}

// Takes the print fee if it is still owed, asks whether the printer is ready, and loads the print
// page into m_wbp, whose documentComplete handler does the printing. Each refusal, cancel or
// failed payment ends the method before that load.
void FrmSingleExp::printReport()
{
    if (!common::PrinterCHK())
        return;
    writeTabMessage(QStringLiteral("请稍候，正在准备打印 ..."));
    // A reference, so the payment noted below is written to the row in the test table itself.
    TestRec& row = currentRow();
    MemberInfo& m = member();
    const QString fee = QString::number(kPrintFee);
    QString paidLine;
    // DoneFieldA at 0 means the fee for this test has not been taken. For whole amounts the test
    // means "less than the fee": with a fee of 5, a balance of 4 goes to NeedMoney and a balance
    // of 5 goes on.
    if (row.DoneFieldA == 0 && m.Balance <= kPrintFee - 1) {
        NeedMoney(fee, this);
        return;
    }
    if (row.DoneFieldA == 0) {
        const QString question =
            QStringLiteral("<font style=font-size:10.5pt;color:#006600>打印您的专业心理测验结果<br>"
                           "<font style=font-size:9pt;color:#000000>QEM将为您的测验结果特别制作一个A4幅面的纸面打印版本，"
                           "以便正式、长久以及可靠地保存自己的QEM专业测评结果，这样可以无需联网借助QEM专业心理测验大全便可查看"
                           "自己的测评结果信息，并可与朋友分享自己的评价报告，还可在求职择业作为个人背景信息的重要资料！</font><br>"
                           "本服务将消费您帐户上的 ") +
            fee + QStringLiteral(".00 元费用！</font>\r\n") + chmIcon() +
            QStringLiteral(" <font style=font-size:10.5pt;color:#006600>是否确定要付费打印本测验结果？</font><br>"
                           "<font style=font-size:9pt;color:#000000>付费后，您可以重复多次打印本结果！</font>");
        // Only a member who cancels (or lets the box run out) is held back.
        if (FrmTipShow(GBShow(question), true, false, 120, {}, {}, {}, true, true).Cancelled)
            return;
        const QString record = QStringLiteral("<TI>") + QString::number(row.TestId) + QStringLiteral("</TI><UI>") + m.UserIndex +
                               QStringLiteral("</UI><UN>") + m.UserName + QStringLiteral("</UN><WA>") + m.WalletCode +
                               QStringLiteral("</WA><MN>") + fee + QStringLiteral("</MN><SM>print</SM>");
        QString answer;
        InetFunc(state().MainSite + QStringLiteral("/qem/pri/qem_pri_MoneyCutForSome.asp?code=") + common::CyptSimple(record),
                 answer, this, true, false, false, false, false, QStringLiteral("GET"), 25);
        // Only the exact answer "OK." counts as paid. Anything else, an empty answer included, is
        // shown as the reason, and row and balance stay unchanged.
        if (answer != QLatin1String("OK.")) {
            showNotice(GBShow(QStringLiteral("<p style=font-size:10.5pt;letter-spacing:1pt;line-height:17pt>因为遇到不可预料的错误，"
                                             "导致本次付费失败！<br><font color=#FF0000>") +
                              answer + QStringLiteral("</font></p>")));
            return;
        }
        // Changed only after the service has accepted the payment. The mark on the row is what
        // keeps the next print of this test free of charge.
        row.DoneFieldA = kPrintFee;
        m.Balance -= kPrintFee;
        paidLine = QStringLiteral("<p style=font-size:10.5pt;color:#000000;letter-spacing:1pt><img src=") + state().MainSite +
                   QStringLiteral("/i/current.gif height=31 width=32> 您已经成功为此服务交付费用！</p>");
    }
    const QString question = paidLine +
                             QStringLiteral("<font style=font-size:10.5pt;color:#006600>测验结果打印准备<br>"
                                            "<font style=font-size:9pt;color:#000000>请开启您的打印机设备，并插入A4大小的打印纸！</font></font>\r\n") +
                             chmIcon() +
                             QStringLiteral(" <font style=font-size:10.5pt;color:#006600>是否确定立即开始打印本测验结果？</font>");
    // The fee may already be taken at this point; since DoneFieldA is set, cancelling here costs
    // nothing more at the next try.
    if (FrmTipShow(GBShow(question), true, false, 120, {}, {}, {}, true, true).Cancelled) {
        writeTabMessage(QStringLiteral("取消打印当前测验结果 ..."));
        return;
    }
    MousePointerSet(false, this);
    setEnabled(true);
    m_picWaiting->show();
    m_picWaiting->raise();
    writeTabMessage(QStringLiteral("QEM正在为您制作、准备本测验结果的打印文档 ..."));
    WebTo(m_printUrl, QString(), m_wbp);
}

// The page's address up to and including its last slash, the base for relative links: a page at
// /qem/pri/list.asp gives the part ending in /qem/pri/. No pane, or an address without a slash,
// gives an empty text.
QString FrmSingleExp::pageAddress(platform::WebPane* browser) const
{
    const QString address = browser ? browser->url().toString() : QString();
    return address.left(address.lastIndexOf(QLatin1Char('/')) + 1);
}

// Sorts out a clicked link: it is carried out as a command, opened in the tab's pane, opened in a
// window of its own, or given to the member's browser. Links in the report and print tabs are left
// alone. Each path returns false.
bool FrmSingleExp::mdocDocument_onclick(const QString& outerHtml, platform::WebPane* browser)
{
    try {
        if (m_currentTab == 1 || m_currentTab == 2)
            return false;
        const bool newWindow = outerHtml.contains(QLatin1String("_blank"));
        const bool scriptLink = outerHtml.contains(QLatin1String("javascript:"));
        QString address = platform::linkTarget(outerHtml);
        if (address.isEmpty())
            return false;
        // A leading slash is completed with the main site, and an address that does not begin with
        // http with the folder of the current page.
        if (address.startsWith(QLatin1Char('/')))
            address = state().MainSite + address;
        else if (address.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            address = pageAddress(browser) + address;
        // Must come before the test below, which looks for the assistant site in use and not for
        // the default one.
        address.replace(defaultAssistantSite(), state().AssistantSite);

        const bool servicePage = (address.contains(QLatin1String(".asp")) || address.contains(QLatin1String(".htm"))) &&
                                 (address.contains(state().MainSite) || address.contains(serviceDomain()) ||
                                  address.contains(state().AssistantSite));
        if (!servicePage) {
            // Outside addresses go to the member's browser, which takes web addresses only.
            if (!scriptLink)
                platform::shellOpen(address);
            return false;
        }
        // This address and the next one are commands to the program: they are never loaded, but
        // start SaveFile or OpenFile.
        if (address.contains(QLatin1String("filesave.asp"))) {
            if (currentRow().PaidAmount > 0)
                SaveFile();
            else
                showNotice(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:#006600>抱歉，只能保存收费测验的结果！\r\n"
                                                 "<font style=font-size:9pt;color:#000000>本测验属免费测验，无法保存测验结果！</font></p>")));
            return false;
        }
        if (address.contains(QLatin1String("fileopen.asp"))) {
            OpenFile();
            return false;
        }
        // A plain link stays in the tab's pane; one marked _blank or run by script gets its own
        // window.
        if (!newWindow && !scriptLink)
            WebTo(address, QString(), WB(browserOf(m_currentTab)));
        else
            ShowBrowserWindow(address, QByteArray(), this);
        return false;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_mdocDocument_onclick"), e.number, e.description);
        return false;
    }
}

// Saves the report in pane 1, whichever tab is open. The page is cut into numbered lines that
// carry the owner's text, and the file is written only when all of them are ready.
void FrmSingleExp::SaveFile()
{
    try {
        const QString html = WB(1)->evaluate(QStringLiteral("document.documentElement.innerHTML")).toString();
        const QString page = savedPageText(html, state().MainSite);

        FileDlg dlg;
        dlg.Title = QStringLiteral("测验结果保存 - ") + caption();
        dlg.filters().Clear();
        dlg.filters().AddFilter(QStringLiteral("*.qem"), QStringLiteral("*.qem"));
        if (!dlg.ShowSave(this))
            return;
        QString path = dlg.FileName;
        // Added before the check for an existing file, so the question is about the name really
        // written: "r1" is checked and saved as "r1.qem".
        if (path.right(4) != QLatin1String(".qem"))
            path += QStringLiteral(".qem");
        if (QFile::exists(path)) {
            QApplication::beep();
            if (!askQuestion(GBShow(chmIcon() + QStringLiteral(" <font style=font-size:10.5pt;color:#006600>相同名的文件已经存在，"
                                                               "是否需要覆盖此文件？</font>")),
                             30, false))
                return;
            QFile::remove(path);
        }
        const QString shownName = QFileInfo(path).fileName().toUpper();
        const QString saving = QStringLiteral("正在保存 ") + shownName + QStringLiteral(" 的信息");
        m_picWaiting->show();
        m_picWaiting->raise();
        ProgressShow(0, saving);
        // The loop below lets waiting events through to keep the bar moving; with the window
        // disabled the member cannot start something else meanwhile.
        setEnabled(false);

        // Made from the same name and index that OpenFile compares when the file is read back.
        const QString owner = reportOwnerText(member().UserName + member().UserIndex, page.size());
        const int n = reportLineCount(page);
        QStringList lines;
        for (int k = 1; k <= n; ++k) {
            lines << reportLine(page, owner, k);
            ProgressShow(common::num::roundHalfEven(k * 100.0 / n), saving);
            platform::pump();
        }
        setEnabled(true);
        QFile file(path);
        const QByteArray bytes = reportFileBytes(lines);
        // A write that stores fewer bytes than given counts as a failure, just like a file that
        // cannot be opened.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            common::raise(75, QStringLiteral("Path/File access error"));
        file.close();
        ProgressShow(100, QStringLiteral("已经完成保存 ") + shownName + QStringLiteral(" 的信息"));
    } catch (const common::Error& e) {
        // The error may have come from inside the loop, and the window would otherwise stay
        // disabled.
        setEnabled(true);
        ErrReport(QStringLiteral("SaveFile"), e.number, e.description, QString());
    }
}

// Reads a saved report back: the lines are unscrambled one by one, joined into owner and page, and
// shown in tab 4's pane. A cancelled dialog, a missing file or a missing pane ends it without a
// message.
void FrmSingleExp::OpenFile()
{
    try {
        FileDlg dlg;
        dlg.Title = caption();
        dlg.filters().Clear();
        dlg.filters().AddFilter(QStringLiteral("*.qem"), QStringLiteral("*.qem"));
        if (!dlg.ShowOpen(this) || !QFile::exists(dlg.FileName))
            return;
        platform::WebPane* browser = WB(browserOf(4));
        if (!browser)
            return;
        // Errors in there are recorded and not passed on, so they do not stop the opening.
        BodyHtmlCreate();

        QFile file(dlg.FileName);
        if (!file.open(QIODevice::ReadOnly))
            common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
        const QByteArray bytes = file.readAll();
        const QStringList lines = reportFileLines(bytes);
        const int c = int(lines.size());
        const QString shownName = QFileInfo(dlg.FileName).fileName().toUpper();
        const QString reading = QStringLiteral("正在提取 ") + shownName + QStringLiteral(" 的信息");
        ProgressShow(0, reading);
        m_picWaiting->show();
        m_picWaiting->raise();
        setEnabled(false);
        QStringList plain;
        // An empty list skips the loop, so the division by c never meets a zero.
        for (int n = 1; n <= c; ++n) {
            plain << common::DeCyptSimple(lines.at(n - 1));
            ProgressShow(common::num::roundHalfEven(n * 100.0 / c), reading);
            platform::pump();
        }
        setEnabled(true);
        const SavedReport saved = joinReportLines(plain);
        QString page = saved.page;
        // The owner in the file has to fit the member now signed in. If it does not, the page is
        // replaced by a refusal, which is shown in the same way as a report.
        if (!reportBelongsTo(saved.owner, member().UserName + member().UserIndex))
            page = bigMessage(QStringLiteral("身份验证失败，您只能打开自己的测评结果 ..."));
        // A file can come from anywhere: its page is cleaned, and shown in the template with
        // script off, without the program's channel, from no local file, and with pictures
        // from the service's own site only.
        if (!browser->writeInertDocument(savedReportDocument(reportTemplateText(state().MainSite), page,
                                                                      QUrl(m_reportUrl)),
                                         {state().MainSite}))
            common::raise(common::err::Custom, QStringLiteral("The saved report cannot be shown"));
        // Brings the pane back over the waiting panel raised above.
        browser->raise();
    } catch (const common::Error& e) {
        setEnabled(true);
        ErrReport(QStringLiteral("OpenFile"), e.number, e.description, QString());
    }
}

// Keeps exp.htm in step with the current template and writes it only when it is absent or differs.
void FrmSingleExp::BodyHtmlCreate()
{
    try {
        const QString wanted = reportTemplateText(state().MainSite) + QStringLiteral("\r\n");
        const QString path = platform::programFile(QStringLiteral("exp.htm"));
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                common::raise(75, QStringLiteral("Path/File access error"));
            QString text = platform::codepage::fromSystem(file.readAll());
            file.close();
            // Line ends are evened out before comparing, so a file that differs only in them is
            // left alone. "a", newline, "b", newline splits into a, b and an empty last piece;
            // that piece is dropped and each line gets one line end again.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QStringList lines = text.split(QLatin1Char('\n'));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            QString current;
            for (const QString& line : lines)
                current += line + QStringLiteral("\r\n");
            if (current == wanted)
                return;
            QFile::remove(path);
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            common::raise(75, QStringLiteral("Path/File access error"));
        // Written in the system code page, the same one the comparison above reads with.
        file.write(platform::codepage::toSystem(wanted));
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("BodyHtmlCreate"), e.number, e.description);
    }
}

// Reads the report a last time and chooses what follows. A good report without a note leads to the
// note page in FrmNote; a failed one, a note already written or no selected test leads to
// ReShowForms.
void FrmSingleExp::onUnload()
{
    try {
        QString text;
        bool failed = false;
        // Stays false when there is no pane 1 or its text cannot be read, and both then count as a
        // failed report.
        bool ok = false;
        if (platform::WebPane* report = WB(1)) {
            const QVariant v = report->evaluate(QStringLiteral("document.documentElement.innerText"), &ok);
            text = v.toString().trimmed();
        }
        if (!ok || text.contains(kStillWaiting) || !text.contains(QLatin1String("No.")))
            failed = true;
        if (failed) {
            // Set although no note exists, so that the choice below does not ask for a note on a
            // report the member never saw.
            reportRequest().NoteWritten = true;
            showNotice(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:#006600>真抱歉！未能为你顺利制作出测验结果分析报告！<br>\r\n"
                                             "<font style=font-size:9pt;color:#000000>建议你稍后在“已做测验”栏目，再次查询本测验的结果，"
                                             "一般就能正常得到测验结果！如果问题依旧，欢迎与客户服务部联系解决此问题！</font></p>")));
        }
        if (reportRequest().NoteWritten || selection().SelectedTest <= 0)
            ReShowForms();
        else
            WebTo(state().MainSite + QStringLiteral("/qem/pri/qem_noted.asp?nm=") + common::url::queryValue(m_testName), QString(),
                  FrmNote::instance()->WB());
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Form_Unload"), e.number, e.description);
    }
}

// Opens the report of the selected test in a new window. A loaded window keeps the test number it
// started with, so it is unloaded and not reused.
void ShowReportWindow()
{
    if (FrmSingleExp* open = FrmSingleExp::existing(); open && open->isLoaded())
        open->Unload();
    auto* window = new FrmSingleExp;
    window->Show(false);
}

} // namespace qemm
