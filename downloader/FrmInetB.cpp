/*
 * Draws the progress window of the download and turns the user's wish to stop into a call of
 * ProAbort. The job's response handler drives it: it resets the stopwatch, calls startFigures,
 * then passes new numbers to showFigures for each piece and calls PBs when the percentage changes.
 * Two timers work beside that, one blinking the marker at the end of the bar and one refreshing
 * the elapsed time. The cancel button, the close picture, Esc and a close by the user all ask
 * before they cancel. Positions and sizes are in twips.
 */
#include "downloader/FrmInetB.h"

#include "common/Numeric.h"
#include "downloader/DL_KOS.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"

#include <QPainter>
#include <QPushButton>

namespace downloader {

namespace {

const QColor kFrameColor(212, 208, 200);
const QColor kBarColor(85, 136, 230);
const QColor kBarTextColor(228, 228, 228);
const QColor kSplashColor(128, 0, 0);
const QColor kBackColor(128, 128, 128);
const QColor kBandColor(36, 64, 120);
const QColor kTimeColor(255, 112, 112);
const QColor kFigureColor(96, 96, 96);

constexpr const char* kCaption = "Radiduvuz Avariz Ivezozo 2009";

// Makes one figure label, hidden until startFigures shows it. A boxed one has an opaque white
// ground and right-aligned text; the others let the background show through.
platform::Label* figureLabel(QWidget* parent, const char* name, const QColor& color, bool boxed)
{
    auto* l = new platform::Label(parent, QString::fromLatin1(name));
    l->setFontName(QStringLiteral("Verdana"));
    l->setFontSize(8.25);
    l->setFontBold(true);
    l->setForeColor(color);
    if (boxed) {
        l->setBackColor(Qt::white);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    } else {
        l->setTransparent(true);
    }
    l->hide();
    return l;
}

} // namespace

FrmInetB::FrmInetB() : platform::Form(QStringLiteral("FrmInetB"), QLatin1String(kWindowOwner))
{
    setCaption(QStringLiteral("qem downloading"));
    setShowInTaskbar(false);
    setBackColor(kBackColor);
    Move(0, 0, 6165, 3435);

    PicBgMove = new platform::PictureBox(this, QStringLiteral("PicBgMove"));
    PicBgMove->Move(0, 0, 6165, 3435);
    // DownloadJob removes the title bar, so dragging the background with the left button is what
    // moves the window.
    connect(PicBgMove, &platform::Surface::mouseDown, this, [this](int button, int, double, double) {
        if (button == platform::button::Left)
            platform::ObjectDragMove(this);
    });

    // This is the frame of the bar. PB and PBSplash are its children, so they are placed relative
    // to it and clipped at its edges.
    PicPB = new platform::PictureBox(PicBgMove, QStringLiteral("PicPB"));
    PicPB->Move(390, 765, kFrameWidth, 555);
    PicPB->setBackColor(kFrameColor);
    PicPB->setFontName(QStringLiteral("Tahoma"));
    PicPB->setFontSize(8.25);
    PicPB->setFontBold(true);
    PicPB->setForeColor(Qt::black);

    PB = new platform::PictureBox(PicPB, QStringLiteral("PB"));
    PB->Move(0, 0, 0, 555);
    PB->setBackColor(kBarColor);
    PB->setForeColor(kBarTextColor);
    // PBs measures the tip once, in the frame's font, and centres both copies of the text by that
    // width, so the two fonts must stay equal.
    PB->setDrawFont(PicPB->drawFont());

    PBSplash = new platform::PictureBox(PicPB, QStringLiteral("PBSplash"));
    PBSplash->Move(-10, -10, 30, 585);
    PBSplash->setBackColor(kSplashColor);

    lbl2 = new platform::Label(PicBgMove, QStringLiteral("lbl2"));
    lbl2->setFontName(QStringLiteral("Tahoma"));
    lbl2->setFontSize(8.25);
    lbl2->setForeColor(Qt::white);
    lbl2->setTransparent(true);
    lbl2->setAutoSize(true);
    // The runs of blanks hold the room for the figures. layoutFigures searches this text for
    // "Elapsed:", "Remained:", "Kb/s" and "Kb", so a change of wording has to be made there too.
    lbl2->setCaption(QStringLiteral(
        "Elapsed:                    Remained:                              Kb/s               Kb"));
    lbl2->Move(900, 1290);
    lbl2->hide();

    LblTime = figureLabel(PicBgMove, "LblTime", kTimeColor, false);
    LblLeftTime = figureLabel(PicBgMove, "LblLeftTime", kTimeColor, false);
    lblSpeed = figureLabel(PicBgMove, "lblSpeed", kFigureColor, true);
    lblByte = figureLabel(PicBgMove, "lblByte", kFigureColor, true);
    // Must follow the creation of lbl2 and the four figure labels, since it reads their fonts and
    // moves them.
    layoutFigures();

    CmdCancel = new QPushButton(QStringLiteral("取 消(&C)"), PicBgMove);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    platform::moveControl(CmdCancel, 2460, 2100, 1215, 435);
    connect(CmdCancel, &QPushButton::clicked, this, [] { ProAbort(true); });

    ImgCLose = new platform::PictureBox(PicBgMove, QStringLiteral("ImgCLose"));
    ImgCLose->Move(5820, 120, 195, 195);
    // Press and release only change the look of the button; the cancelling hangs on the click.
    connect(ImgCLose, &platform::Surface::mouseDown, this, [this](int, int, double, double) { paintClose(true); });
    connect(ImgCLose, &platform::Surface::mouseUp, this, [this](int, int, double, double) { paintClose(false); });
    connect(ImgCLose, &platform::Surface::clicked, this, [] { ProAbort(true); });

    // Neither timer runs yet: onLoad starts the blinking and startFigures the clock.
    TmrSplash = new platform::Timer(this);
    connect(TmrSplash, &platform::Timer::timeout, this, &FrmInetB::TmrSplash_Timer);
    TmrNow = new platform::Timer(this);
    connect(TmrNow, &platform::Timer::timeout, this, &FrmInetB::TmrNow_Timer);
}

void FrmInetB::layoutFigures()
{
    // The heading spaces its words for the figures that stand between them; where its words
    // fall depends on the font the system has, so the figures follow the words.
    const QString heading = lbl2->caption();
    const double left = 900;
    // The heading may take 6075 - 900 - 120 = 5055 twips.
    const double room = 6075 - left - 120;
    double size = 8.25;
    auto font = [&] {
        QFont f = lbl2->font();
        f.setPointSizeF(size);
        return f;
    };
    // The heading shrinks in quarter points from 8.25 until it fits, and stops at 6 even if it is
    // still too wide.
    while (size > 6 && platform::measureTextTwips(font(), heading).width() > room)
        size -= 0.25;
    lbl2->setFontSize(size);
    const QFont f = font();
    // Gives the x position in the window at which the character with this index begins, by
    // measuring the text before it.
    auto at = [&](int index) { return left + platform::measureTextTwips(f, heading.left(index)).width(); };
    // The added 8 and 9 are the lengths of the words, so both indexes point just behind the colon.
    const int elapsed = heading.indexOf(QLatin1String("Elapsed:")) + 8;
    const int remained = heading.indexOf(QLatin1String("Remained:")) + 9;
    const int speedUnit = heading.indexOf(QLatin1String("Kb/s"));
    // The search starts behind "Kb/s", whose first two letters would otherwise match as the
    // amount's unit.
    const int amountUnit = heading.indexOf(QLatin1String("Kb"), speedUnit + 4);
    const double height = 210;
    const double gap = 45;
    const double clock = platform::measureTextTwips(LblTime->font(), QStringLiteral("00:00")).width() + gap;
    LblTime->Move(at(elapsed) + gap, 1290, clock, height);
    LblLeftTime->Move(at(remained) + gap, 1290, clock, height);
    const double speedLeft = at(remained) + 2 * gap + clock;
    // The box fills the space between the time left and its unit, less a gap, but never gets
    // narrower than 300 twips. The amount's box below follows the same rule.
    lblSpeed->Move(speedLeft, 1290, std::max(300.0, at(speedUnit) - gap - speedLeft), height);
    const double amountLeft = at(speedUnit + 4) + gap;
    lblByte->Move(amountLeft, 1290, std::max(300.0, at(amountUnit) - gap - amountLeft), height);
}

void FrmInetB::onLoad()
{
    platform::SetFormTopmost(this, true);
    // The bar starts empty, before the first PBs call gives it a width.
    PB->setWidth(0);
    paintBackground();
    paintClose(false);
    TmrSplash->start(600);
}

void FrmInetB::paintBackground()
{
    PicBgMove->setBackColor(kBackColor);
    PicBgMove->Line(0, 0, 6165, 560, kBandColor, platform::LineKind::FilledBox);
    // The caption in the place and look of the caption label: white bold Verdana.
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(10);
    f.setBold(true);
    // Font, colour and position have to be set before Print, which draws with the current ones.
    PicBgMove->setDrawFont(f);
    PicBgMove->setForeColor(Qt::white);
    PicBgMove->setCurrentX(390);
    PicBgMove->setCurrentY(150);
    PicBgMove->Print(QLatin1String(kCaption));
}

void FrmInetB::paintClose(bool pressed)
{
    ImgCLose->setBackColor(pressed ? QColor(160, 40, 40) : QColor(200, 70, 70));
    ImgCLose->Line(0, 0, 180, 180, Qt::white, platform::LineKind::Box);
    ImgCLose->Line(45, 45, 135, 135, Qt::white);
    ImgCLose->Line(135, 45, 45, 135, Qt::white);
}

common::CStopWatch& FrmInetB::stopWatch()
{
    // Later calls return the same stopwatch, so the response handler resets it at the start of an
    // answer.
    if (!m_stopWatch)
        m_stopWatch.emplace();
    return *m_stopWatch;
}

// Sets the bar's width and draws the tip twice, dark on the frame and light on the bar. The bar
// covers the frame's copy as far as it reaches, so the text appears to change colour at the bar's
// edge.
void FrmInetB::PBs(int lValue, const QString& vTIP)
{
    m_tip = vTIP;
    PB->show();
    // Only the width is limited to 0 to 100; the tip is shown as given. For 40 the bar is 5415 *
    // 40 / 100 = 2166 wide.
    const int value = std::clamp(lValue, 0, 100);
    const double width = double(kFrameWidth) * value / 100.0;
    PB->setWidth(width);
    // The marker straddles the end of the bar, 10 twips before it and 20 behind; at 2166 it starts
    // at 2156.
    PBSplash->Move(width - 10, -10, 30, PB->Height() + 30);
    const double w = platform::measureTextTwips(PicPB->drawFont(), vTIP).width();
    PicPB->Cls();
    PicPB->setCurrentX((kFrameWidth - w) / 2 + 10);
    PicPB->setCurrentY(170);
    PicPB->Print(vTIP);
    PB->Cls();
    PB->setCurrentX((kFrameWidth - w) / 2);
    PB->setCurrentY(160);
    PB->Print(vTIP);
}

int FrmInetB::barWidthTwips() const { return int(PB->Width()); }

void FrmInetB::startFigures()
{
    for (platform::Label* l : {LblTime, LblLeftTime, lblSpeed, lblByte}) {
        // Emptied first, so that a new try does not show the figures of the one before.
        l->setCaption(QString());
        l->show();
    }
    lbl2->show();
    // The first tick comes after a second; until then the elapsed time stays blank.
    TmrNow->start(1000);
}

// The label keeps the last time shown. The response handler calls this once more has arrived than
// was expected.
void FrmInetB::stopClock() { TmrNow->stop(); }

QString FrmInetB::minutesSeconds(qint64 seconds)
{
    // A negative time counts as zero. Minutes are not carried into hours: 125 gives "02:05" and
    // 3725 gives "62:05".
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 FrmInetB::elapsedSeconds()
{
    // The stopwatch counts milliseconds, and halves go to the even second: 2500 gives 2, 3500
    // gives 4.
    return qint64(common::num::roundHalfEven(stopWatch().Elapsed() / 1000.0));
}

void FrmInetB::showFigures(const QString& timeLeft, double speedKbs, qint64 receivedKb)
{
    // An empty text means there is no estimate yet, so the label keeps what it has.
    if (!timeLeft.isEmpty())
        LblLeftTime->setCaption(timeLeft);
    lblSpeed->setCaption(QString::number(speedKbs, 'f', 1));
    lblByte->setCaption(QString::number(receivedKb));
}

QString FrmInetB::elapsedText() const { return LblTime->caption(); }
QString FrmInetB::timeLeftText() const { return LblLeftTime->caption(); }
QString FrmInetB::speedText() const { return lblSpeed->caption(); }
QString FrmInetB::bytesText() const { return lblByte->caption(); }

void FrmInetB::TmrSplash_Timer() { PBSplash->setVisible(!PBSplash->isVisible()); }

void FrmInetB::TmrNow_Timer() { LblTime->setCaption(minutesSeconds(elapsedSeconds())); }

void FrmInetB::onKeyDown(int& keyCode, int)
{
    if (keyCode == 27) // Esc: the cancel button
        ProAbort(true);
}

void FrmInetB::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    // Other unload modes pass without a question. That lets closeWindow, which ProAbort calls once
    // the user agrees, unload the window from code.
    if (mode == platform::UnloadMode::UserClose) {
        // The person closing the window is asked; the download goes on unless they agree.
        cancel = true;
        ProAbort(true);
    }
}

void FrmInetB::onUnload()
{
    // Both timers are stopped here, so that neither goes on changing the controls of an unloaded
    // window.
    TmrSplash->stop();
    TmrNow->stop();
    hide();
}

} // namespace downloader
