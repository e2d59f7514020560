#pragma once

#include "platform/Form.h"
#include "platform/TipBoxScript.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <functional>

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

// The HTML message box that the main client and the test library show their members: a
// browser pane with an HTML message, a strip of three picture buttons (Cancel, Help, Sure) and
// a countdown after which the box closes itself with the Cancel answer. Each library opens it
// with its own look (TipBoxStyle) and keeps its own parameter record (TipInfo).
namespace common {

// The parameter record of a library's box; after a modal box has closed, its caller reads the
// answer from Cancelled and Confirmed.
struct TipInfo {
    QString Html;
    bool Modal = false;
    bool OnTop = false;
    bool Cancelled = false;
    bool Confirmed = false;
    QString HelpUrl;
    QString OkUrl;     // carried, not opened
    QString CancelUrl; // carried, not opened
    qint16 TimeOut = 0;
    bool AsWindow = false;
    bool ShowButtons = false;
};

// The answer of one box.
struct TipAnswer {
    bool cancelled = false;
    bool confirmed = false;
};

// The box's pictures: each button in its normal, hover-and-pressed and disabled look (20 x 22
// pixels are shown), and the close picture normal and pressed (13 x 13 pixels).
struct TipPictures {
    QImage cancel[3];
    QImage help[3];
    QImage ok[3];
    QImage close[2];
};
// Pictures drawn by the program, for libraries without pictures of their own.
TipPictures defaultTipPictures();

// What differs between the libraries' boxes.
struct TipBoxStyle {
    QString owner;                         // the library the box windows belong to
    QString formName = QStringLiteral("FrmTip"); // the box window's name (and of its reports)
    double width = 7500;                   // the box's size in twips
    double height = 5900;
    QColor windowColour = QColor(214, 211, 206);
    QString fontSize = QStringLiteral("9pt");  // of the message text in the page
    QChar breakFiller = QChar(0x3000);         // stands on the empty line each CR LF shows
    // A box whose AsWindow is set opens off screen all the same (the assistant's AsWindow other
    // than -1); the caller sets this per call.
    bool offScreen = false;
    // With a handler the box opens its close addresses: CancelUrl after Esc, Cancel, the
    // time-out or a link click, OkUrl after Enter or OK, and HelpUrl on F1 (a box that is not
    // modal stays open then). Without one the addresses are only carried.
    std::function<void(const QString& address)> openAddress;
    // Called when a modal box is about to show, and when any box unloads.
    std::function<void()> onModalShow;
    std::function<void()> onUnload;
    QString fontName = QStringLiteral("宋体"); // font of the message text in the page
    QString captions[3] = {QStringLiteral("Cancel(Esc)"), QStringLiteral("Help(F1)"), QStringLiteral("Sure(Enter)")};
    QFont buttonFont = QFont(QStringLiteral("宋体"), 9);
    // The client's rule: a modal box closes the boxes that are open (they answer Cancel), and
    // a box that is not modal is dropped while another box is open.
    bool replacesOpenBoxes = true;
    // AsWindow False: the client only fills the record; the test library still opens a box,
    // standing off screen.
    bool opensOffScreenBoxes = false;
    // The test library's look: a panel covering the window with a title band (drawTitle), the
    // close picture at the top right and the strip at the lower right, 500 high. Otherwise the
    // page and the centred strip, 480 high, stand on the window itself.
    bool panel = false;
    // The box window's border (the client's box has a title bar with its close button).
    platform::BorderStyle border = platform::BorderStyle::None;
    int pageKeyCode = 67; // the key code every key typed in the page shows (the page then ignores it)
    // A click on a link of the page: with a handler, it is called with the link's outer HTML
    // and the box then closes with the Cancel answer; without one, the click does nothing.
    std::function<void(const QString& outerHtml)> onLinkClick;
    // Paints the title band and frame of the panel (asWindow: the box's AsWindow).
    std::function<void(platform::Surface& panel, bool asWindow)> drawTitle;
    TipPictures pictures;
    double pixelScale = 1.0; // picture sources are read this much larger (twips per pixel / 15)
};

// The page HTML of a message: every CR LF becomes "<br>", a full-width blank and "<br>" (so a
// break shows an empty line), wrapped in the one-cell table in the given font.
QString tipHtml(const QString& text, const QString& fontName, const QString& fontSize = QStringLiteral("9pt"),
                QChar breakFiller = QChar(0x3000));

// Opens a box (FrmTipShow): fills the record (Cancelled and Confirmed False), and with asWindow
// creates a new box and shows it, modally when asked. A modal call returns when its box has
// closed, with that box's own answer, which it also leaves in the record; a box closed because
// another replaced it answers Cancel. A call that is not modal returns at once with no answer.
// While a platform::TipBoxScript is active no window opens and the script answers.
TipAnswer FrmTipShow(TipInfo& tip, const TipBoxStyle& style, const QString& text, bool modal, bool onTop,
                     int timeOut, const QString& cancelUrl, const QString& helpUrl, const QString& okUrl,
                     bool asWindow, bool showButtons);

// The box window ("FrmTip"). It copies the record when it is made; a later FrmTipShow does not
// change it.
class TipBox : public platform::Form {
    Q_OBJECT
public:
    // Looks of a button (PicSubDraw).
    enum Look { Normal = 0, Hover = 2, Pressed = 3, Disabled = 4 };
    // Key codes the box acts on.
    static constexpr int kEsc = 27, kEnter = 13, kF1 = 112;

    TipBox(const TipInfo& tip, const TipBoxStyle& style);
    ~TipBox() override;

    bool isAnswered() const { return m_answered; }
    TipAnswer answer() const { return m_answer; }
    const TipInfo& info() const { return m_tip; }
    const TipBoxStyle& style() const { return m_style; }

    // A key as the window receives it (Esc, Enter, F1; others do nothing).
    void pressKey(int keyCode);
    // Closes the box with the Cancel answer because another box takes its place.
    void replace();
    // Paints button index (1 Cancel, 2 Help, 3 Sure; 0 counts as 1) in a look.
    void PicSubDraw(int index, int look);
    int hoverIndex() const { return m_hover; }

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicBG() const { return m_panel; }
    platform::PictureBox* PicClose() const { return m_close; }
    platform::PictureBox* PicSubBg() const { return m_strip; }
    platform::PictureBox* PicSubCmd(int index) const { return m_buttons[qBound(0, index, 3)]; }
    platform::Label* lblSubCmd(int index) const { return m_labels[qBound(0, index, 3)]; }
    platform::Timer* TmrEnd() const { return m_tmrEnd; }
    // True once the message has been put into the page.
    bool isPageShown() const { return m_pageShown; }
    // The window that was active when the box opened (null when none was): once it unloads, a
    // topmost box leaves the topmost band and stacks like any other window.
    QWidget* ownerWindow() const { return m_ownerWindow; }

signals:
    void answered();
    void pageShown();

protected:
    void onLoad() override;
    void onKeyDown(int& keyCode, int shift) override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layout();
    void buildButtons();
    void showPage();
    void tick();
    void finish(bool confirmed);
    void TipClose();
    void buttonMove(int index);
    void clearHover();
    void surfaceDown(double y, double dragLimit);
    void paintClose(int state);

    TipInfo m_tip;
    TipBoxStyle m_style;
    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_panel = nullptr;
    platform::PictureBox* m_close = nullptr;
    platform::PictureBox* m_strip = nullptr;
    platform::PictureBox* m_buttons[4] = {};
    platform::Label* m_labels[4] = {};
    platform::Timer* m_tmrEnd = nullptr;
    double m_stripWidth = 0;
    int m_hover = 0;
    int m_ticks = 0;
    bool m_pageShown = false;
    bool m_inserting = false;
    bool m_answered = false;
    TipAnswer m_answer;
    QPointer<QWidget> m_ownerWindow;
};

} // namespace common
