/*
 * Builds and runs the program's main window: three web panes, a progress strip, a status line and
 * drawn caption buttons. onLoad loads blank pages, slides the window in and calls GetTestList,
 * which unpacks the catalogue library into shared MainState and the page folder, then fills the
 * panes. From then on clicks in the panes arrive as queued signals, and the dispatcher turns an
 * element id or link text into a named action, a page change or a browser window. WBPageSet moves
 * between pages and keeps their HTML in a cache. Long steps pump events, so the window can close
 * under them; they test closedMeanwhile() after such waits and stop.
 */
#include "secondline/frame/FrmMain.h"

#include "secondline/core/Actions.h"
#include "secondline/core/Catalogue.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/Downloads.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"
#include "secondline/core/Requests.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/Routines.h"
#include "secondline/core/VersionQuery.h"
#include "secondline/extras/Extras.h"
#include "secondline/frame/FrmMsg.h"
#include "secondline/frame/PageElements.h"
#include "secondline/frame/TestActions.h"
#include "secondline/frame/WindowFrame.h"
#include "secondline/frame/frmBrowser.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/Inet.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

namespace zub {

namespace {

// Becomes null by itself when the window object is destroyed. current() also asks for isLoaded(),
// because KeptDuringStep can keep an already unloaded window alive for a while.
QPointer<FrmMain> g_main;

// The page element of each page whose content is kept when the page is left.
QString* cacheOfPage(PageCache& c, int page)
{
    // WBPageSet reads the old page back into this slot before it switches. A null answer means
    // nothing is read back: page 7 is refilled from the help text, and ids outside the list have
    // no slot here.
    switch (page) {
    case 1: return &c.welcome;
    case 2: return &c.testInfo;
    case 3: return &c.userInfo;
    case 4: return &c.community;
    case 5: return &c.gift;
    case 6: return &c.feedback;
    case 8: return &c.myResults;
    default: return nullptr;
    }
}

// The loading strip's frame n (1..8): a turning mark, as the picture store would hold it.
QImage loadingFrame(int n)
{
    QImage frame(20, 20, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        // One bar is brightest and the rest fade behind it. For n = 1, bar 0 gives (0 - 1 + 16) %
        // 8 = 7 and shade 228, bar 1 gives 0 and shade 60; for n = 2 the bright bar is bar 1, so
        // the mark turns 45 degrees a frame. Adding 16 keeps the left side of % positive for n up
        // to 8.
        const int shade = 60 + ((i - n + 16) % 8) * 24;
        p.setPen(QPen(QColor(shade, shade, shade), 2));
        p.save();
        p.translate(10, 10);
        p.rotate(i * 45);
        p.drawLine(0, -4, 0, -8);
        p.restore();
    }
    return frame;
}

} // namespace

QImage loadingStripFrame(int n) { return loadingFrame(n); }

// Keeps the window as an object while one of its long steps runs (a load, the catalogue): a close
// during the step's waits unloads it at once, and the object goes once the step is over.
class FrmMain::KeptDuringStep {
public:
    // The old flag is remembered, not assumed, so guards can nest. onLoad holds one while
    // GetTestList makes a second: the inner one finds false and puts false back, and the outer one
    // restores the real setting.
    explicit KeptDuringStep(FrmMain* w) : m_w(w), m_delete(w->deleteOnUnload()) { w->setDeleteOnUnload(false); }
    ~KeptDuringStep()
    {
        // The object is deleted here just when it would have been deleted on unload and the unload
        // did happen during the step. deleteLater is used because member functions of the window
        // are still on the call stack at this point.
        m_w->setDeleteOnUnload(m_delete);
        if (m_delete && !m_w->isLoaded())
            m_w->deleteLater();
    }
    KeptDuringStep(const KeptDuringStep&) = delete;
    KeptDuringStep& operator=(const KeptDuringStep&) = delete;

private:
    FrmMain* m_w;
    bool m_delete;
};

// m_closing covers the time inside onUnload, isLoaded() the time after it. A long step has to ask
// this after whatever may run events, before it touches the panes or shared state again.
bool FrmMain::closedMeanwhile() const { return m_closing || !isLoaded(); }

FrmMain* FrmMain::current()
{
    FrmMain* w = g_main;
    return w && w->isLoaded() ? w : nullptr;
}

FrmMain::FrmMain() : platform::Form(QStringLiteral("FrmMain"), QLatin1String(kOwner))
{
    g_main = this;
    setBackColor(kFrameBackground);
    m_picMoveBG = new platform::PictureBox(this, QStringLiteral("PicMoveBG"));
    m_wb = new platform::WebPane(m_picMoveBG);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_picListBG = new platform::PictureBox(m_picMoveBG, QStringLiteral("PicListBG"));
    m_picListBG->hide();
    m_wbList = new platform::WebPane(m_picListBG);
    m_wbList->setObjectName(QStringLiteral("WBList"));
    m_wbMyList = new platform::WebPane(m_picListBG);
    m_wbMyList->setObjectName(QStringLiteral("WBMyList"));
    platform::moveControl(m_wbMyList, 0, 0, 3000, 3000);

    for (platform::WebPane* pane : {m_wb, m_wbList, m_wbMyList}) {
        pane->setKeyRules(pageKeyRules());
        pane->setSelectionAllowed(false);
    }
    // The two boxes toggle; every other INPUT is the program's.
    m_wb->setInputRules({true, {QStringLiteral("txtmaillist"), QStringLiteral("chkloginsave")}, false, {globals().ServiceUrl}});
    // Queued, so the handler runs from the event loop after the pane has finished with the click;
    // the handler may open message boxes, run long actions or close the window. The bool of
    // mdocDocument_onclick is dropped on this path, so whether a box toggles is settled by the
    // input rules above.
    connect(m_wb, &platform::WebPane::inputClicked, this,
            [this](const QString& tag, const QString& id, const QString& name, const QString& value) { mdocDocument_onclick(tag, id, name, value); },
            Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::linkClicked, this,
            [this](const QString& html) { mdocDocument_onclick(QStringLiteral("A"), {}, {}, {}, html); }, Qt::QueuedConnection);
    connect(m_wbList, &platform::WebPane::linkClicked, this, &FrmMain::mdocDocument_List_onclick, Qt::QueuedConnection);
    // The my-tests pane: its test links, and its text before a login.
    connect(m_wbMyList, &platform::WebPane::linkClicked, this, &mdocDocument_MyList_onclick, Qt::QueuedConnection);
    connect(m_wbMyList, &platform::WebPane::documentComplete, this,
            [](const QUrl& url, bool ok) {
                if (ok)
                    WBMyList_DocumentComplete(url.toString());
            },
            Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int percent) { WB_ProgressChange(percent, 100); });

    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_picPB = new platform::PictureBox(m_picSB, QStringLiteral("PicPB"));
    m_picPB->setForeColor(QColor(0x80, 0x80, 0x80));
    m_pb = new platform::PictureBox(m_picPB, QStringLiteral("PB"));
    m_pb->setBackColor(QColor(0x40, 0x40, 0x40));
    m_pb->setForeColor(QColor(0xE0, 0xE0, 0xE0));
    m_picLoading = new platform::PictureBox(m_picPB, QStringLiteral("PicLoading"));
    m_picLoading->setBackColor(m_pb->backColor());
    m_picLoading->Move(0, 0, 300, 300);
    m_picLoading->hide();
    m_picInfo = new platform::PictureBox(this, QStringLiteral("PicInfo"));
    m_picClock = new platform::PictureBox(m_picInfo, QStringLiteral("PicClock"));
    for (platform::PictureBox* p : {m_picPB, m_pb}) {
        p->setFontName(QStringLiteral("Arial"));
        p->setFontSize(12);
        p->setFontBold(true);
        p->setAutoRedraw(true);
    }
    m_picClock->setAutoRedraw(true);

    const CaptionButtons caption = makeCaptionButtons(this);
    m_cmdMin = caption.min;
    m_cmdMax = caption.max;
    m_cmdClose = caption.close;
    for (platform::PictureBox* b : {m_cmdMin, m_cmdMax, m_cmdClose}) {
        // The pressed face while the picture is held.
        connect(b, &platform::Surface::mouseDown, b, [b](int, int, double, double) { b->setBackColor(QColor(200, 196, 190)); });
        connect(b, &platform::Surface::mouseUp, this, [this](int, int, double, double) { paintFrame(); });
    }
    connect(m_cmdMin, &platform::Surface::clicked, this, &FrmMain::CmdMin_Click);
    connect(m_cmdMax, &platform::Surface::clicked, this, &FrmMain::CmdMax_Click);
    connect(m_cmdClose, &platform::Surface::clicked, this, &FrmMain::CmdCLose_Click);
    m_logo = makeLogo(this);

    m_tmrUpdate = new platform::Timer(this);
    connect(m_tmrUpdate, &platform::Timer::timeout, this, &FrmMain::TmrUpdate_Timer);
    m_tmrPB = new platform::Timer(this);
    connect(m_tmrPB, &platform::Timer::timeout, this, &FrmMain::TmrPB_Timer);
    m_tmrLoading = new platform::Timer(this);
    connect(m_tmrLoading, &platform::Timer::timeout, this, &FrmMain::TmrLoading_Timer);
    // The music box owns the one music timer and takes its ticks.
    m_tmrMidi = extras::midiTimer();
    Move(0, 0, 15000, 9600);
}

FrmMain::~FrmMain() = default;

// --- Window life ---

void FrmMain::onLoad()
{
    ZubGlobals& g = globals();
    setCaption(g.WinTitle);
    setLogo(m_logo, g.ClassIndex);
    const double w = 15000, h = 9600;
    // Centred across, with a quarter of the spare height above. On a screen 16200 twips high the
    // top is (16200 - 9600) / 4 = 1650. FormLoading reads this top as the end of its slide, so the
    // move has to come first.
    Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 4, w, h);
    for (platform::WebPane* pane : {m_wb, m_wbList, m_wbMyList}) {
        // LastWebUrl is one record shared by the three panes, and all of them go to the same blank
        // page, so it is emptied before each navigation and not once before the loop.
        mainState().LastWebUrl.clear();
        WebTo(g.BlankPage, {}, pane, QLatin1String(kAgentTag));
    }
    const KeptDuringStep kept(this);
    // The three blank pages load together, within one time limit.
    const qint64 deadline = platform::clock().monotonicMs() + 30000;
    // The panes share one deadline and do not get 30 seconds apiece: if the first takes 12, the
    // second has 18 left. Once the time is used up the wait is still called with 1 ms, not with
    // zero or a negative number. Loading goes on whether or not a page arrived.
    for (platform::WebPane* pane : {m_wb, m_wbList, m_wbMyList}) {
        pane->waitForLoad(std::max<qint64>(1, deadline - platform::clock().monotonicMs()));
        if (closedMeanwhile())
            return;
    }
    // Hidden while the strip is set to 5 percent; FormLoading shows the window again above the
    // screen edge and slides it in.
    hide();
    PBs(5);
    FormLoading();
    if (closedMeanwhile())
        return;
    GetTestList();
    if (closedMeanwhile())
        return;
    // One tick a minute, which TmrUpdate_Timer relies on when it counts a tick as a minute online.
    // It starts last, so no heartbeat is sent while the catalogue loads.
    m_tmrUpdate->start(60000);
}

void FrmMain::FormLoading()
{
    trapped(QStringLiteral("FormLoading"), {}, [this] {
        // Slides from just above the screen to the place set before, 600 twips at a time. With a
        // height of 9600 and a final top of 1650 the way is 11250, so 19 steps, the last cut short
        // by std::min. The pump paints each step and also lets a close through, which is why
        // onLoad checks afterwards.
        const double finalTop = Top();
        double top = -Height();
        setTop(top);
        m_slideTops << top;
        show();
        while (top < finalTop) {
            top = std::min(top + 600, finalTop);
            setTop(top);
            m_slideTops << top;
            platform::pump();
        }
    });
}

void FrmMain::onUnload()
{
    // A second unload that comes in while the first is at work ends here. The flag is set before
    // anything else so that long steps further up the stack see the close through
    // closedMeanwhile().
    if (m_closing)
        return;
    m_closing = true;
    // A download under way for this window (its catalogue, a test's pack) has nobody to go to.
    FrmDllState::abortPending();
    // Stopped before the slower work below, so that no tick repaints the strip or sends a
    // heartbeat for a window on its way out. The music timer belongs to the music box, so it is
    // stopped but not deleted.
    m_tmrUpdate->stop();
    m_tmrPB->stop();
    m_tmrLoading->stop();
    m_tmrMidi->stop();
    hide();
    runAction(QStringLiteral("MidiPlay"), QStringLiteral("0"));
    ZubGlobals& g = globals();
    QString answer;
    InetFunc(g.ServiceUrl + QStringLiteral("/test/2008/exitlogin.asp"), answer, nullptr, true, false, false, QStringLiteral("POST"), 25,
             QStringLiteral("ver=") + URLEnCode(shortVersion()), false);
    // The check matters because QDir takes an empty path as the working directory, and
    // removeRecursively would then empty that.
    if (!g.ImgFolder.isEmpty()) {
        QDir folder(g.ImgFolder);
        folder.removeRecursively();
        // The shared parent goes too once no other page folder is left in it.
        QDir parent(QFileInfo(QDir::cleanPath(g.ImgFolder)).absolutePath());
        // cleanPath drops a trailing slash first; without that, absolutePath of "x/img/a1/" would
        // be the page folder itself and not "x/img". The parent is removed under two conditions:
        // it is named img and it is empty, so a folder that another running copy still uses keeps
        // it in place.
        if (parent.dirName() == QLatin1String("img") && parent.isEmpty())
            parent.removeRecursively();
    }
    g.StateText = QStringLiteral("END.");
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    // A minimized window has no useful size: the subtractions below would go negative. The layout
    // is done again by the resize that comes with restoring.
    if (isMinimized())
        return;
    const double W = ScaleWidth(), H = ScaleHeight();
    placeCaptionButtons({m_cmdMin, m_cmdMax, m_cmdClose}, W);
    // Leaves 540 twips above for the caption and 560 below for the status strip. At a height of
    // 9600 the pane area ends at 9040, and the strip runs from 9120 to 9480. PicListBG takes its
    // height from this box, and FormResizedSet reads both, so the order of these calls counts.
    m_picMoveBG->Move(120, 540, W - 240, H - 1100);
    m_picListBG->Move(0, 0, m_picListBG->Width(), m_picMoveBG->Height());
    m_picListBG->hide();
    FormResizedSet();
    paintFrame();
}

void FrmMain::paintFrame() { paintWindowFrame(*this, {m_cmdMin, m_cmdMax, m_cmdClose}); }

void FrmMain::FormResizedSet()
{
    // The upper list gets what the lower one leaves, less a gap of 60. In a box 8500 high with the
    // lower list at 3000, the upper is about 5440 high and the lower starts near 5500. The next
    // line measures the upper list, so it has to follow this one. In a very low window the height
    // stops at 0.
    platform::moveControl(m_wbList, 0, 0, m_picListBG->Width(), std::max(0.0, m_picListBG->Height() - platform::controlHeight(m_wbMyList) - 60));
    platform::moveControl(m_wbMyList, 0, platform::controlHeight(m_wbList) + 60, m_picListBG->Width(), platform::controlHeight(m_wbMyList));
    platform::moveControl(m_wb, 0, 0, m_picMoveBG->Width(), m_picMoveBG->Height());
    const double H = ScaleHeight(), W = ScaleWidth();
    const double sbWidth = std::max(platform::controlWidth(m_wbList), 3000.0);
    m_picSB->Move(120, H - 480, sbWidth, 360);
    m_picPB->Move(15, 15, m_picSB->Width() - 30, m_picSB->Height() - 30);
    // Fills the rest of the bottom row and ends 120 twips before the right edge. With W = 15000
    // and a strip 3000 wide it starts at 3180 and is 11700 wide, so it ends at 14880.
    m_picInfo->Move(m_picSB->Left() + m_picSB->Width() + 60, H - 480, W - m_picSB->Left() - m_picSB->Width() - 180, 360);
    m_picClock->Move(m_picInfo->Width() - m_picClock->Width(), 0, m_picClock->Width(), m_picInfo->Height());
    // The progress bar's sunken frame; the status area's two lines.
    Draw_PicBG(m_picSB);
    m_picInfo->setBackColor(kFrameBackground);
    m_picInfo->Line(20, 10, 20, m_picInfo->ScaleHeight() - 20, QColor(132, 130, 132));
    m_picInfo->Line(30, 10, 30, m_picInfo->ScaleHeight() - 20, Qt::white);
    m_picSB->show();
    m_picInfo->show();
    drawStatus();
}

void FrmMain::mousePressEvent(QMouseEvent* event)
{
    platform::Form::mousePressEvent(event);
    // Positions arrive in pixels while the limit is in twips. The top 400 twips act as the title
    // bar, and a maximized window is not dragged.
    if (event->button() == Qt::LeftButton && platform::pixelsToTwips(event->position().y()) < 400 && !isMaximized())
        platform::ObjectDragMove(this);
}

void FrmMain::mouseDoubleClickEvent(QMouseEvent* event)
{
    platform::Form::mouseDoubleClickEvent(event);
    CmdMax_Click();
    if (isDeveloper())
        runAction(QStringLiteral("GetMyDayInfo"));
}

void FrmMain::CmdMin_Click() { showMinimized(); }

void FrmMain::CmdMax_Click()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void FrmMain::CmdCLose_Click()
{
    // Hidden first so that the window is gone at once; the unload that follows still sends the
    // exit request and clears the page folder.
    hide();
    Unload(platform::UnloadMode::Code);
}

// --- The dispatcher ---

bool FrmMain::mdocDocument_onclick(const QString& tagIn, const QString& id, const QString& name, const QString& value,
                                   const QString& outerHtml)
{
    bool result = false;
    const QString tag = tagIn.toUpper();
    const bool ran = trapped(QStringLiteral("FrmMain_WB_mdocDocument_onclick"), {}, [&] {
        if (tag == QLatin1String("INPUT"))
            result = inputClick(id, name, value);
        else if (tag == QLatin1String("A"))
            linkClick(outerHtml);
    });
    // Several handlers disable the window around a long action. When one of them fails halfway,
    // its own setEnabled(true) is skipped, and this line keeps the window from staying locked.
    if (!ran)
        setEnabled(true);
    return result;
}

bool FrmMain::inputClick(const QString& id, const QString& name, const QString& value)
{
    // Comes before the ids are looked at, so a click on any field that still holds the placeholder
    // empties it and does nothing else.
    if (value == QLatin1String(kEmailPlaceholder)) {
        m_wb->setElementValue(id, QString());
        return false;
    }
    // Ids that run one action without an argument. Buttons that pass a name, check the login or do
    // more than one thing are handled in the chain below.
    static const QHash<QString, QString> plain = {
        {QStringLiteral("cmdcard"), QStringLiteral("Card_Use")},
        {QStringLiteral("cmdvalidsend"), QStringLiteral("UserCmd_Cancel")},
        {QStringLiteral("cmdmaillistsend"), QStringLiteral("UserCmd_Maillist")},
        {QStringLiteral("cmdnicknamesend"), QStringLiteral("UserCmd_Nickname")},
        {QStringLiteral("cmdpwchangesend"), QStringLiteral("UserCmd_PW")},
        {QStringLiteral("cmdinfoset"), QStringLiteral("UserCmd_Info")},
        {QStringLiteral("cmdfbpwsend"), QStringLiteral("UserCmd_PW_Back")},
        {QStringLiteral("cmdloginsend"), QStringLiteral("UserCmd_Login")},
        {QStringLiteral("cmdnewregformshow"), QStringLiteral("NewRegFormShow")},
        {QStringLiteral("cmdloginformshow"), QStringLiteral("LoginFormShow")},
        {QStringLiteral("cmdpiloreg"), QStringLiteral("PiloCmd_Reg")},
        {QStringLiteral("cmdteststart"), QStringLiteral("UserCmd_TestStart")},
    };
    if (id == QLatin1String("txtmaillist") || id == QLatin1String("chkloginsave"))
        return true;
    if (const auto it = plain.constFind(id); it != plain.cend()) {
        runAction(it.value());
    } else if (id == QLatin1String("ursay_cmd")) {
        UserCmd_Say();
    } else if (id == QLatin1String("cmdpwchangesendFirst")) {
        runAction(QStringLiteral("UserCmd_PW"), QStringLiteral("first"));
        runAction(QStringLiteral("LoginFinished"));
    } else if (id == QLatin1String("cmdtestquery")) {
        if (UserLoginCheck()) {
            // The button's name attribute carries the test id. The window is locked and the button
            // hidden while the report is made, so a second click cannot start another one.
            setEnabled(false);
            DisplaySet(m_wb, QStringLiteral("cmdtest"), false);
            runAction(QStringLiteral("ShowReport"), name);
            setEnabled(true);
            DisplaySet(m_wb, QStringLiteral("cmdtest"), true);
        }
    } else if (id == QLatin1String("cmdtofriend")) {
        runAction(QStringLiteral("ToFriend_FormShow"), name);
    } else if (id == QLatin1String("cmddelmyoutlog")) {
        // The test id is taken from the name of the neighbouring cmdtestagain button, not from the
        // button that was clicked. Both buttons therefore depend on that attribute being set.
        runAction(QStringLiteral("UserCmd_OutlogDel"), GetByIDValue(m_wb, QStringLiteral("cmdtestagain"), QStringLiteral("name")));
    } else if (id == QLatin1String("cmdtestagain")) {
        repeatTest(name);
    }
    return false;
}

void FrmMain::repeatTest(const QString& name)
{
    // A name that is no number becomes 0, and a test that is not listed leaves the date empty. The
    // age of the last run is then judged against the server's time, not the clock of this
    // computer.
    const TestRow* row = listedTest(name.trimmed().toInt());
    const QString doneDate = row ? row->doneDate : QString();
    if (!repeatAllowed(doneDate, globals().ServerTime, isDeveloper())) {
        // The 30 here just fills the message. The decision was made by repeatAllowed above, so a
        // change of the waiting time has to be made in both places.
        platform::msgBox(QStringLiteral("您于") + doneDate + QStringLiteral("使用过本测验\r\n您在初次使用本测验的") + QString::number(30) +
                             QStringLiteral("日后重复使用本测验！"),
                         platform::mb::Information, QStringLiteral("提示"));
        return;
    }
    if (platform::msgBox(QStringLiteral("本测验已经被使用过了，\r\n如果重新使用，旧有测验结果将会被覆盖掉。\r\n是否确定要重新使用？"),
                         platform::mb::YesNo + platform::mb::Question, QStringLiteral("提示")) == platform::mb::Yes) {
        // The old result is deleted before the test starts again, and both happen only after a
        // yes.
        runAction(QStringLiteral("UserCmd_OutlogDel"), name);
        runAction(QStringLiteral("UserCmd_TestStart"), name);
    }
}

void FrmMain::openBrowserWindow(const QString& address)
{
    // frmBrowser::open() takes no address, so it has to be left in the shared state before the
    // call. The main window is hidden, not unloaded, and keeps its pages for its return.
    mainState().PendingBrowserUrl = address;
    frmBrowser::open();
    hide();
}

void FrmMain::linkClick(const QString& html)
{
    // A link is known by a piece of text anywhere in its outer HTML, upper and lower case counted,
    // and the first match wins. The order is therefore part of the rule: an address with
    // "ad.book." also contains "book.", so its branch has to stay ahead of the general book
    // branch. Check a new pattern against those above and below it.
    const QString base = globals().ServiceUrl;
    const auto has = [&html](const char* text) { return html.contains(QLatin1String(text)); };
    if (has("UrLoginFormShow.asp")) {
        runAction(QStringLiteral("UrLogin"));
    } else if (has("msg.asp")) {
        openBrowserWindow(base + QStringLiteral("/user/msg.asp"));
    } else if (has("score.asp")) {
        openBrowserWindow(base + QStringLiteral("/user/score.asp"));
    } else if (has("face.asp")) {
        openBrowserWindow(base + QStringLiteral("/user/face.asp"));
    } else if (has("basic.asp")) {
        openBrowserWindow(base + QStringLiteral("/user/basic.asp"));
    } else if (has("ad.book.dangdang.show.asp")) {
        Show_AD_Book(mainState().CurrentTestId);
    } else if (has("score1004.asp")) {
        openBrowserWindow(base + QStringLiteral("/user/score.asp?id=1004"));
    } else if (has("score1005.asp")) {
        openBrowserWindow(base + QStringLiteral("/user/score.asp?id=1005"));
    } else if (has("maze.asp")) {
        if (UserLoginCheck()) {
            runAction(QStringLiteral("MazeShow"));
            hide();
        } else {
            WBPageSet(3);
        }
    } else if ((!assistantHost().isEmpty() && html.contains(assistantHost())) || (!shopHost().isEmpty() && html.contains(shopHost()))) {
        // The host names are tested for being empty in the condition because contains() with an
        // empty string is true for any text; without that test such a host would swallow all links
        // that reach this branch.
        platform::shellOpen(platform::linkTarget(html).toLower());
    } else if (has("/bar_")) {
        // The bar's number is the page id for WBPageSet, with one exception: 9 opens a page
        // outside the program and leaves the current page alone. Text that is empty or no number
        // is ignored.
        const QString text = barText(html);
        if (!text.isEmpty() && common::num::isNumeric(text)) {
            if (text.trimmed() == QLatin1String("9"))
                platform::shellOpen(softwarePage());
            else
                WBPageSet(int(common::num::intPart(common::num::val(text))));
        }
    } else if (has("tabout.")) {
        runAction(QStringLiteral("TestUrlToIndex"), html);
    } else if (has("outgraphlist")) {
        WBPageSet(8);
    } else if (has("newregformshow.asp")) {
        runAction(QStringLiteral("NewRegFormShow"));
    } else if (has("fbpwformshow.asp")) {
        runAction(QStringLiteral("FbPWFormShow"));
    } else if (has("nl.")) {
        runAction(QStringLiteral("NoteListShow"), html);
    } else if (has("NeedRegInfoShow.asp")) {
        // Works as a switch: shown as a block it is hidden, and any other value, an unset style
        // included, shows it.
        const QString now = m_wb->elementStyle(QStringLiteral("regneedinfoshow"), QStringLiteral("display"));
        DisplaySet(m_wb, QStringLiteral("regneedinfoshow"), now != QLatin1String("block"));
    } else if (has("pilo_class_sub.")) {
        runAction(QStringLiteral("PiloClassUrlDeal"), html);
    } else if (has("pilopaper.")) {
        // The login action runs first and the check follows, so the check sees the state that
        // action leaves behind. memberPage and the results page keep the same order.
        runAction(QStringLiteral("UrLogin"));
        if (UserLoginCheck())
            runAction(QStringLiteral("PiloPaperUrlDeal"), html);
    } else if (has("midi_play.")) {
        runAction(QStringLiteral("MidiMsg_Opening"));
        // The answer is the tune number. With a number the playing note is shown and the shared
        // music timer starts, ticking every 5 seconds; with an empty or other answer the mark for
        // the current tune is taken away.
        const QString tune = askAction(QStringLiteral("MidiUrlDeal"), html, QString());
        if (!tune.isEmpty() && common::num::isNumeric(tune)) {
            runAction(QStringLiteral("MidiMsg_Playing"), tune);
            m_tmrMidi->start(5000);
        } else
            DisplaySet(m_wb, QStringLiteral("midi_now"), false);
    } else if (has("midi_stop.asp")) {
        DisplaySet(m_wb, QStringLiteral("midi_now"), false);
        setEnabled(false);
        runAction(QStringLiteral("MidiPlay"), QStringLiteral("0"));
        setEnabled(true);
    } else if (has("book.")) {
        setEnabled(false);
        runAction(QStringLiteral("BookUrlDeal"), html);
        setEnabled(true);
    } else if (has("body.asp")) {
        runAction(QStringLiteral("UrLogin"));
        if (!mainState().Cache.userInfo.isEmpty() && UserLoginCheck())
            runAction(QStringLiteral("BodyShow"));
        else
            runAction(QStringLiteral("ShowLoginMsg"));
    }
}

void FrmMain::mdocDocument_List_onclick(const QString& html)
{
    trapped(QStringLiteral("FrmMain_WBList_mdocDocument_onclick"), {}, [&] {
        const QString base = globals().ServiceUrl;
        if (html.contains(QLatin1String("tabout.")))
            runAction(QStringLiteral("TestUrlToIndex"), html);
        else if (html.contains(QLatin1String("msg.asp")))
            openBrowserWindow(base + QStringLiteral("/user/msg.asp"));
        else if (html.contains(QLatin1String("score.asp")))
            openBrowserWindow(base + QStringLiteral("/user/score.asp"));
        else if (html.contains(QLatin1String("face.asp")))
            openBrowserWindow(base + QStringLiteral("/user/face.asp"));
        else if (html.contains(QLatin1String("cap.asp")))
            tabClick(html);
    });
}

void FrmMain::tabClick(const QString& html)
{
    // A heading with the id cap3 belongs to the block class3, and the digit links the two. The
    // quotes are part of the pattern, and a click on anything else in the list does nothing.
    static const QRegularExpression capId(QStringLiteral("id=\"cap([0-7])\""));
    const QRegularExpressionMatch m = capId.match(html);
    if (!m.hasMatch())
        return;
    const int i = m.captured(1).toInt();
    // Colours the heading's text and the cell around it. The script gives false when the heading
    // is missing, so a tab number without an element does no harm.
    const auto headColours = [this](int tab, const QString& background, const QString& text) {
        m_wbList->evaluate(QStringLiteral("(function(){var a=document.getElementById('cap%1');if(!a)return false;"
                                          "a.parentNode.style.background='%2';a.style.color='%3';return true;})()")
                               .arg(tab)
                               .arg(background, text));
    };
    const QString body = QStringLiteral("class") + QString::number(i);
    MainState& s = mainState();
    // A click on an open tab closes it and leaves openTab as it was. The next tab to open then
    // hides this one once more, which changes nothing.
    if (m_wbList->elementStyle(body, QStringLiteral("display")) != QLatin1String("none")) {
        DisplaySet(m_wbList, body, false);
        headColours(i, QStringLiteral("#EEE"), QStringLiteral("#000"));
        return;
    }
    DisplaySet(m_wbList, body, true);
    headColours(i, QStringLiteral("#CC0000"), QStringLiteral("#FFF"));
    // One group is open at a time. With tab 2 open, a click on tab 5 shows class5, hides class2
    // and gives heading 2 its grey again. The old number is needed for that, so openTab changes
    // last.
    if (s.openTab != i) {
        DisplaySet(m_wbList, QStringLiteral("class") + QString::number(s.openTab), false);
        headColours(s.openTab, QStringLiteral("#EEE"), QStringLiteral("#000"));
    }
    s.openTab = i;
}

// --- Pages ---

void FrmMain::WBPageSet(int id)
{
    MainState& s = mainState();
    // Ids 1 to 11 are places in NavItems, while 999 and 6000 are pages outside the bar. The size
    // is checked too, since the table is filled late in GetTestList.
    if (id >= 1 && id <= 11 && id < s.NavItems.size())
        s.NavItems[id].shown = true;
    // Reads the page being left, with whatever actions have added to it since, and must run before
    // CurrentPage changes. The cases below can then put the same HTML back without asking the
    // service again.
    if (QString* cache = cacheOfPage(s.Cache, s.CurrentPage); cache && s.CurrentPage < s.NavItems.size())
        *cache = GetByIDValue(m_wb, s.NavItems.at(s.CurrentPage).element);
    s.CurrentPage = qint16(id);
    bool bar = true;
    switch (id) {
    case 1: {
        // filledNow marks the visit on which TestTopList filled the cache. The note list is asked
        // for just then, after the HTML is in the page; with 120 as the highest id the argument
        // reads "120,1,notelistx". Later visits get the HTML that was saved on leaving.
        bool filledNow = false;
        if (s.Cache.welcome.isEmpty()) {
            runAction(QStringLiteral("TestTopList"));
            filledNow = !s.Cache.welcome.isEmpty();
        }
        SetByIDValue(m_wb, QStringLiteral("test_welcome"), s.Cache.welcome);
        if (filledNow)
            runAction(QStringLiteral("NoteListShow"), QStringLiteral("%1,1,notelistx").arg(highestTestId()));
        break;
    }
    case 2:
        if (s.Cache.testInfo.isEmpty())
            s.Cache.testInfo = s.defaultTestInfo;
        SetByIDValue(m_wb, QStringLiteral("test_info"), s.Cache.testInfo);
        break;
    case 3:
        // With bar false the navigation bar and the visible page stay as they were. That suits
        // pages shown in the browser window and those that end in a login message.
        bar = false;
        memberPage(QStringLiteral("/user/basic.asp"));
        break;
    case 4:
        if (!s.Cache.community.isEmpty()) {
            SetByIDValue(m_wb, QStringLiteral("pilo_class"), s.Cache.community);
        } else {
            // The waiting text goes in first, because the action that fetches the list may take a
            // while.
            SetByIDValue(m_wb, QStringLiteral("pilo_class"), QStringLiteral("请稍候，正在读取互助信息 ..."));
            runAction(QStringLiteral("PiloClassList"), QStringLiteral("0"));
        }
        break;
    case 5:
        if (s.Cache.gift.isEmpty())
            runAction(QStringLiteral("GiftListSet"));
        SetByIDValue(m_wb, QStringLiteral("user_gift"), s.Cache.gift);
        if (askAction(QStringLiteral("MidiCheckEnd"), {}, QStringLiteral("0")).toInt() == 0)
            DisplaySet(m_wb, QStringLiteral("midi_now"), false);
        DisplaySet(m_wb, QStringLiteral("bodyfrm"), true);
        break;
    case 6:
        bar = false;
        openBrowserWindow(globals().ServiceUrl + QStringLiteral("/about/say.asp"));
        break;
    case 7:
        SetByIDValue(m_wb, QStringLiteral("test_help"), s.Cache.help);
        if (s.CurrentTestId > 0)
            runAction(QStringLiteral("TestCmdSet"), QString::number(s.CurrentTestId));
        break;
    case 8:
        runAction(QStringLiteral("UrLogin"));
        // Two conditions: there is a result list in the cache and the login check passes.
        // Otherwise the login message is shown and the bar does not move.
        if (!s.Cache.myResults.isEmpty() && UserLoginCheck()) {
            SetByIDValue(m_wb, QStringLiteral("out_grahplist"), s.Cache.myResults);
        } else {
            runAction(QStringLiteral("ShowLoginMsg"));
            bar = false;
        }
        break;
    case 10:
        bar = false;
        memberPage(QStringLiteral("/user/score.asp"));
        break;
    case 999:
        s.Cache.piloReg = piloRegForm();
        SetByIDValue(m_wb, QStringLiteral("piloreg"), s.Cache.piloReg);
        break;
    case 6000:
        if (s.Cache.feedback.isEmpty())
            s.Cache.feedback = feedbackForm(currentUser().EMAIL);
        SetByIDValue(m_wb, QStringLiteral("user_say"), s.Cache.feedback);
        break;
    default:
        break;
    }
    if (bar)
        WBNavigateBarSet(id);
}

void FrmMain::memberPage(const QString& path)
{
    runAction(QStringLiteral("UrLogin"));
    if (!mainState().Cache.userInfo.isEmpty() && UserLoginCheck())
        openBrowserWindow(globals().ServiceUrl + path);
    else
        runAction(QStringLiteral("ShowLoginMsg"));
}

void FrmMain::WBNavigateBarSet(int id)
{
    MainState& s = mainState();
    s.barId = id;
    // Worked out before the loop, because the loop runs events between its steps. The loop shows
    // the element whose number equals id and hides the others, and the finished bar is written
    // last.
    const QString cells = navigateBarCells(s.NavItems, id);
    for (int i = 1; i <= 11 && i < s.NavItems.size(); ++i) {
        DisplaySet(m_wb, s.NavItems.at(i).element, i == id);
        platform::pump();
    }
    SetByIDValue(m_wb, QStringLiteral("top_bar"), cells);
}

void FrmMain::UserCmd_Say()
{
    // The send button is hidden for the whole exchange to prevent a second posting. All the
    // branches below meet at the end, where it is shown again.
    DisplaySet(m_wb, QStringLiteral("ursay_cmd"), false);
    const QString text = m_wb->elementValue(QStringLiteral("ursay_text"));
    const QString email = m_wb->elementValue(QStringLiteral("ursay_email"));
    if (text.isEmpty() || !isEmailValid(email)) {
        platform::msgBox(QStringLiteral("请您完整正确地填写留言内容和您的电子邮件地址，然后再次递交！"), platform::mb::Information,
                         QStringLiteral("提示"));
    } else {
        QString answer;
        // Both values are encoded, since an & or = typed by the member would otherwise split the
        // form body into wrong fields.
        const QString body = QStringLiteral("txtemail=") + URLEnCode(email) + QStringLiteral("&txtsay=") + URLEnCode(text);
        if (!InetFunc(globals().ServiceUrl + QStringLiteral("/test/ursay/zub_say_addnew.asp"), answer, nullptr, true, false, false,
                      QStringLiteral("POST"), 25, body, false)) {
            UserCmd_Msg_NetFailed(QStringLiteral("递交留言"));
        } else if (GetXML(answer, QStringLiteral("back")) == QLatin1String("1")) {
            // The text is emptied after a confirmed delivery and not otherwise, so after a failure
            // the member can send it again without retyping.
            m_wb->setElementValue(QStringLiteral("ursay_text"), QString());
            platform::msgBox(QStringLiteral("感谢您给我们留言！\r\n\r\n我们已经顺利地收到您的留言，会尽快给您答复！\r\n请您及时收取我们的回信！"),
                             platform::mb::Information, QStringLiteral("提示"));
        } else {
            platform::msgBox(QStringLiteral("很抱歉，您的留言目前未能成功递交！\r\n\r\n这是因为我们的信息接受器发生了故障，请稍候再次递交！"),
                             platform::mb::Information, QStringLiteral("提示"));
        }
    }
    DisplaySet(m_wb, QStringLiteral("ursay_cmd"), true);
}

void FrmMain::AskMoreShow()
{
    MainState& s = mainState();
    if (s.AskedFlags.contains(QLatin1Char('B')))
        return;
    // The mark is set before the question appears, so a no counts as asked too and the question
    // does not come back while the mark stands.
    s.AskedFlags += QLatin1Char('B');
    if (platform::msgBox(QStringLiteral("您能否给我们提点建议，以便我们改进工作，更好为您服务？\r\n\r\n哪怕只有一句话，一个词，都值得将之转发给我们，\r\n"
                                        "正是由于您的支持，才能激发我们无比的热情，持久为您提供更高质量的服务！"),
                         platform::mb::YesNo + platform::mb::Question, QStringLiteral("给点建议吧！")) == platform::mb::Yes)
        WBPageSet(6);
}

// --- Progress bar and status line ---

bool FrmMain::progressShown() const { return !m_pb->isHidden(); }
// isHidden() reports the picture's own state, so the answer stays right while the window itself is
// hidden, when isVisible() would be false.
bool FrmMain::loadingShown() const { return !m_picLoading->isHidden(); }

void FrmMain::PBs(int percentIn)
{
    // Input outside 0 to 100 is cut to the range. The bar is a second box on top of the strip, and
    // its width is the progress: in a strip 2970 twips wide, 65 percent gives 1930.5. The same
    // caption is printed at the same spot in both boxes in different colours, so the letters
    // change colour where the bar ends.
    const int percent = std::clamp(percentIn, 0, 100);
    m_percent = percent;
    m_history << percent;
    m_pb->show();
    m_pb->setWidth(percent * m_picPB->Width() / 100);
    // A full bar stays for half a second; TmrPB_Timer then sets it to 0 and hides it.
    if (percent == 100)
        m_tmrPB->start(500);
    m_picPB->Cls();
    // The bar keeps its drawing: without clearing it too, captions would print over each other.
    m_pb->Cls();
    m_caption = progressCaption(percent);
    // Any value but 0 keeps the turning mark and the wait cursor, 100 included, so they go away
    // with the bar when the timer calls PBs(0).
    Loading(percent != 0);
    for (platform::PictureBox* p : {m_picPB, m_pb}) {
        p->setFontSize(9);
        p->setCurrentX(600);
        p->setCurrentY(40);
        p->Print(m_caption);
    }
    m_pb->setWidth(percent * m_picPB->Width() / 100);
}

void FrmMain::TmrPB_Timer()
{
    // Stopped first so that it fires once per full bar. PBs(0) shows the bar again as part of its
    // work, so hiding has to come after it.
    m_tmrPB->stop();
    PBs(0);
    m_pb->Cls();
    m_pb->hide();
}

void FrmMain::Loading(bool on)
{
    if (on) {
        m_picLoading->show();
        m_picLoading->raise();
        setCursor(Qt::WaitCursor);
        // PBs comes through here on each change of progress. Starting a timer that already runs
        // would begin its 100 ms anew, and quick progress could hold the mark still.
        if (!m_tmrLoading->isEnabled())
            m_tmrLoading->start(100);
    } else {
        m_picLoading->hide();
        unsetCursor();
        m_tmrLoading->stop();
    }
}

void FrmMain::TmrLoading_Timer()
{
    // Runs 1 to 8 and round again, the range loadingFrame expects. At 100 ms a frame a full turn
    // takes 0.8 seconds.
    m_frame = m_frame >= 8 ? 1 : m_frame + 1;
    m_picLoading->show();
    m_picLoading->raise();
    m_picLoading->PaintPicture(loadingFrame(m_frame), 0, 0, m_picLoading->ScaleWidth(), m_picLoading->ScaleHeight());
}

void FrmMain::WB_ProgressChange(qint64 progress, qint64 maximum)
{
    // Without a usable percentage the strip is left as it is.
    if (const std::optional<int> percent = zub::progressPercent(progress, maximum))
        PBs(*percent);
}

void FrmMain::TmrUpdate_Timer()
{
    MainState& s = mainState();
    ++s.HeartbeatTicks;
    ++s.OnlineMinutes;
    // The fifth tick passes the limit, so with one tick a minute the service is asked every five
    // minutes. The minutes in between are counted here, and the service's own count replaces them
    // when its answer has one.
    if (s.HeartbeatTicks > 4) {
        s.HeartbeatTicks = 0;
        QString answer;
        // A failed request leaves the answer empty and the timer running; the status line is still
        // brought up to date.
        trapped(QStringLiteral("FrmMain_TmrUpdate_Timer"), {}, [&] {
            platform::Inet inet;
            answer = inet.OpenURL(globals().ServiceUrl + QStringLiteral("/test/2008/alive.asp"));
        });
        const HeartbeatAnswer beat = readHeartbeat(answer);
        if (beat.score)
            currentUser().SCORE = qint32(common::num::cLng(common::num::val(*beat.score)));
        // The service no longer accepts this session, so the window closes, and the return keeps
        // the status line of the closed window from being drawn.
        if (beat.invalid) {
            CmdCLose_Click();
            return;
        }
        if (beat.minutes)
            s.OnlineMinutes = *beat.minutes;
    }
    m_status = statusText(platform::clock().now(), s.OnlineMinutes);
    drawStatus();
}

void FrmMain::drawStatus()
{
    m_picClock->setBackColor(kFrameBackground);
    m_picClock->setForeColor(QColor(60, 60, 60));
    // The box is fitted to its text and set against the right end. A text 2000 twips wide makes a
    // box of 2120, and in an area of 11700 it starts at 11700 - 2120 - 120 = 9460. It is sized
    // before it is cleared and printed, since the text needs the new width.
    const double width = m_picClock->TextWidth(m_status) + 120;
    m_picClock->Move(std::max(0.0, m_picInfo->Width() - width - 120), 20, width, std::max(0.0, m_picInfo->Height() - 40));
    m_picClock->Cls();
    m_picClock->setCurrentX(120);
    m_picClock->setCurrentY(45);
    m_picClock->Print(m_status);
    m_picClock->Line(0, 0, 0, m_picClock->ScaleHeight(), QColor(132, 130, 132));
    m_picClock->Line(10, 0, 10, m_picClock->ScaleHeight(), Qt::white);
}

// --- The catalogue ---

void FrmMain::GetTestList()
{
    ZubGlobals& g = globals();
    MainState& s = mainState();
    // The job and the step to go on with are recorded before the check below, so that a download
    // can come back here and start the method from the top. The step looks the window up by
    // current() and does not hold this, because the window may be gone by then.
    downloadJob().DownloadKind = QLatin1String(kJobList);
    setNextStep(QLatin1String(kJobList), [] {
        if (FrmMain* main = FrmMain::current())
            main->GetTestList();
    });
    const KeptDuringStep kept(this);
    if (!TestDLL_CHK(g.CompList) || closedMeanwhile())
        return;
    PBs(25);
    LoadTimes times;
    QElapsedTimer watch;
    // Adds the time of one step, in milliseconds, to the total it belongs to. Library reads, file
    // writes and pane work are summed apart, even where they take turns inside a loop.
    const auto measure = [&watch](double& into, const auto& step) {
        watch.restart();
        step();
        into += double(watch.nsecsElapsed()) / 1e6;
    };
    std::unique_ptr<ResLibProtocol> library;
    measure(times.libraryMs, [&] {
        library = std::make_unique<ResLibProtocol>(QStringLiteral("ZUB_TestList.ZUB_CLS_TestList"), common::token::ResLibKind::TestList);
    });
    if (!library->isOpen() || closedMeanwhile())
        return;
    PBs(30);
    // Library item and the file name it gets in the page folder. They are written now because the
    // panes load tlist.css and 2008.css from that folder further down. An item that is missing or
    // does not inflate within the size cap is passed over, and the load goes on.
    const QList<QPair<const char*, const char*>> sheets = {
        {"TESTCSS", "test.css"}, {"PILO_GP", "pilo_gp.css"}, {"SLIDER", "slider.js"}, {"TLCSS", "tlist.css"}, {"MAINCSS", "2008.css"}};
    for (const auto& [item, file] : sheets) {
        // The texts are written as the library gives them once inflated.
        std::optional<QByteArray> bytes;
        measure(times.libraryMs, [&] { bytes = library->item(QLatin1String(item), QStringLiteral("KOS")); });
        QByteArray inflated;
        if (bytes && common::inflateZlib(*bytes, &inflated, ResLibProtocol::kTextCap) == common::InflateResult::Ok)
            measure(times.filesMs, [&] { FileBytesSaving(g.ImgFolder + QLatin1String(file), inflated); });
        platform::pump();
        if (closedMeanwhile())
            return;
    }
    PBs(45);
    QString list, help;
    measure(times.libraryMs, [&] {
        // A text the library does not have becomes an empty string, so the steps after this need
        // no check of their own.
        list = library->text(QStringLiteral("TL")).value_or(QString());
        s.BookText = library->text(QStringLiteral("BOOKS")).value_or(QString());
    });
    PBs(50);
    measure(times.libraryMs, [&] { help = library->text(QStringLiteral("HLP")).value_or(QString()); });
    s.Cache.help = helpPage(HelpPageCreate(help));
    PBs(55);
    int lastProgress = 55;
    // The callback draws the strip only when the number has changed but runs events on every call,
    // so the window stays responsive. A close during the build is noticed after it, before the
    // rows and files go into the shared state.
    CatalogueBuild catalogue = buildCatalogue(list, g.ClassIndex, g.ImgFolder, [&](int percent) {
        if (percent != lastProgress)
            PBs(percent);
        lastProgress = percent;
        platform::pump();
    });
    if (closedMeanwhile())
        return;
    s.TestEntry = catalogue.rows;
    s.TestFiles = catalogue.files;
    PBs(65);
    const QList<PictureEntry> pictures = pictureTable(highestTestId());
    int lastPicturePercent = 65;
    for (int i = 0; i < pictures.size(); ++i) {
        const PictureEntry& p = pictures.at(i);
        std::optional<QByteArray> picture;
        measure(times.libraryMs, [&] { picture = library->item(p.name, p.type); });
        measure(times.filesMs, [&] { ResImgLocalSave(picture, g.ImgFolder + p.fileName()); });
        // Pictures take the strip from 65 to 90. With 50 of them the first gives 65 + int(0.5) =
        // 65, the second 66 and the last 90. An empty table skips the loop, so there is no
        // division by zero.
        const int percent = 65 + int(25.0 * (i + 1) / pictures.size());
        if (percent != lastPicturePercent)
            PBs(percent);
        lastPicturePercent = percent;
        platform::pump();
        if (closedMeanwhile())
            return;
    }
    // Released once the last picture has been read; nothing below needs the library.
    library.reset();
    measure(times.panesMs, [&] {
        LoadJsCssFile(m_wbList, g.ImgFolder + QStringLiteral("tlist.css"), QStringLiteral("css"));
        WBAddHtml(m_wbList, catalogue.listHtml, true);
    });
    // Page 2 falls back on these cards when its cache is empty, so this has to be set before the
    // member can reach that page.
    s.defaultTestInfo = catalogue.allCards;
    PBs(95);
    // From here on the size checks in WBPageSet let pages through. The table has to be in place
    // before WBPageSet(1) at the end, which switches the elements of the skeleton added next.
    s.NavItems = defaultNavItems();
    measure(times.panesMs, [&] {
        LoadJsCssFile(m_wb, g.ImgFolder + QStringLiteral("2008.css"), QStringLiteral("css"));
        WBAddHtml(m_wb, pageSkeleton(), true);
    });
    m_times = times;
    if (closedMeanwhile())
        return;
    // Runs after the skeleton is in the pane, as the form needs a page to appear in. Page 1
    // follows last, when the catalogue, the table and the skeleton are all there.
    runAction(QStringLiteral("LoginFormShow"));
    if (closedMeanwhile())
        return;
    PBs(100);
    WBPageSet(1);
    if (closedMeanwhile())
        return;
    GetVersion();
}

} // namespace zub
