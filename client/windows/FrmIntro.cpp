/*
 * Leads a member from choosing a test to starting it, with the pages shown in an embedded browser
 * above a strip of four drawn buttons. The address last navigated to, kept in m_address, drives
 * the flow: the introduction page enables the start button, the ask page follows once StartTest
 * agrees, and arrival at the ask-ok page starts GetFile. The finished download calls GetItemDone,
 * which parses the items and passes control to ToShowMain. The agent edition skips the account and
 * payment checks and goes through PrepareTest instead. Closing relies on the shared DownloadStop
 * flag, which has to be set before Unload when the hidden windows are to return.
 */
#include "client/windows/FrmIntro.h"

#include "client/core/ClientSites.h"
#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/HandOver.h"
#include "client/core/TestUserInfo.h"
#include "client/core/InetFunc.h"
#include "client/core/ItemFile.h"
#include "client/core/LangWrap.h"
#include "client/core/PendingResult.h"
#include "client/core/Payment.h"
#include "common/UrlEncode.h"
#include "client/core/TestTable.h"
#include "client/core/WebTo.h"
#include "client/core/ClientRoutes.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/ServiceDefaults.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QFile>
#include <QPointer>

namespace qemm {

namespace {

const QColor kWindowColour(214, 211, 206);
const QColor kCaptionColour(50, 50, 50);
const QColor kGrey(132, 130, 132);
const QColor kBarColour(90, 121, 189);
// WB_NavigateComplete2 compares the whole address with the main site plus this path, so the same
// page with a query string behind it would not start the download.
const QString kAskOkPath = QStringLiteral("/qem/pri/qem_ask_ok.asp");

// The QPointer turns null by itself when the window is destroyed, so a late callback finds no
// window instead of a dangling pointer.
QPointer<FrmIntro>& currentIntro()
{
    static QPointer<FrmIntro> intro;
    return intro;
}

// This one account may repeat a free test that is already used; both onLoad and ReadyToStart make
// the exception.
bool isDeveloper() { return member().UserName == common::servicedefaults::developerAccount(); }

// Lets a link to another page of the same introduction be told from a link to a different one:
// "/a.asp?page=2" and "/a.asp" both give "/a.asp". Only a page parameter directly after the
// question mark is cut off.
QString withoutPageTail(const QString& address)
{
    const int at = int(address.indexOf(QLatin1String("?page=")));
    return at < 0 ? address : address.left(at);
}


} // namespace

// Only builds the controls and their connections. The test, the captions and the sizes come in
// onLoad, because they depend on the selection and the edition at that moment.
FrmIntro::FrmIntro() : platform::Form(QStringLiteral("FrmIntro"), QLatin1String(kOwner))
{
    // A window with a title bar of its own.
    setBorderStyle(platform::BorderStyle::Sizable);
    setBackColor(kWindowColour);
    setKeyPreview(true);

    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_wb->setSelectionAllowed(false);

    m_picWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_picWaiting->setBackColor(Qt::white);
    m_imgIcon = new platform::PictureBox(m_picWaiting, QStringLiteral("ImgIcon"));
    m_imgIcon->setBackColor(Qt::white);
    m_lblWaiting = new platform::Label(m_picWaiting, QStringLiteral("lblWaiting"));
    m_lblWaiting->setTransparent(true);
    m_lblWaiting->setAlignment(Qt::AlignCenter);
    m_picPB = new platform::PictureBox(m_picWaiting, QStringLiteral("PicPB"));

    m_picSub = new platform::PictureBox(this, QStringLiteral("PicSub"));
    m_picSub->setBackColor(kWindowColour);
    // Buttons are numbered from 1 to 4, which leaves 0 free to mean "no button" in buttonHover.
    for (int i = 1; i <= 4; ++i) {
        m_cmd[i] = new platform::PictureBox(m_picSub, QStringLiteral("PicSubCmd(%1)").arg(i));
        m_lblCmd[i] = new platform::Label(m_picSub, QStringLiteral("lblSubCmd(%1)").arg(i));
        // The label stays hidden. It holds the caption, and its automatic size gives onLoad the
        // width of the button; the visible text is printed by PicSubCmdDraw.
        m_lblCmd[i]->hide();
        m_lblCmd[i]->setAutoSize(true);
        connect(m_cmd[i], &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { buttonHover(i); });
        connect(m_cmd[i], &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { PicSubCmdDraw(i, Pressed); });
        // A button that was disabled during the press must stay so: drawing it as Normal would
        // enable it again.
        connect(m_cmd[i], &platform::Surface::mouseUp, this, [this, i](int, int, double, double) {
            if (m_cmd[i]->isEnabled())
                PicSubCmdDraw(i, Normal);
        });
        connect(m_cmd[i], &platform::Surface::clicked, this, [this, i] { PicSubCmd_Click(i); });
    }
    // Movement over the strip or the window itself means that the pointer has left the buttons, so
    // the highlighted one is reset.
    const auto leaveButtons = [this](int, int, double, double) { buttonHover(0); };
    connect(m_picSub, &platform::Surface::mouseMove, this, leaveButtons);
    connect(this, &platform::Surface::mouseMove, this, leaveButtons);
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        if (button == platform::button::Left && y < 400 && !isMaximized())
            platform::ObjectDragMove(this);
    });

    // Works as a one-shot delay: ProgressChange starts it when a page is fully loaded, and a
    // second later it stops itself and uncovers the page.
    m_tmrWaiting = new platform::Timer(1000, this);
    m_tmrWaiting->setObjectName(QStringLiteral("TmrWaiting"));
    m_tmrWaiting->stop();
    connect(m_tmrWaiting, &platform::Timer::timeout, this, [this] {
        m_tmrWaiting->stop();
        showWaiting(false);
    });

    // The page's events reach the window after the engine's own handling of them has returned,
    // so a handler may wait (a download, a question) without holding the engine up.
    connect(m_wb, &platform::WebPane::documentComplete, this, &FrmIntro::WB_DocumentComplete, Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::navigateComplete, this, &FrmIntro::WB_NavigateComplete2, Qt::QueuedConnection);
    // Unlike the events around it this one is not queued, so the bar follows the loading directly.
    // The pane reports percentages, hence the maximum of 100.
    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int percent) { ProgressChange(percent, 100); });
    connect(
        m_wb, &platform::WebPane::linkClicked, this, [this](const QString& html) { mdocDocument_onclick(html); },
        Qt::QueuedConnection);

    // Registered from here on, but current() keeps answering null until the window counts as
    // loaded.
    currentIntro() = this;
}

FrmIntro::~FrmIntro() = default;

// Callers get either a loaded window or null, so the functions at the end of the file and the
// download callback need no other check.
FrmIntro* FrmIntro::current()
{
    FrmIntro* intro = currentIntro();
    return intro && intro->isLoaded() ? intro : nullptr;
}

platform::PictureBox* FrmIntro::PicSubCmd(int index) const { return index >= 1 && index <= 4 ? m_cmd[index] : nullptr; }

int FrmIntro::buttonState(int index) const { return index >= 1 && index <= 4 ? m_state[index] : -1; }

// Rows of the test table count from 1, and row 0 means that no test is chosen; a row outside the
// table gives an empty name.
QString FrmIntro::testName() const
{
    return m_row > 0 && m_row <= testRowCount() ? testTable()[m_row].TestName : QString();
}

// Settles the test and its page addresses before the first navigation, because the browser's event
// handlers compare against them.
void FrmIntro::onLoad()
{
    try {
        SetFormFont(this);
        const QString font = ClientFontRec().Name;
        // Built once, with the client font in it, and kept for the question GetItemDone asks when
        // the items can't be prepared.
        m_retryText = QStringLiteral("<p style=font-size:10.5pt;color:green;font-family:") + font + QStringLiteral(">测验准备失败</p>") +
                      QStringLiteral("<p style=font-size:9pt;font-family:") + font + QStringLiteral(">") +
                      LangShow(QStringLiteral("If you meet this problem again, please report to custom service center!")) +
                      QStringLiteral("</p><p style=font-size:10.5pt;color:#CC0000;font-family:") + font + QStringLiteral(">") +
                      LangShow(QStringLiteral("Try again?")) + QStringLiteral("</p>");

        m_row = selection().SelectedTest;
        if (m_row <= 0 || m_row > testRowCount()) {
            // The flag has to be set before Unload: onQueryUnload brings the other windows back on
            // a close by the program only when it finds DownloadStop set.
            state().DownloadStop = true;
            Unload();
            return;
        }
        const TestRec& rec = testTable()[m_row];
        m_aboutPath = QStringLiteral("/qem/pri/about/qem_%1.asp").arg(rec.TestId);
        m_askPath = QStringLiteral("/qem/pri/ask/pri_%1.asp").arg(rec.TestId);

        m_lblWaiting->setCaption(GBShow(QStringLiteral("请稍候片刻，正在准备测验介绍")) + QStringLiteral(" ..."));
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        if (state().AgentEdition)
            setCaption(state().AppCaption + QStringLiteral(" - ") + GBShow(QStringLiteral("正在准备开始")));
        else
            setCaption(GBShow((member().AssignedTests > 0 ? QStringLiteral("KorvaneOrlith心理测验") : rec.TestName) +
                              QStringLiteral(" - QEM 专业心理测验准备测试")));

        // Sizes are in twips. On a screen 28800 wide the left edge comes to (28800 - 14500) / 2 =
        // 7150, which centres the window.
        Move((platform::screenWidthTwips() - 14500) / 2, (platform::screenHeightTwips() - 10000) / 2, 14500, 10000);
        // The completion of this blank page is the signal on which WB_DocumentComplete chooses the
        // first real page.
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));

        const QString captions[5] = {QString(), LangShow(QStringLiteral("Cancel(Esc)")), GBShow(QStringLiteral("推荐给我的好友")),
                                     GBShow(QStringLiteral("查询测验结果")), LangShow(QStringLiteral("Test Start(Enter)"))};
        for (int i = 1; i <= 4; ++i) {
            m_lblCmd[i]->setFont(ClientFont());
            m_lblCmd[i]->setCaption(captions[i]);
            m_cmd[i]->setDrawFont(ClientFont());
            // The caption is printed from 690, after the icon and the divider, so the extra 880
            // leaves 190 to its right. A caption 1200 wide makes a button of 2080.
            m_cmd[i]->Move(0, 0, m_lblCmd[i]->Width() + 880, m_lblCmd[i]->Height() + 310);
        }
        if (state().AgentEdition) {
            // Hidden before the first layoutControls, which leaves these two out of the strip's
            // width in the agent edition.
            m_cmd[2]->hide();
            m_cmd[3]->hide();
        }
        m_stripVisible = true;
        PicSubCmdDraw(1, Normal);
        PicSubCmdDraw(2, Normal);

        // A kept result of this test is reconciled with the service whenever the test is opened,
        // used or not: the service answers a record it has already with its stored id, and the
        // file goes. One that is sent now makes the test a used one.
        for (int round = 0; round < 3; ++round) {
            // The record is read anew in each round, since a return of 1 from TestDataReLoad asks
            // for the buttons to be worked out again. Three rounds are the limit, so a repeated 1
            // can't keep the window loading.
            const TestRec& r = testTable()[m_row];
            const bool used = r.UsedState == 1;
            PicSubCmdDraw(3, used ? Normal : Disabled);
            // Starting stays disabled until the introduction page has arrived;
            // WB_NavigateComplete2 then applies m_startAllowed.
            PicSubCmdDraw(4, Disabled);
            // An unused test may be started whatever the balance. A used one needs a balance above
            // 0 and must be a charged test, unless the account is the exempt one: with a balance
            // of 50, Charged 1 gives true and Charged 0 gives false for an ordinary member.
            m_startAllowed = !used || (member().Balance > 0 && (r.Charged != 0 || isDeveloper()));
            layoutControls();
            Show();
            PBs(0);
            m_wb->show();
            if (TestDataReLoad(r.TestId) != 1)
                break;
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmIntro_Load"), e.number, e.description, m_row);
    }
}

// Places everything from the bottom up: the strip's height follows from its tallest button, the
// browser takes the space above, and the waiting panel covers the browser's visible area. It can
// be repeated at any size, and resizeEvent does so.
void FrmIntro::layoutControls()
{
    const double w = ScaleWidth();
    const double h = ScaleHeight();
    double stripWidth = 930;
    double buttonsWidth = 0;
    double buttonHeight = 0;
    int shown = 0;
    for (int i = 1; i <= 4; ++i) {
        if (m_cmd[i]->isHidden() && state().AgentEdition && (i == 2 || i == 3))
            continue;
        stripWidth += m_cmd[i]->Width();
        buttonsWidth += m_cmd[i]->Width();
        buttonHeight = std::max(buttonHeight, m_cmd[i]->Height());
        ++shown;
    }
    const double stripHeight = buttonHeight + 120;
    const double stripTop = h - stripHeight - 150;
    m_picSub->Move((w - stripWidth) / 2, stripTop, stripWidth, stripHeight);
    // The buttons, 180 apart, stand centred in the strip: its 930 twips beyond their widths
    // leave an even margin at both ends, so the last one is never cut off.
    double x = (stripWidth - buttonsWidth - 180.0 * std::max(0, shown - 1)) / 2;
    // Four buttons of 2000 give a strip of 8930 and a start of (8930 - 8000 - 540) / 2 = 195; the
    // last one ends at 8735, again 195 from the edge. The two buttons of the agent edition start
    // at 375.
    for (int i = 1; i <= 4; ++i) {
        if (state().AgentEdition && (i == 2 || i == 3))
            continue;
        m_cmd[i]->Move(x, 60);
        x += m_cmd[i]->Width() + 180;
    }
    m_picSub->setVisible(m_stripVisible);

    // The pane begins 30 outside the left and top edges, and the added 30 makes up for it, so its
    // bottom stays 360 above the strip, or at the window's edge when the strip is hidden.
    const double browserHeight = m_stripVisible ? stripTop - 360 + 30 : h + 30;
    platform::moveControl(m_wb, -30, -30, w + 30, browserHeight);
    // In a very low window the strip leaves no room above it, and the height would turn negative
    // without the lower bound.
    m_picWaiting->Move(0, 0, w, std::max(0.0, browserHeight - 30));
    const double pw = m_picWaiting->ScaleWidth();
    const double ph = m_picWaiting->ScaleHeight();
    m_imgIcon->setPicture(FrmImgs::picture(QStringLiteral("ImgIcoQem"), 0));
    const double iconSize = 480;
    m_imgIcon->Move((pw - iconSize) / 2, ph / 3 - iconSize / 2, iconSize, iconSize);
    m_imgIcon->Cls();
    m_imgIcon->PaintPicture(FrmImgs::picture(QStringLiteral("ImgIcoQem"), 0), 0, 0, iconSize, iconSize);
    // With automatic sizing the label would shrink to its text and no longer be centred across the
    // panel.
    m_lblWaiting->setAutoSize(false);
    m_lblWaiting->Move(0, ph / 3 + iconSize, pw, 300);
    m_picPB->Move((pw - 6000) / 2, ph / 3 + iconSize + 420, 6000, 360);
    // The bar is a drawing, so after its box has moved it is painted again at the last percentage.
    PBs(m_progress);
}

void FrmIntro::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    // Resize events can arrive while the window is still loading, before a test is chosen and the
    // captions have been measured.
    if (isLoadDone() && m_row > 0)
        layoutControls();
}

void FrmIntro::showWaiting(bool show)
{
    m_picWaiting->setVisible(show);
    // The browser is a sibling of the panel and could otherwise lie on top of it.
    if (show)
        m_picWaiting->raise();
}

void FrmIntro::setStripVisible(bool visible)
{
    if (m_stripVisible == visible)
        return;
    m_stripVisible = visible;
    layoutControls();
}

// The caption is set before the page is requested, because PBs prints it inside the bar with each
// progress step.
void FrmIntro::loadAboutPage()
{
    m_lblWaiting->setCaption(GBShow(QStringLiteral("测验介绍： ") + testName()));
    showWaiting(true);
    WebTo(state().MainSite + m_aboutPath, QString(), m_wb);
}

// Handles two cases: the blank page from onLoad leads on to the first real page, and a real page
// is converted for Big5 and checked for being the service's own.
void FrmIntro::WB_DocumentComplete(const QUrl& url, bool ok)
{
    try {
        // The event is queued, so it may be delivered after the window has been closed.
        if (!isLoaded())
            return;
        const QString address = url.toString();
        if (address.isEmpty())
            return;
        if (address == QLatin1String("about:blank")) {
            if (state().AgentEdition) {
                // In the agent edition the letter B in OP asks for the introduction first; without
                // it the preparation begins at once, with no page shown.
                if (testUserInfo().OP.contains(QLatin1Char('B')))
                    loadAboutPage();
                else
                    PrepareTest();
            } else if (member().AssignedTests > 0) {
                // A member with assigned tests goes straight to the ask page, so neither the
                // introduction nor the payment step of StartTest comes in between.
                m_lblWaiting->setCaption(GBShow(QStringLiteral("测验准备：") + testName()));
                showWaiting(true);
                WebTo(state().MainSite + m_askPath, QString(), m_wb);
            } else {
                loadAboutPage();
            }
            return;
        }
        if (state().Language == Big5)
            m_wb->setBodyHtml(GB2BIG5(m_wb->bodyHtml()));
        const QString text = m_wb->documentText();
        // A page counts as foreign only when all four signs are missing: the name in its text,
        // both site addresses and the service domain.
        const bool foreign = !text.contains(QLatin1String("KorvaneOrlith")) && !address.startsWith(state().MainSite) &&
                             !address.startsWith(state().AssistantSite) && !address.contains(serviceDomain());
        // The engine's own error page, or a page that is not the service's: the waiting panel
        // covers it.
        if (!ok || foreign || text.contains(QLatin1String("Please try the following:")) ||
            text.contains(QLatin1String("Internet Explorer")))
            showWaiting(true);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmIntro_WB_DocumentComplete"), e.number, e.description, m_row);
    }
}

// Keeps m_address current, which CmdDone_Click and ProgressChange read, so it has to be set before
// the branches below act on it.
void FrmIntro::WB_NavigateComplete2(const QUrl& url)
{
    if (!isLoaded())
        return;
    m_address = url.toString();
    // The card payment page's links and windows are its own.
    m_wb->setLinkRouting(!m_address.contains(QLatin1String("/PayNet/Cardpay.aspx")));
    const QString& main = state().MainSite;
    if (m_address == main + kAskOkPath) {
        // Cancelling and recommending end here. As PicSubCmd_Click ignores disabled buttons, the
        // Esc key has no effect either once the download begins.
        PicSubCmdDraw(2, Disabled);
        PicSubCmdDraw(1, Disabled);
        CmdDone_Click();
    } else if (m_address == main + m_aboutPath) {
        m_wb->show();
        PicSubCmdDraw(4, m_startAllowed ? Normal : Disabled);
        setStripVisible(true);
    } else if (m_address.startsWith(main)) {
        m_wb->show();
        // The ask page gets the whole window. The hidden strip also keeps Enter from pressing the
        // start button while the member fills in the page.
        if (m_address == main + m_askPath)
            setStripVisible(false);
    }
}

void FrmIntro::ProgressChange(int progress, int maximum)
{
    // Without a maximum there is nothing to measure the progress against.
    if (m_preparing || maximum <= 0)
        return;
    // On the ask-ok page the bar already shows the progress of GetFile, so the loading of the page
    // itself must not move it.
    const bool askOk = m_address == state().MainSite + kAskOkPath;
    if (!askOk)
        PBs(double(progress) * 100.0 / maximum);
    // Short addresses are left out: "about:blank" has 11 characters, so its completion doesn't
    // uncover the pane before a real page is there.
    if (progress >= maximum && !askOk && m_address.size() >= 16)
        m_tmrWaiting->start();
}

// Clamps the value to 0 to 100 and keeps it for a later redraw. The bar is painted as a whole each
// time, so a changed caption appears in it only with the next call.
void FrmIntro::PBs(double percent)
{
    m_progress = std::min(100.0, std::max(0.0, percent));
    platform::PictureBox* p = m_picPB;
    const double w = p->ScaleWidth();
    const double h = p->ScaleHeight();
    p->setBackColor(Qt::white);
    p->Line(0, 0, w * m_progress / 100.0, h, kBarColour, platform::LineKind::FilledBox);
    p->Line(0, 0, w - 15, h - 15, kGrey, platform::LineKind::Box);
    // A half rounds to the even number, so 12.5 is shown as 12%.
    const QString text = QString::number(qint64(common::num::roundHalfEven(m_progress))) + QStringLiteral("% ") + m_lblWaiting->caption();
    p->setDrawFont(ClientFont());
    p->setForeColor(Qt::black);
    p->setCurrentX((w - p->TextWidth(text)) / 2);
    p->setCurrentY(std::max(0.0, h / 2 - p->TextHeight(text) / 2));
    p->Print(text, false);
    p->Refresh();
}

// Draws the button and also switches it: Normal enables it and Disabled disables it, while Hover
// and Pressed leave that as it was. Callers use it for both, so a redraw as Normal is not merely
// cosmetic.
void FrmIntro::PicSubCmdDraw(int index, int state)
{
    if (index < 1 || index > 4)
        return;
    platform::PictureBox* b = m_cmd[index];
    m_state[index] = state;
    const double w = b->ScaleWidth();
    const double h = b->ScaleHeight();
    const bool pressed = state == Pressed;
    const double shift = pressed ? 10 : 0;
    b->setBackColor(kWindowColour);
    // Grey above and left with white below and right makes the button look sunken; the reverse
    // makes it look raised. A disabled button gets no edges at all.
    if (pressed) {
        b->Line(0, 0, w - 15, 0, kGrey);
        b->Line(0, 0, 0, h - 15, kGrey);
        b->Line(0, h - 15, w - 15, h - 15, Qt::white);
        b->Line(w - 15, 0, w - 15, h - 15, Qt::white);
    } else if (state != Disabled) {
        b->Line(0, 0, w - 15, 0, Qt::white);
        b->Line(0, 0, 0, h - 15, Qt::white);
        b->Line(0, h - 15, w - 15, h - 15, kGrey);
        b->Line(w - 15, 0, w - 15, h - 15, kGrey);
    }
    // The pictures come in three variants: 0 for normal, 1 for hover and pressed, 2 for disabled.
    const int variant = state == Normal ? 0 : (state == Disabled ? 2 : 1);
    const QImage icon = FrmImgs::picture(index == 1 ? QStringLiteral("ImgCancel") : QStringLiteral("ImgOk"), variant);
    if (!icon.isNull())
        b->PaintPicture(icon, 150 + shift, 120 + shift, 300, 330);
    b->Line(510, 60, 510, h - 60, kGrey);
    b->Line(525, 60, 525, h - 60, Qt::white);
    const QColor colour = state == Normal ? kCaptionColour : (state == Disabled ? kGrey : QColor(Qt::black));
    b->setForeColor(colour);
    b->setCurrentX(690 + shift);
    b->setCurrentY((h - b->TextHeight(m_lblCmd[index]->caption())) / 2 + shift);
    b->Print(m_lblCmd[index]->caption(), false);
    b->Refresh();
    if (state == Normal)
        b->setEnabled(true);
    else if (state == Disabled)
        b->setEnabled(false);
}

void FrmIntro::buttonHover(int index)
{
    // Mouse movement reports the same button over and over, so it is redrawn only when the pointer
    // changes from one to another.
    if (index == m_hovered)
        return;
    // A button disabled while the pointer was on it is left alone, since Normal would enable it.
    if (m_hovered > 0 && m_cmd[m_hovered]->isEnabled())
        PicSubCmdDraw(m_hovered, Normal);
    m_hovered = index;
    if (index > 0 && m_cmd[index]->isEnabled())
        PicSubCmdDraw(index, Hover);
}

// Mouse clicks and the keys of onKeyDown both end here, so the check for a disabled button covers
// both.
void FrmIntro::PicSubCmd_Click(int index)
{
    try {
        if (index < 1 || index > 4 || !m_cmd[index]->isEnabled())
            return;
        // A copy, with an empty record for a row outside the table, so the cases below needn't
        // check the row again.
        const TestRec rec = m_row > 0 && m_row <= testRowCount() ? testTable()[m_row] : TestRec();
        switch (index) {
        case 1:
            // Stops a running download.
            state().DownloadStop = true;
            Unload(platform::UnloadMode::UserClose);
            break;
        case 2:
            ShowBrowserWindow(state().MainSite + QStringLiteral("/qem/mailtofriend.asp?id=%1&nm=").arg(rec.TestId) +
                                  common::url::queryValue(rec.TestName),
                              {}, this);
            break;
        case 3: {
            state().DownloadStop = true;
            // Set before the result query runs: if that has hidden this window by the time it
            // unloads, onQueryUnload leaves the other windows hidden instead of bringing them back
            // over the result.
            m_closingForResult = true;
            PicSubCmdDraw(3, Disabled);
            PicSubCmdDraw(4, Disabled);
            if (clientRoutes().testQuery)
                clientRoutes().testQuery(m_row, this, member().AssignedTests <= 0);
            Unload();
            break;
        }
        case 4:
            // The agent edition has no payment step here and prepares the test directly.
            if (state().AgentEdition)
                PrepareTest();
            else
                CmdDone_Click();
            break;
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmIntro_PicSubCmd_Click"), e.number, e.description, index);
    }
}

void FrmIntro::onKeyDown(int& keyCode, int)
{
    if (keyCode == 27) {
        keyCode = 0;
        PicSubCmd_Click(1);
    } else if (keyCode == 13 && m_cmd[4]->isEnabled() && m_cmd[4]->isVisible()) {
        // The code is passed by reference, so the zero reaches the caller too and the key isn't
        // left over for further use.
        keyCode = 0;
        PicSubCmd_Click(4);
    }
}

// The address decides what it does: on the ask-ok page it fetches the items, on the introduction
// it starts the test, and on other pages it does nothing.
void FrmIntro::CmdDone_Click()
{
    try {
        const QString& main = state().MainSite;
        if (m_address == main + kAskOkPath) {
            GetFile();
            return;
        }
        if (m_address != main + m_aboutPath)
            return;
        m_lblWaiting->setCaption(GBShow(QStringLiteral("正在准备开始 - ") + testName()) + QStringLiteral(" ..."));
        PBs(0);
        showWaiting(true);
        // Disabled while StartTest asks its questions, so a second click can't start the test
        // twice.
        PicSubCmdDraw(4, Disabled);
        if (StartTest(m_row, this, true)) {
            PicSubCmdDraw(3, Disabled);
            WebTo(main + m_askPath, QString(), m_wb);
        } else if (isLoaded()) {
            // StartTest may show dialogs and the window can be closed meanwhile, so the buttons
            // are restored only if it is still loaded.
            PicSubCmdDraw(4, Normal);
            layoutControls();
            showWaiting(false);
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmIntro_CmdDone_Click"), e.number, e.description, m_row);
    }
}

// True means that the test may begin: it is unused or was reset with the member's consent, and a
// charged test without a recorded payment has been paid for.
bool FrmIntro::StartTest(int row, platform::Form* owner, bool refresh)
{
    try {
        if (row <= 0)
            return false;
        if (!ReadyToStart(row, owner, refresh)) {
            PicSubCmdDraw(4, Normal);
            return false;
        }
        if (row > testRowCount())
            return false;
        testInProgress() = testTable()[row].TestId;
        // Copied only after ReadyToStart, because DelTestOut may just have set the paid amount to
        // 0. A charged test paid before is then paid for again, while an unused one with an amount
        // recorded skips PayForTest.
        const TestRec rec = testTable()[row];
        if (rec.PaidAmount == 0 && rec.Charged == 1 && !PayForTest(row, owner))
            return false;
        SelectedItemRefresh();
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("StartTest"), e.number, e.description, row);
    }
    return false;
}

// An unused test passes without a question. For a used one the member confirms twice: first that
// the old result is deleted, then that the test starts again.
bool FrmIntro::ReadyToStart(int row, platform::Form* owner, bool refresh)
{
    try {
        if (row <= 0 || row > testRowCount()) {
            FrmTipShow(QStringLiteral("请先在测验列表中选择您要使用的心理测验！"), true, true, 15, {}, {}, {}, true, false);
            return false;
        }
        const TestRec rec = testTable()[row];
        if (rec.UsedState != 1)
            return true;
        if (rec.Charged == 0 && !isDeveloper()) {
            FrmTipShow(rec.TestName + QStringLiteral(" 属于免费心理测验，无法重复使用！\r\n欢迎使用其它的免费心理测验！"), true, false, 15, {}, {},
                       {}, true, false);
            return false;
        }
        const QString question =
            QStringLiteral("<p style=font-size:10.5pt;color:#006600>你已经使用过本测验！<br><font style=font-size:9pt;color:#000000>"
                           "需再次付费才能使用本测验，同时会覆盖原有的测验结果！</font></p><p style=font-size:10.5pt;color:#CC0000>") +
            chmPicture() +
            QStringLiteral(" 你是否确定需要完全删除本测验当前的测验结果？<br><font style=font-size:9pt;color:#000000>"
                           "恢复到未使用前的状态，以便重新使用本测验 ...</font></p>");
        if (!FrmTipShow(question, true, false, 30, {}, {}, {}, true, true).Confirmed)
            return false;
        if (DelTestOut(rec.TestId, owner, member().UserName, member().UserIndex)) {
            PicSubCmdDraw(3, Disabled);
            if (refresh)
                SelectedItemRefresh();
            // The deletion stands even when this second question is declined; the answer only
            // decides whether the test starts now.
            return FrmTipShow(QStringLiteral("<p style=font-size:10.5pt;color:#006600>已经顺利删除《") + rec.TestName +
                                  QStringLiteral("》的测验结果！</p><p style=font-size:10.5pt;>") + chmPicture() +
                                  QStringLiteral(" 现在是否需要马上重新开始付费使用本测验？</p>"),
                              true, false, 45, {}, {}, {}, true, true)
                .Confirmed;
        }
        FrmTipShow(QStringLiteral("<p style=font-size:10.5pt;color:#008800><b>尊敬的客户！</b>非常抱歉，无法成功为您消除本测验的已有结果！<br>"
                                  "请重新尝试本操作，或与QEM客户服务部门联系尽快解决此问题！</p>"),
                   true, false, 25, {}, {}, {}, true, false);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ReadyToStart"), e.number, e.description, row);
    }
    return false;
}

// The local record is reset only after the service has answered exactly "OK.", so a failed request
// leaves the table and the kept result as they were.
bool FrmIntro::DelTestOut(qint32 testId, platform::Form* owner, const QString& userName, const QString& userIndex)
{
    try {
        QString answer;
        const QString url = state().MainSite + QStringLiteral("/qem/pri/qem_deltestout.asp?id=%1&un=").arg(testId) +
                            common::url::queryValue(userName) + QStringLiteral("&urid=") + common::url::queryValue(userIndex);
        if (!InetFunc(url, answer, owner, true, false, false, false, false, QStringLiteral("GET"), 25) ||
            answer != QLatin1String("OK."))
            return false;
        const int row = testIndexOf(testId);
        if (row > 0) {
            TestRec& rec = testTable()[row];
            // With these cleared the test counts as unused and unpaid, and the next StartTest asks
            // for payment if it is a charged one.
            rec.PaidAmount = 0;
            rec.UsedState = 0;
            rec.DoneDate.clear();
        }
        // A kept record of the deleted result must never count for a later payment.
        PendingResult::ofMember(testId).discard();
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("DelTestOut"), e.number, e.description, testId);
    }
    return false;
}

// Shows the waiting panel over the full window and fetches the items without an ask page. The
// letter A in OP decides whether the test's name appears in the captions.
void FrmIntro::PrepareTest()
{
    m_lblWaiting->setCaption(testUserInfo().OP.contains(QLatin1Char('A'))
                                 ? GBShow(QStringLiteral("测验准备：") + testName())
                                 : GBShow(QStringLiteral("请稍侯，测验准备 ...")));
    m_wb->hide();
    // Set directly because setStripVisible would return early for an already hidden strip, and the
    // layout has to be done in either case.
    m_stripVisible = false;
    layoutControls();
    showWaiting(true);
    GetFile();
}

// Starts the download and returns to the page flow; the rest happens in GetItemDone. It also
// serves as the retry, so it sets up the whole state again each time.
void FrmIntro::GetFile()
{
    try {
        if (m_row <= 0 || m_row > testRowCount())
            return;
        const TestRec rec = testTable()[m_row];
        const QString agentName = agentTestName();
        const QString shownName = state().AgentEdition && !agentName.isEmpty() ? agentName : rec.TestName;
        const QString tail = state().AgentEdition && !testUserInfo().OP.contains(QLatin1Char('A'))
                                 ? QStringLiteral("测评 ...")
                                 : QStringLiteral(" - ") + shownName + QStringLiteral(" ...");
        m_lblWaiting->setCaption(GBShow(QStringLiteral("请稍候，正在准备开始") + tail));
        PBs(3);
        showWaiting(true);
        // Cleared for the new download, as an earlier cancel or close leaves the flag set.
        state().DownloadStop = false;
        HideForms(name(), true);
        PBs(5);
        testInProgress() = rec.TestId;
        state().JobWord = QLatin1String(kJobItem);
        // Registered under the same word as JobWord, and before the download starts so that its
        // end finds the action. It looks the window up at that time instead of capturing this one,
        // which may have been closed.
        setJobEndAction(QLatin1String(kJobItem), [](const QString& path) {
            if (FrmIntro* intro = FrmIntro::current())
                intro->GetItemDone(path);
        });
        FileDownload(FrmDllState_Other::instance(), state().ProxyAddress, state().ProxyPort, itemFilePath(rec.TestId),
                     itemFileAddress(rec.TestId), QString(), 0, QStringLiteral("Initializing QEM System ..."), false, false);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmIntro_GetFile"), e.number, e.description, m_row);
    }
}

void FrmIntro::GetItemDone(const QString& path)
{
    QString text;
    const qint32 testId = testInProgress();
    try {
        PBs(15);
        if (m_row <= 0 || !QFile::exists(path))
            return;
        // From here the bar belongs to the preparation, and ProgressChange ignores the browser.
        m_preparing = true;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
        text = joinedItemText(file.readAll());
        file.close();
        // Removed as soon as it is read, whatever the parsing brings, so a retry works with a
        // newly downloaded file.
        QFile::remove(path);
        PBs(25);
        // The preparation takes the bar on from 25, where the reading above left it.
        if (GetItems(m_row, testId, text, 25, ClientFont(), [this](int percent) { PBs(percent); })) {
            handOverAttempts() = 0;
            // The row is looked up again by the test's id, which doesn't depend on its place in
            // the table.
            ToShowMain(testIndexOf(testId));
            return;
        }
        if (preparedTest().Refused) {
            // Asking again would bring the same header: the test does not start.
            showNotice(QStringLiteral("非常抱歉！本测验的测验文件指定了无法验证的测验程序，<br>已经停止准备本测验！\r\n"
                                      "请与QEM客户服务部门联系解决此问题！"));
            state().DownloadStop = true;
            Unload();
            return;
        }
        if (FrmTipShow(m_retryText, true, false, 30, {}, {}, {}, true, true).Confirmed) {
            m_preparing = false;
            GetFile();
            return;
        }
        // A declined retry ends in the handler below, so it is reported and the window closed in
        // the same way as other errors.
        common::raise(common::err::Custom, QStringLiteral("GET ITEMS FAIL!"));
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("GetItemDone"), e.number, e.description, text + QStringLiteral("/") + QString::number(testId));
        // Set before Unload so that the windows hidden by GetFile come back; the check covers a
        // window closed while a question was open.
        state().DownloadStop = true;
        if (isLoaded())
            Unload();
    }
}

// Answers true only on the card payment page, where the browser follows the link itself. Elsewhere
// the link is dealt with here and the browser's own navigation is refused.
bool FrmIntro::mdocDocument_onclick(const QString& outerHtml)
{
    try {
        const QString page = m_wb->url().toString();
        if (page.contains(QLatin1String("/PayNet/Cardpay.aspx")))
            return true;
        QString address = platform::linkTarget(outerHtml);
        // Makes the address absolute: "/x.asp" goes behind the main site, and "note.asp" on a page
        // under "/qem/pri/about/" goes into that folder. A script link also gets the folder put in
        // front, which is why "javascript:" is later searched for anywhere in the address.
        if (address.startsWith(QLatin1Char('/')))
            address = state().MainSite + address;
        else if (address.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            address = page.left(page.lastIndexOf(QLatin1Char('/')) + 1) + address;

        const bool servicePage = (address.contains(QLatin1String(".asp")) || address.contains(QLatin1String(".htm"))) &&
                                 (address.startsWith(state().MainSite) || address.startsWith(state().AssistantSite) ||
                                  address.contains(serviceDomain()));
        if (servicePage) {
            if (address.contains(QLatin1String("/qem/about/")) || address.contains(QLatin1String("/qem/pri/about/"))) {
                // Another page of the same introduction loads in this window; a different
                // introduction closes it and goes to the route, if one is set.
                if (withoutPageTail(address) != withoutPageTail(page)) {
                    Unload();
                    if (clientRoutes().dealWithAboutUrl)
                        clientRoutes().dealWithAboutUrl(address);
                } else {
                    showWaiting(true);
                    WebTo(address, QString(), m_wb);
                }
            } else if (address.contains(QLatin1String("/info.asp?id=")) || address.startsWith(state().AssistantSite)) {
                // Pages of the assistant open nothing here.
            } else {
                ShowBrowserWindow(address, {}, this);
            }
        } else if (!address.contains(QLatin1String("javascript:"))) {
            // Addresses outside the service are opened by the system, not in this window.
            platform::shellOpen(address);
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmIntro_mdocDocument_onclick"), e.number, e.description);
    }
    return false;
}

// Brings the other windows back when the user closes this one or the flow was stopped, but not
// when the program closes it to go on with the test.
void FrmIntro::onQueryUnload(bool&, platform::UnloadMode mode)
{
    const bool hiddenForResult = !isVisible() && m_closingForResult;
    if ((mode == platform::UnloadMode::UserClose || state().DownloadStop) && !hiddenForResult)
        ReShowForms();
    // Set after the test above, which needs the earlier value; from here on a download still
    // running is to stop.
    state().DownloadStop = true;
    downloadObject().release();
}

void FrmIntro::onUnload()
{
    m_tmrWaiting->stop();
    // The entry is cleared only if it is still this window's, so a newer window that has
    // registered meanwhile keeps its place.
    if (currentIntro() == this)
        currentIntro() = nullptr;
}

// ---- The operations other windows open it by ------------------------------------------------

void ShowIntroductionWindow(platform::Form*)
{
    try {
        // A negative id means that no test is selected.
        if (selection().SelectedTestId < 0)
            return;
        // One introduction is open at a time: the old one is unloaded before the new one registers
        // itself in its constructor.
        if (FrmIntro* open = FrmIntro::current())
            open->Unload();
        auto* intro = new FrmIntro;
        intro->Show(false);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ShowIntroductionWindow"), e.number, e.description, selection().SelectedTest);
    }
}

// Like the two functions below, it does nothing when no introduction is loaded, so other windows
// can call it without checking.
void IntroductionProgress(int percent)
{
    if (FrmIntro* intro = FrmIntro::current())
        intro->PBs(percent);
}

void EnableIntroduction()
{
    if (FrmIntro* intro = FrmIntro::current())
        intro->setEnabled(true);
}

void UnloadIntroduction()
{
    if (FrmIntro* intro = FrmIntro::current())
        intro->Unload();
}

} // namespace qemm
