/*
 * Keeps a single window with a web pane and covers the pane with a progress display while a page
 * loads. The pane's progress signal leads through WB_ProgressChange to PBs, which draws the bar;
 * at full progress a timer removes the cover one second later. Finished pages go to
 * WB_DocumentComplete, which replaces foreign or error pages with a blank one. m_progress holds
 * the last value drawn, so layoutControls can redraw the bar after a resize. On unloading, the
 * client's other windows are shown again.
 */
#include "client/windows/FrmNote.h"

#include "client/core/ClientSites.h"
#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "client/core/TestTable.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QPointer>
#include <QUrl>

namespace qemm {

namespace {
const QColor kWindowColour(214, 211, 206);
// Turns null when the window is destroyed, which makes instance() create a new one on its next
// call.
QPointer<FrmNote> g_note;
} // namespace

FrmNote::FrmNote() : platform::Form(QStringLiteral("FrmNote"), QLatin1String(kOwner))
{
    setBackColor(kWindowColour);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    // The feedback form is the page's own: its links, keys and typing go on in it.
    m_wb->setLinkRouting(false);
    m_wb->setKeyRules({});
    m_picWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_picWaiting->setBackColor(Qt::white);
    m_picPB = new platform::PictureBox(m_picWaiting, QStringLiteral("PicPB"));
    m_picPB->setBackColor(kWindowColour);
    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_picSB->setBackColor(kWindowColour);
    m_lblStatus = new platform::Label(m_picSB, QStringLiteral("lblStatus"));
    m_imgClose = new platform::PictureBox(this, QStringLiteral("ImgClose"));
    m_imgClose->setBackColor(kWindowColour);
    m_tmrPB = new platform::Timer(1000, this);
    m_tmrPB->stop();

    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int percent) { WB_ProgressChange(percent, 100); });
    connect(m_wb, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool) { WB_DocumentComplete(url); });
    // Works as a one-shot: it stops itself, takes the cover away and sets the bar back to zero.
    connect(m_tmrPB, &platform::Timer::timeout, this, [this] {
        m_tmrPB->stop();
        m_picWaiting->hide();
        PBs(0);
    });
    // The window closes by its title bar; the close picture stays hidden.
    connect(m_imgClose, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });
    // Dragging starts only with the left button in the top 400 units of the window, and not while
    // it is maximized.
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        if (button == platform::button::Left && y < 400 && !isMaximized())
            platform::ObjectDragMove(this);
    });
}

// Creates the window on first use and shows it again if it exists but is hidden; a visible window
// is returned as it is.
FrmNote* FrmNote::instance()
{
    if (!g_note)
        g_note = new FrmNote;
    if (!g_note->isVisible())
        g_note->Show(false);
    return g_note;
}

void FrmNote::onLoad()
{
    setBorderStyle(platform::BorderStyle::FixedSingle);
    SetFormFont(this);
    const int row = selection().SelectedTest;
    // Row 0 is not accepted as a test, so a table of size 5 allows rows 1 to 4. With any other row
    // the name is empty and the caption consists of the fixed part alone.
    const QString testName = row >= 1 && row < testTable().size() ? testTable()[row].TestName : QString();
    setCaption(testName + QStringLiteral(" - QEM 专业心理测验结果 - 用户反馈"));
    setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco")))));
    Move((platform::screenWidthTwips() - 10000) / 2, (platform::screenHeightTwips() - 7900) / 3, 10000, 7900);
    m_lblStatus->setCaption(GBShow(QStringLiteral("正在为您准备心理测验结果评价 ...")));
    m_lblStatus->hide();
    PBs(0);
    m_wb->navigate(QUrl(QStringLiteral("about:blank")));
    m_picWaiting->show();
    // The cover has the same rectangle as the pane and must lie above it to hide the page while it
    // loads.
    m_picWaiting->raise();
    m_tmrPB->stop();
    layoutControls();
}

void FrmNote::onUnload()
{
    m_tmrPB->stop();
    // The member is back with the client's windows.
    ReShowForms();
}

void FrmNote::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    layoutControls();
}

void FrmNote::layoutControls()
{
    const double w = Width(), h = Height();
    // What remains for the pane after the margins and the status strip: a height of 7900 leaves
    // 6970, so the strip starts at 60 + 6970 + 60 = 7090 and ends at 7450.
    const double wbHeight = h - 60 - 360 - 360 - 150;
    platform::moveControl(m_wb, 60, 60, w - 210, wbHeight);
    m_picWaiting->Move(60, 60, w - 210, wbHeight);
    m_picPB->Move((m_picWaiting->ScaleWidth() - 4000) / 2, m_picWaiting->ScaleHeight() / 3, 4000, 400);
    m_picSB->Move(60, 60 + wbHeight + 60, w - 210, 360);
    DrawSBFrame(m_picSB, true);
    m_imgClose->Move(w - 480, 60 + wbHeight + 60 + 60, 195, 195);
    m_imgClose->setPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 0));
    m_imgClose->hide();
    // The bar is painted for a particular size, so it is drawn again with the stored progress
    // after every layout.
    PBs(m_progress);
}

// Values above 100 are cut to 100 before they are stored. The order of drawing matters: clear,
// then the filled part, then the label, which would otherwise be painted over.
void FrmNote::PBs(double n)
{
    m_progress = std::min(n, 100.0);
    platform::PictureBox* pb = m_picPB;
    const double fw = pb->ScaleWidth(), fh = pb->ScaleHeight();
    pb->Cls();
    if (m_progress > 0)
        pb->Line(0, 0, fw * m_progress / 100.0, fh, QColor(0, 73, 181), platform::LineKind::FilledBox);
    const QString label = QStringLiteral("KorvaneOrlith/测评服务评价 ") + QString::number(m_progress) + QLatin1Char('%');
    QFont font = ClientFont();
    font.setPointSizeF(9);
    pb->setDrawFont(font);
    // The label is centred, and from 50 percent on the dark fill reaches the middle of the bar, so
    // the text changes from black to white.
    pb->setForeColor(m_progress >= 50 ? Qt::white : Qt::black);
    pb->setCurrentX((fw - pb->TextWidth(label)) / 2);
    pb->setCurrentY(210 - pb->TextHeight(label) / 2);
    pb->Print(label);
    pb->Refresh();
}

void FrmNote::WB_ProgressChange(int progress, int maximum)
{
    // Rejects values that make no percentage and avoids dividing by zero when the maximum is 0.
    if (maximum <= 0 || progress > maximum || progress < 0)
        return;
    // Rounded to a whole percent: 3 of 8 is 37.5 and is shown as 38.
    PBs(qRound(progress * 100.0 / maximum));
    if (progress == maximum)
        m_tmrPB->start(1000);
}

void FrmNote::WB_DocumentComplete(const QUrl& url)
{
    const QString address = url.toString();
    // Without this return, the blank page would itself count as foreign below and be navigated to
    // over and over.
    if (address == QLatin1String("about:blank"))
        return;
    const QString text = m_wb->documentText();
    // A page is foreign only if all four tests hold: the marker text is missing, the address is
    // not empty, it starts with neither site, and it does not contain the service domain.
    const bool foreign = !text.contains(QLatin1String("KorvaneOrlith")) && !address.isEmpty() &&
                         !address.startsWith(state().MainSite, Qt::CaseInsensitive) &&
                         !address.startsWith(state().AssistantSite, Qt::CaseInsensitive) &&
                         !address.contains(serviceDomain(), Qt::CaseInsensitive);
    // Error pages are recognised by their wording alone, so this applies even to a page at one of
    // the service's own addresses.
    const bool errorPage = text.contains(QLatin1String("Please try the following:")) ||
                           text.contains(QLatin1String("Internet Explorer"));
    if (foreign || errorPage)
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
}

} // namespace qemm
