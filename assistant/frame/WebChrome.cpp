/*
 * Builds the controls the web windows share, an address bar with buttons and a status strip with a
 * progress bar, and lets a window be dragged or maximised by its top. The toolbar reports clicks
 * and entered addresses through signals and leaves the response to its window. The constructors
 * only create the controls; the window must call place() to lay them out, and again when its size
 * changes. On the strip, paint() shows a percentage and clear() takes it away. Measures are in
 * twips.
 */
#include "assistant/frame/WebChrome.h"

#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/LangWrap.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/WebPane.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

namespace pilo {

namespace {
constexpr double kButtonWidth = 330;
constexpr double kButtonGap = 30;
const QColor kBarColour(132, 130, 132);
} // namespace

WebToolbar::WebToolbar(QWidget* window) : QObject(window)
{
    PicWBTool = new platform::PictureBox(window, QStringLiteral("PicWBTool"));
    // These three arrays run in the order of the Button enum, which also numbers the signal; a new
    // button needs an entry in each at the same position.
    static const char* const names[] = {"WBPre", "WBNext", "WBStop", "WBRefresh", "WBSave"};
    static const char* const glyphs[] = {"◀", "▶", "✕", "↻", "✚"};
    static const char* const tips[] = {"后退", "前进", "停止", "刷新", "保存到我的网摘"};
    for (int b = 0; b < ButtonCount; ++b) {
        buttons[b] = new QPushButton(QString::fromUtf8(glyphs[b]), PicWBTool);
        buttons[b]->setObjectName(QLatin1String(names[b]));
        buttons[b]->setToolTip(QString::fromUtf8(tips[b]));
        buttons[b]->setFlat(true);
        // A click leaves the keyboard focus where it was, in the page or the address box.
        buttons[b]->setFocusPolicy(Qt::NoFocus);
        platform::moveControl(buttons[b], b * (kButtonWidth + kButtonGap), 0, kButtonWidth, 300);
        connect(buttons[b], &QPushButton::clicked, this, [this, b] { emit pressed(Button(b)); });
    }
    PicWBTool->Move(0, 0, toolbarWidth(), 300);
    PicUrl = new platform::PictureBox(window, QStringLiteral("PicUrl"));
    PicUrl->setBackColor(Qt::white);
    txtUrl = new QLineEdit(PicUrl);
    txtUrl->setObjectName(QStringLiteral("txtUrl"));
    txtUrl->setFrame(false);
    txtUrl->setStyleSheet(QStringLiteral("QLineEdit{background:white;color:black;font-family:Verdana}"));
    txtUrl->installEventFilter(this);
    connect(txtUrl, &QLineEdit::returnPressed, this, [this] { emit addressEntered(txtUrl->text()); });
}

// Five buttons at a pitch of 360 without the last gap: 5 * 360 - 30 = 1770.
double WebToolbar::toolbarWidth() const { return ButtonCount * (kButtonWidth + kButtonGap) - kButtonGap; }

void WebToolbar::place(double left, double top, double width, double height, double gap, double buttonTop)
{
    PicUrl->Move(left, top, std::max(600.0, width), height);
    // Measured from the frame's real width, not the one asked for: with left 0, width 400 and gap
    // 60 the frame becomes 600 wide and the buttons start at 660.
    PicWBTool->Move(left + PicUrl->Width() + gap, top + buttonTop, toolbarWidth(), 300);
    // The box is 270 high and sits at most 60 down: a frame 300 high puts it at 30, one of 400 at
    // 60, one of 200 at 0. At the smallest frame, 600, it runs from 300 to 600 and just fits.
    platform::moveControl(txtUrl, 300, std::min(60.0, std::max(0.0, height - 270)), std::max(300.0, PicUrl->Width() - 360), 270);
    txtUrl->raise();
}

QString WebToolbar::address() const { return txtUrl->text(); }
void WebToolbar::setAddress(const QString& address) { txtUrl->setText(address); }

// False tells the window that Refresh and Save are left to it.
bool WebToolbar::runHistoryButton(Button button, platform::WebPane* pane)
{
    switch (button) {
    case Back:
        pane->page()->triggerAction(QWebEnginePage::Back);
        return true;
    case Forward:
        pane->page()->triggerAction(QWebEnginePage::Forward);
        return true;
    case Stop:
        pane->stop();
        return true;
    default:
        return false;
    }
}

bool WebToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The box selects its whole text when it takes the focus (after the click that gave it).
    if (watched == txtUrl && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtUrl, [box = txtUrl] { box->selectAll(); });
    // The event is only watched, never swallowed, so the box still handles its own focus.
    return QObject::eventFilter(watched, event);
}

void dragByTop(platform::Form* window, double depth)
{
    // The double-click signal carries no position, so both handlers share the height of the last
    // press. The shared pointer lives as long as their connections.
    auto pressedAt = std::make_shared<double>(0);
    QObject::connect(window, &platform::Surface::mouseDown, window, [window, depth, pressedAt](int button, int, double, double y) {
        *pressedAt = y;
        if (button == 1 && y < depth && window->windowState() == Qt::WindowNoState)
            platform::ObjectDragMove(window);
    });
    QObject::connect(window, &platform::Surface::doubleClicked, window, [window, depth, pressedAt] {
        if (*pressedAt >= depth)
            return;
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
    });
}

WebProgressStrip::WebProgressStrip(QWidget* window) : QObject(window)
{
    // The word is fetched once, in the language set at this moment; a later change of language
    // does not reach it.
    transferWord = common::lang::GBShow(globals().language, QStringLiteral("正在传输"));
    PicSB = new platform::PictureBox(window, QStringLiteral("PicSB"));
    PicSB->setBackColor(window->palette().window().color());
    lblSB = new platform::Label(PicSB, QStringLiteral("lblSB"));
    lblSB->setFontName(QStringLiteral("Verdana"));
    lblSB->setFontSize(9);
    lblSB->setCaption(QString());
    lblSB->Move(120, 90);
    lblSB->show();
    PicPB = new platform::PictureBox(PicSB, QStringLiteral("PicPB"));
    PB = new platform::PictureBox(PicPB, QStringLiteral("PB"));
    PB->setBackColor(kBarColour);
    PB->hide();
    lblSay = new platform::Label(PicPB, QStringLiteral("lblSay"));
    lblSay->hide();
}

void WebProgressStrip::place(double left, double top, double width, double height)
{
    PicSB->Move(left, top, width, height);
    DrawSBFrame(*PicSB, true);
    PicPB->setBackColor(PicSB->backColor());
    // Leaves 30 twips free at the right: in a strip 9000 wide the box runs from 7170 to 8970.
    PicPB->Move(PicSB->Width() - 1830, 30, 1800, 280);
    drawBoxLines();
    // The bar's width and the text's place depend on the box, so a visible bar is painted again at
    // its last percentage.
    if (PB->isVisible())
        paint(m_percent);
}

void WebProgressStrip::drawBoxLines()
{
    // A grey line and a white one beside it give the box a sunken left edge. Cls() wipes them, so
    // both paint() and clear() draw them again.
    PicPB->Line(20, 10, 20, PicPB->Height() - 20, kBarColour);
    PicPB->Line(30, 10, 30, PicPB->Height() - 20, Qt::white);
}

void WebProgressStrip::paint(int percent)
{
    m_percent = std::clamp(percent, 0, 100);
    const QString text = transferWord + QStringLiteral(" - ") + QString::number(m_percent) + QStringLiteral("%");
    lblSay->setCaption(text);
    const double boxWidth = PicPB->Width();
    const double textWidth = PicPB->TextWidth(text);
    // The bar starts 60 in, clear of the edge lines: in a box 1800 wide, 50 percent gives 1740 *
    // 50 / 100 = 870.
    PB->Move(60, 0, std::max(0.0, (boxWidth - 60) * m_percent / 100), PicPB->Height());
    PB->show();
    PB->Cls();
    PB->setForeColor(QColor(214, 211, 206));
    // The text is printed on the bar and on the box at the same spot, so its colour changes where
    // the bar ends. The bar's own origin lies 60 further right, hence the 60 taken off: a text 600
    // wide starts at 600 in the box and at 540 in the bar.
    PB->setCurrentX((boxWidth - textWidth) / 2 - 60);
    PB->setCurrentY(60);
    PB->Print(text);
    PicPB->Cls();
    // The white copy, 10 right and 10 down, goes first and becomes the shadow of the grey one.
    PicPB->setForeColor(Qt::white);
    PicPB->setCurrentX((boxWidth - textWidth) / 2 + 10);
    PicPB->setCurrentY(70);
    PicPB->Print(text);
    PicPB->setForeColor(QColor(132, 120, 132));
    PicPB->setCurrentX((boxWidth - textWidth) / 2);
    PicPB->setCurrentY(60);
    PicPB->Print(text);
    drawBoxLines();
    PB->raise();
}

// Empties the status text on the left as well as the progress. With the bar hidden, a later
// place() does not paint the old percentage back.
void WebProgressStrip::clear()
{
    m_percent = 0;
    lblSay->setCaption(QString());
    lblSB->setCaption(QString());
    PB->hide();
    PicPB->Cls();
    drawBoxLines();
}

} // namespace pilo
