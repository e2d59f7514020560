/*
 * Shows the start-up window and drives the launcher from loading to the end of the main client.
 * Form_Load runs guarded blocks in order: drawing, addresses, server choice, version query, first
 * component step. From there the component steps and the poller carry on, reporting back through
 * PBs. After the hand-over startWatchingClient hides the window and polls the client until it
 * reports its end. Unloading the window ends the launcher.
 */
#include "launcher/FrmMain.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "launcher/ComponentSteps.h"
#include "launcher/ErrReport.h"
#include "launcher/InetFunc.h"
#include "launcher/LauncherDefaults.h"
#include "launcher/Main.h"
#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Timer.h"

#include <QPainter>

namespace launcher {

namespace {

const QColor kFrameBlue(43, 70, 128);
const QColor kBarColor(180, 0, 0);
const QColor kBarText(200, 200, 200);
const QColor kFrameText(131, 130, 131);
const QColor kMarker(255, 128, 0);

QFont progressFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

} // namespace

// Index 1 selects the Chinese subtitle and any other value the English one. The pixel size has to
// match the twips that draw passes when painting, at 15 twips a pixel, or the picture would be
// scaled.
QImage FrmMain::logoPicture(int index)
{
    // 2,970 x 1,110 twips.
    QImage img(198, 74, QImage::Format_RGB32);
    img.fill(kFrameBlue);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 176, 64), 3));
    p.setBrush(QColor(28, 48, 96));
    p.drawRoundedRect(QRectF(4, 4, 64, 64), 10, 10);
    QFont big(QStringLiteral("Verdana"));
    big.setPixelSize(30);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 64, 64), Qt::AlignCenter, QStringLiteral("Q"));
    QFont name(QStringLiteral("Verdana"));
    name.setPixelSize(17);
    name.setBold(true);
    p.setFont(name);
    p.drawText(QRectF(76, 8, 120, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvane"));
    QFont line(QStringLiteral("Verdana"));
    line.setPixelSize(11);
    p.setFont(line);
    p.setPen(QColor(255, 200, 120));
    p.drawText(QRectF(76, 38, 120, 24), Qt::AlignLeft | Qt::AlignVCenter,
               index == 1 ? QStringLiteral("心理測評 QEM") : QStringLiteral("Evaluation QEM"));
    return img;
}

QImage FrmMain::closePicture(bool pressed)
{
    QImage img(13, 13, QImage::Format_RGB32);
    img.fill(pressed ? QColor(150, 30, 30) : QColor(200, 60, 60));
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 1.5));
    // Pressed, the cross moves one pixel right and down, from 3..9 to 4..10, which makes the
    // button look pushed in.
    const int a = pressed ? 4 : 3, b = pressed ? 10 : 9;
    p.drawLine(a, a, b, b);
    p.drawLine(b, a, a, b);
    p.setPen(QColor(255, 220, 220));
    // A one-pixel outline of width 12 covers pixels 0 to 12, which is the full 13 pixels of the
    // picture.
    p.drawRect(0, 0, 12, 12);
    return img;
}

FrmMain::FrmMain() : platform::Form(QStringLiteral("FrmMain"), QStringLiteral("qem"))
{
    setCaption(defaults::productTitle());
    setBackColor(Qt::black);

    // The nesting matters for positions: the bar PB lies inside its frame PicPB, and both the
    // seconds field and the text on the bar are placed relative to PB's left edge.
    picBG = new platform::PictureBox(this, QStringLiteral("picBG"));
    PicPB = new platform::PictureBox(picBG, QStringLiteral("PicPB"));
    PB = new platform::PictureBox(PicPB, QStringLiteral("PB"));
    picSec = new platform::PictureBox(PB, QStringLiteral("picSec"));
    lblAni = new platform::Label(PicPB, QStringLiteral("lblAni"));
    CmdClose = new platform::PictureBox(picBG, QStringLiteral("CmdClose"));

    TmrAni = new platform::Timer(this);
    TmrEnd = new platform::Timer(this);
    TMR = new platform::Timer(this);
    connect(TmrAni, &platform::Timer::timeout, this, &FrmMain::TmrAni_Timer);
    connect(TmrEnd, &platform::Timer::timeout, this, &FrmMain::TmrEnd_Timer);
    connect(TMR, &platform::Timer::timeout, this, &FrmMain::TMR_Timer);

    // Connected to the form and to picBG, since picBG covers the form and receives the presses
    // made over it.
    const auto drag = [this](int button, int, double, double) {
        if (button == platform::button::Left)
            platform::ObjectDragMove(this);
    };
    connect(this, &platform::Surface::mouseDown, this, drag);
    connect(picBG, &platform::Surface::mouseDown, this, drag);
    connect(CmdClose, &platform::Surface::mouseDown, this,
            [this](int, int, double, double) { CmdClose->PaintPicture(closePicture(true), 0, 0, 196, 195); });
    connect(CmdClose, &platform::Surface::mouseUp, this,
            [this](int, int, double, double) { CmdClose->PaintPicture(closePicture(false), 0, 0, 196, 195); });
    connect(CmdClose, &platform::Surface::clicked, this, [] { AppEnd(); });
}

void FrmMain::draw(int logoIndex)
{
    // Centred across with a shift of 30 twips, and a third of the spare height from the top. A
    // screen of 28800 by 16200 twips gives left 10927.5 and top 4210.
    Move((platform::screenWidthTwips() - 7005) / 2 + 30, (platform::screenHeightTwips() - 3570) / 3, 7005, 5230);
    setAutoRedraw(true);
    setBackColor(Qt::black);

    picBG->Move(0, 0, ScaleWidth(), ScaleHeight());
    picBG->setBackColor(Qt::black);
    picBG->Line(0, 0, picBG->ScaleWidth(), picBG->ScaleHeight(), Qt::black, platform::LineKind::FilledBox);
    picBG->Line(70, 70, picBG->ScaleWidth() - 180, picBG->ScaleHeight() - 460, kFrameBlue, platform::LineKind::FilledBox);

    CmdClose->Move(ScaleWidth() - 480, 200, 196, 195);
    CmdClose->PaintPicture(closePicture(false), 0, 0, 196, 195);

    Line(60, 60, ScaleWidth() - 130, ScaleHeight() - 80, kFrameBlue, platform::LineKind::FilledBox);

    const double logoTop = 390;
    picBG->PaintPicture(logoPicture(logoIndex), (picBG->ScaleWidth() - 2994) / 2, logoTop, 2970, 1110);

    // The frame's top is 390 + 1110 + 1250 = 2750 twips, measured inside picBG.
    PicPB->Move((picBG->ScaleWidth() - 5340) / 2, logoTop + 1110 + 1250, 5340, 375);
    // The counter runs at three to the second, so starting at 3 stands for one second.
    m_aniCounter = 3;

    PicPB->setBackColor(Qt::white);
    PicPB->setForeColor(kFrameText);
    PicPB->setDrawFont(progressFont());
    // Ten twips is the width of the empty bar, the same amount PBs adds to its share of the frame.
    PB->Move(0, 0, 10, PicPB->ScaleHeight());
    PB->setBackColor(kBarColor);
    PB->setForeColor(kBarText);
    PB->setDrawFont(progressFont());
    picSec->Move(60, 0, 360, PicPB->ScaleHeight());
    picSec->setBackColor(kBarColor);
    picSec->setForeColor(kBarText);
    picSec->setDrawFont(progressFont());
    lblAni->setBackColor(kMarker);
    lblAni->Move(PB->Width(), 0, 15, PicPB->ScaleHeight());
}

void FrmMain::onLoad() { Form_Load(); }

void FrmMain::onUnload()
{
    // The timers stop first, so that no tick runs on a window that is being unloaded.
    TmrAni->stop();
    TmrEnd->stop();
    TMR->stop();
    AppEnd();
}

// Runs one block of the start-up and tells whether the next may follow. False comes back after an
// error, and also when the block ended the launcher without one, so callers have to return on it.
bool FrmMain::guarded(const std::function<void()>& statement)
{
    for (;;) {
        try {
            statement();
            return !hasEnded();
        } catch (const common::Error& e) {
            // A first time-out of the transfer control runs the statement again.
            if (e.number == common::err::TransferTimeout && !m_timeoutRetried) {
                // The flag belongs to the window and is not cleared here, so a single retry covers
                // the whole start-up, not one for each block. The block runs again from its
                // beginning and must bear being run twice.
                m_timeoutRetried = true;
                continue;
            }
            // Reported before AppEnd, while the launcher is still able to send.
            ErrReport(QStringLiteral("FrmMain_Form_Load"), e.number, e.description, QString());
            hide();
            AppEnd();
            return false;
        }
    }
}

// The order of the blocks counts: the host addresses are needed by the version query, and the
// query fills in the versions and lengths that the first component step compares and downloads by.
void FrmMain::Form_Load()
{
    LauncherState& s = state();
    int logo = 0;
    if (!guarded([&] {
            // Big5 is for the agent edition only; any other Big5 installation ends here.
            if (MarkerExists(QStringLiteral("big5.ini"))) {
                if (!MarkerExists(QStringLiteral("ag.ini"))) {
                    AppEnd();
                    return;
                }
                logo = 1;
            }
            draw(logo);
        }))
        return;
    if (!guarded([&] {
            // Read early because error reports carry this flag.
            s.telvora = MarkerExists(QStringLiteral("telvora.ini"));
            PBs(5, QStringLiteral("Initializing ..."));
            platform::RemoveTitleBar(this);
            platform::SetRoundRgn(this);
            platform::SetRoundRgn(PicPB);
            Show();
            platform::SetFormTopmost(this, true);
            TmrAni->start(300);
        }))
        return;
    if (!guarded([&] {
            PBs(10, QStringLiteral("Initializing ..."));
            s.mainHostAddress = QStringLiteral("http://") + defaults::mainHost();
            s.assistantHostAddress = QStringLiteral("http://") + defaults::assistantHost();
            s.downloadBase = s.mainHostAddress + QStringLiteral("/qem/dll/dl/");
        }))
        return;
    if (!guarded([] { GetServerPair(); }))
        return;
    if (!guarded([&] { PBs(30, QStringLiteral("Initializing ...")); }))
        return;
    if (!guarded([this] { versionQuery(); }))
        return;
    // The result is not needed, as nothing follows in this method; a download started here goes on
    // through the poller.
    guarded([&] {
        PBs(40, QStringLiteral("Initializing A ..."));
        KODeCompress_CHK(s.mcV, s.mcB);
    });
}

void FrmMain::versionQuery()
{
    LauncherState& s = state();
    QString answer;
    for (int tries = 1;; ++tries) {
        // Cleared before each try, so that the answer of an earlier try cannot be judged again.
        answer.clear();
        InetFunc(s.mainHostAddress + QStringLiteral("/qem/pri/qem_ver2010.asp?") + QStringLiteral("v=") +
                     QString::number(defaults::kRevision),
                 answer, this, true, false, false, QStringLiteral("GET"), 25);
        // The launcher may have ended while the transfer ran; the answer must not be acted on
        // then.
        if (hasEnded())
            return;
        if (versionAnswerGood(answer))
            break;
        // The first two bad answers lead to another request, the third to the "CN:3" message and
        // the end.
        if (tries < 3)
            continue;
        hide();
        FailCodeMsg(QStringLiteral("CN:3"));
        AppEnd();
        return;
    }
    // The first character decides: "1" goes on, "0" offers the new version, and any other closes
    // the launcher with that character in the message, so "5" shows "CN:5". Declining the offer
    // goes on with the present version.
    const QChar first = answer.at(0);
    if (first == QLatin1Char('0')) {
        const int reply = platform::msgBox(
            QStringLiteral("An new version of this program was released.\r\nWould you update to the lasted new version?"),
            platform::mb::YesNo | platform::mb::Question | platform::mb::SystemModal, QStringLiteral("Message"));
        if (reply == platform::mb::Yes) {
            hide();
            platform::shellOpen(s.mainHostAddress + QStringLiteral("/qem/download.asp"));
            AppEnd();
            return;
        }
    } else if (first != QLatin1Char('1')) {
        hide();
        FailCodeMsg(QStringLiteral("CN:") + first);
        AppEnd();
        return;
    }
    // The "V" part is the version a step compares with the installed file, and the "B" part is the
    // length handed to the download.
    s.langB = GetVerPart(answer, QStringLiteral("LANG"), QStringLiteral("B"));
    s.langV = GetVerPart(answer, QStringLiteral("LANG"), QStringLiteral("V"));
    s.mcB = GetVerPart(answer, QStringLiteral("MC"), QStringLiteral("B"));
    s.mcV = GetVerPart(answer, QStringLiteral("MC"), QStringLiteral("V"));
    s.dlB = GetVerPart(answer, QStringLiteral("DL"), QStringLiteral("B"));
    s.dlV = GetVerPart(answer, QStringLiteral("DL"), QStringLiteral("V"));
    // The client's tag comes from the hand-over target, so another target can take its version
    // from a different entry of the same answer.
    s.qemB = GetVerPart(answer, handOverTarget().answerTag, QStringLiteral("B"));
    s.qemV = GetVerPart(answer, handOverTarget().answerTag, QStringLiteral("V"));
    const double browser = GetIEVersion();
    // This is a notice only; the start-up goes on after it.
    if (browser < 5.5) {
        platform::msgBox(QStringLiteral("Current version of Microsoft Internet Explorer is v") + QString::number(browser) +
                             QStringLiteral(".\r\n\r\nImportant: IE5.5 is required for running this program correctly!"),
                         platform::mb::OkOnly | platform::mb::Information | platform::mb::SystemModal,
                         QStringLiteral("Suggestion"));
    }
}

// The text is printed twice at the same place, in the frame's colour and in the bar's. PB starts
// at the frame's left edge and clips its own copy, so the letters change colour exactly where the
// bar ends. In a frame 5340 twips wide, index 50 makes the bar 5340 * 50 / 100 + 10 = 2680 wide.
void FrmMain::PBs(int index, const QString& sSay)
{
    // Capped so that the bar cannot grow past its frame by more than the fixed ten twips.
    index = std::min(index, 100);
    const QString text = QString::number(index) + QStringLiteral("% ") + sSay;
    const double w = platform::measureTextTwips(PicPB->drawFont(), text).width();
    const double frameWidth = PicPB->ScaleWidth();
    PB->Move(0, 0, frameWidth * index / 100 + 10, PicPB->ScaleHeight());
    PicPB->Cls();
    PicPB->setCurrentX((frameWidth - w) / 2);
    PicPB->setCurrentY(70);
    PicPB->Print(text);
    PB->Cls();
    PB->setCurrentX((frameWidth - w) / 2);
    PB->setCurrentY(70);
    PB->Print(text);
    lblAni->Move(PB->Width(), 0);
    // Compared before m_progressText is overwritten below; a new number with the same text is not
    // a new stage.
    const bool newStage = sSay != m_progressText;
    state().progressShown << QString::number(index) + QLatin1Char(' ') + sSay;
    m_progress = index;
    m_progressText = sSay;
    // A picture of each stage of the start-up when pictures are asked for.
    if (newStage && isVisible())
        saveSnapshot(QString::number(index));
}

void FrmMain::TmrAni_Timer()
{
    // The marker at the end of the bar pulses between 15 and 45 twips wide, switching at each
    // tick.
    lblAni->Move(lblAni->Left(), lblAni->Top(), lblAni->Width() > 30 ? 15 : 45);
    ++m_aniCounter;
    // With a tick every 300 ms, a third of the counter is roughly the seconds passed: 4 gives 1.33
    // and shows 1, 5 gives 1.67 and shows 2.
    const qint64 seconds = qint64(common::num::roundHalfEven(m_aniCounter / 3.0));
    picSec->Move(picSec->Left(), picSec->Top(), 360);
    picSec->setBackColor(PB->backColor());
    picSec->setCurrentX(60);
    picSec->setCurrentY(60);
    m_dot = !m_dot;
    picSec->Print(QString::number(seconds) + (m_dot ? QStringLiteral(".") : QStringLiteral("..")));
}

// Swaps the start-up timers for the watching ones: the client is polled every three seconds, and
// the window stays visible for another half second.
void FrmMain::startWatchingClient()
{
    TMR->start(3000);
    TmrAni->stop();
    TmrEnd->start(500);
}

void FrmMain::TmrEnd_Timer()
{
    // Stopped at its first tick, so it works as a single delay. The window is hidden and not
    // unloaded, because unloading would end the launcher and the watch with it.
    TmrEnd->stop();
    hide();
}

void FrmMain::TMR_Timer()
{
    LauncherState& s = state();
    const QVariant value = s.clientObject.get(QStringLiteral("AG"));
    // A failed read says nothing about the client's end, so the timer keeps running and the next
    // tick tries again.
    if (s.clientObject.lastError() != 0)
        return; // a failing read is skipped
    // The target sees the value before it is tested, so it also receives the final "END.".
    if (handOverTarget().onState)
        handOverTarget().onState(s.clientObject, value.toString());
    if (value.toString() == QLatin1String("END.")) {
        TMR->stop();
        // The client object is let go before Unload, whose handler ends the launcher.
        s.clientObject.release();
        Unload();
    }
}

} // namespace launcher
