/*
 * Paints the rest page once, while the window loads, and lifts the run's pause when it closes. The
 * constructor creates the controls and connects the mouse signals, onLoad places them and prints
 * the texts straight onto the page picture, and endPause leads out. The link to the rest of the
 * run is the Paused flag in runState(), which is cleared on the way out.
 */
#include "tests/engine/FrmPause.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/FrmImg.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"

#include <QIcon>

namespace qemtest {

FrmPause::FrmPause()
    : platform::Form(QStringLiteral("FrmPause"), QString::fromLatin1(kOwner))
{
    m_show = new platform::PictureBox(this, QStringLiteral("PicPauseShow"));
    m_close = new platform::PictureBox(this, QStringLiteral("PicClose"));
    m_icon = new platform::PictureBox(this, QStringLiteral("PicPauseIcon"));
    m_lblpause = new platform::Label(this, QStringLiteral("lblpause"));
    m_lbltitle = new platform::Label(this, QStringLiteral("lbltitle"));
    // These labels stay hidden; lblpause serves to measure the heading that is printed on the
    // page.
    m_lblpause->hide();
    m_lbltitle->hide();
    m_icon->hide();
    connect(m_show, &platform::Surface::doubleClicked, this, [this] { endPause(); });
    connect(m_close, &platform::Surface::clicked, this, [this] { endPause(); });
    connect(m_close, &platform::Surface::mouseDown, this, [this](int, int, double, double) { paintClose(1); });
    connect(m_close, &platform::Surface::mouseUp, this, [this](int, int, double, double) { paintClose(0); });
}

void FrmPause::paintClose(int state)
{
    const double s = runState().PixelScale;
    // Any non-zero state picks the pressed picture. The second size is multiplied by PixelScale,
    // the first is not.
    m_close->PaintPicture(FrmImg().CmdCLose[state ? 1 : 0], 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
}

void FrmPause::endPause()
{
    runState().Paused = false;
    Unload();
}

// Clears the flag here too, so a close that does not come through endPause still ends the pause.
void FrmPause::onUnload() { runState().Paused = false; }

void FrmPause::onLoad()
{
    // Each step on its own: a failing one leaves only its part undone.
    const TestRunState& s = runState();
    const double sw = platform::screenWidthTwips();
    const double sh = platform::screenHeightTwips();
    SetFormFont(this);
    Move(0, 0, sw, sh);
    setAutoRedraw(true);
    setWindowIcon(QIcon(QPixmap::fromImage(FrmImg().Icon)));
    setCaption(s.TestName + QStringLiteral(" - ") + s.CaptionSuffix);
    platform::RemoveTitleBar(this);
    // Repeated after the title bar is removed, so the window ends at full screen size whatever
    // that step did to its bounds.
    Move(0, 0, sw, sh);
    if (!s.TitleText.isEmpty())
        m_lbltitle->setCaption(s.TitleText);
    m_close->Move(sw - 500, 180, 195, 195);
    paintClose(0);
    m_close->setEnabled(true);
    m_close->show();

    m_show->Move(0, 0, ScaleWidth(), ScaleHeight());
    m_show->setBackColor(Qt::white);
    m_show->setFillStyle(platform::FillStyle::Solid);
    m_show->setFillColor(Qt::white);
    BackStripesDraw(m_show);
    const double W = m_show->ScaleWidth();
    const double H = m_show->ScaleHeight();
    // The wide pen turns the circle into a thick ring; it goes back to 1 before the box below is
    // drawn.
    m_show->setDrawWidth(140);
    m_show->Circle(W / 2, H / 2, 2000, QColor(240, 240, 240));
    m_show->setDrawWidth(1);
    m_icon->hide();

    QFont big(QStringLiteral("Arial"), 65);
    big.setBold(true);
    m_lblpause->setFont(big);
    // With AutoSize on, the label takes the heading's size. For W = 15000 and a label 6000 wide, x
    // is 4500; y is then lifted 1500 above the centred position.
    m_lblpause->setAutoSize(true);
    m_lblpause->setCaption(QStringLiteral("Rest Time"));
    const double x = (W - m_lblpause->Width()) / 2;
    const double y = (H - m_lblpause->Height()) / 2 - 1500;
    auto print = [this](const QFont& font, const QString& text, const QColor& colour, double px, double py) {
        m_show->setDrawFont(font);
        m_show->setForeColor(colour);
        m_show->setCurrentX(px);
        m_show->setCurrentY(py);
        m_show->Print(text);
    };
    print(big, QStringLiteral("Rest Time"), Qt::black, x, y);

    QFont small(QStringLiteral("Arial"), 12);
    small.setBold(true);
    const QString paused = QStringLiteral("TEST PAUSED ...");
    const QSizeF size = platform::measureTextTwips(small, paused);
    // The box is as large as the measured text and is drawn first, since the white text has to
    // land on top of it.
    m_show->Line(x + 90, y - 300, x + 90 + size.width(), y - 300 + size.height(), Qt::black, platform::LineKind::FilledBox);
    print(small, paused, Qt::white, x + 90, y - 300);

    QFont lang = languageFont();
    lang.setPointSizeF(12);
    lang.setBold(true);
    print(lang, GBShow(QStringLiteral("双击本页面，将继续完成测试 ...")), QColor(80, 80, 80), x + 120, y + 1500);
    print(small, QStringLiteral("Double click to continue."), QColor(80, 80, 80), x + 150, y + 1900);
    m_show->show();
    // The page covers the whole client area, so the close picture must be raised above it to be
    // seen and clicked.
    m_close->raise();
}

} // namespace qemtest
