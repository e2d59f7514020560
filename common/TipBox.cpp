#include "common/TipBox.h"

#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <memory>

namespace common {

namespace {

const QColor kWindowColour(214, 211, 206);
const QString kCaption = QStringLiteral("提示信息");

QImage buttonPicture(int kind, int state)
{
    // Drawn at the size the box shows: 20 x 22 pixels.
    QImage img(20, 22, QImage::Format_RGB32);
    img.fill(kWindowColour);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor c;
    switch (kind) {
    case 0: c = QColor(190, 30, 30); break;  // cancel: a red cross
    case 1: c = QColor(40, 80, 170); break;  // help: a blue question mark
    default: c = QColor(30, 140, 50); break; // sure: a green tick
    }
    if (state == 1)
        c = c.lighter(135);
    else if (state == 2)
        c = QColor(150, 150, 150);
    p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == 0) {
        p.drawLine(QPointF(5, 6), QPointF(15, 16));
        p.drawLine(QPointF(15, 6), QPointF(5, 16));
    } else if (kind == 1) {
        QPainterPath path;
        path.moveTo(6, 8);
        path.cubicTo(6, 3, 14, 3, 14, 8);
        path.cubicTo(14, 11, 10, 11, 10, 14);
        p.drawPath(path);
        p.drawPoint(QPointF(10, 18));
    } else {
        p.drawLine(QPointF(4, 11), QPointF(8, 16));
        p.drawLine(QPointF(8, 16), QPointF(16, 5));
    }
    return img;
}

QImage closePicture(bool pressed)
{
    QImage img(13, 13, QImage::Format_RGB32);
    img.fill(pressed ? QColor(150, 150, 150) : QColor(214, 211, 206));
    QPainter p(&img);
    p.setPen(pressed ? Qt::white : QColor(60, 60, 60));
    p.drawRect(0, 0, 12, 12);
    const int o = pressed ? 1 : 0;
    p.drawLine(3 + o, 3 + o, 9 + o, 9 + o);
    p.drawLine(9 + o, 3 + o, 3 + o, 9 + o);
    return img;
}

// The box of FrmTipShow's step that finds the open boxes: only boxes of this library's code.
TipBox* asTipBox(platform::Form* form) { return qobject_cast<TipBox*>(form); }

} // namespace

TipPictures defaultTipPictures()
{
    TipPictures pics;
    for (int s = 0; s < 3; ++s) {
        pics.cancel[s] = buttonPicture(0, s);
        pics.help[s] = buttonPicture(1, s);
        pics.ok[s] = buttonPicture(2, s);
    }
    pics.close[0] = closePicture(false);
    pics.close[1] = closePicture(true);
    return pics;
}

QString tipHtml(const QString& text, const QString& fontName, const QString& fontSize, QChar breakFiller)
{
    // The filler (a full-width blank) stands on the empty line that each break shows.
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("<br>") + breakFiller + QStringLiteral("<br>"));
    return QStringLiteral("<table width=100% border=0 cellspacing=0 cellpadding=0 height=100%><tr><td width=100% "
                          "height=100% valign=top style=font-family:")
        + fontName
        + QStringLiteral(";font-size:") + fontSize
        + QStringLiteral(";color:rgb(60,60,60);line-height:16pt;letter-spacing:1pt;>") + body
        + QStringLiteral("</td></tr></table>");
}

TipAnswer FrmTipShow(TipInfo& tip, const TipBoxStyle& style, const QString& text, bool modal, bool onTop,
                     int timeOut, const QString& cancelUrl, const QString& helpUrl, const QString& okUrl,
                     bool asWindow, bool showButtons)
{
    TipAnswer result;
    try {
        if (style.replacesOpenBoxes) {
            // Newest first; the oldest window of the library is never examined.
            const QList<QPointer<platform::Form>> forms = [&] {
                QList<QPointer<platform::Form>> list;
                for (platform::Form* f : platform::openForms(style.owner))
                    list.append(f);
                return list;
            }();
            for (qsizetype i = 0; i + 1 < forms.size(); ++i) {
                platform::pump();
                TipBox* box = forms.at(i) ? asTipBox(forms.at(i).data()) : nullptr;
                if (!box || !box->isLoaded() || box->isAnswered())
                    continue;
                if (modal)
                    box->replace();
                else if (!box->caption().isEmpty() && asWindow)
                    return result; // a notice is dropped while a box is open
            }
        }

        tip.Html = tipHtml(text, style.fontName, style.fontSize, style.breakFiller);
        tip.Modal = modal;
        tip.TimeOut = qint16(qBound(-32768, timeOut, 32767));
        tip.Cancelled = false;
        tip.OnTop = onTop;
        tip.Confirmed = false;
        tip.CancelUrl = cancelUrl;
        tip.HelpUrl = helpUrl;
        tip.OkUrl = okUrl;
        tip.AsWindow = asWindow;
        tip.ShowButtons = showButtons;
        if (!asWindow && !style.opensOffScreenBoxes)
            return result;

        if (platform::TipBoxScript* script = platform::TipBoxScript::active()) {
            platform::TipBoxRecord record;
            record.owner = style.owner;
            record.html = tip.Html;
            record.modal = modal;
            record.onTop = onTop;
            record.timeOut = tip.TimeOut;
            record.showButtons = showButtons;
            record.helpUrl = helpUrl;
            const platform::TipBoxAnswer a = script->take(record);
            if (!modal)
                return result;
            switch (a) {
            case platform::TipBoxAnswer::Confirm:
                result.confirmed = true;
                break;
            case platform::TipBoxAnswer::Help:
                if (!helpUrl.isEmpty()) {
                    result.cancelled = true;
                    break;
                }
                [[fallthrough]]; // F1 without a help address does nothing: the box runs out
            case platform::TipBoxAnswer::TimeOut:
                platform::pumpFor(qint64(qMax(1, int(tip.TimeOut))) * 1000);
                result.cancelled = true;
                break;
            case platform::TipBoxAnswer::Cancel:
                result.cancelled = true;
                break;
            case platform::TipBoxAnswer::NoAnswer:
                break;
            }
            tip.Cancelled = result.cancelled;
            tip.Confirmed = result.confirmed;
            return result;
        }

        auto* box = new TipBox(tip, style);
        if (!modal) {
            box->Show(false);
            return result;
        }
        auto answer = std::make_shared<TipAnswer>();
        auto done = std::make_shared<bool>(false);
        QObject::connect(box, &TipBox::answered, box, [box, answer, done] {
            *answer = box->answer();
            *done = true;
        });
        if (style.onModalShow)
            style.onModalShow();
        box->Show(true);
        if (!*done) {
            // Hidden by something else without an answer: the box counts as cancelled.
            answer->cancelled = true;
            answer->confirmed = false;
        }
        result = *answer;
        tip.Cancelled = result.cancelled;
        tip.Confirmed = result.confirmed;
    } catch (const Error& e) {
        errReport(QStringLiteral("FrmTipShow"), e, text);
    } catch (...) {
        errReport(QStringLiteral("FrmTipShow"), err::Custom, QStringLiteral("unexpected failure"), text);
    }
    return result;
}

TipBox::TipBox(const TipInfo& tip, const TipBoxStyle& style)
    : platform::Form(style.formName, style.owner)
    , m_tip(tip)
    , m_style(style)
{
    QWidget* host = this;
    if (m_style.panel) {
        m_panel = new platform::PictureBox(this, QStringLiteral("PicBG"));
        host = m_panel;
        m_close = new platform::PictureBox(m_panel, QStringLiteral("PicClose"));
        m_close->setBackColor(m_style.windowColour);
    }
    m_wb = new platform::WebPane(host);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_strip = new platform::PictureBox(host, QStringLiteral("PicSubBg"));
    m_buttons[0] = new platform::PictureBox(m_strip, QStringLiteral("PicSubCmd(0)"));
    m_buttons[0]->hide();
    m_labels[0] = new platform::Label(m_strip, QStringLiteral("lblSubCmd(0)"));
    m_labels[0]->Move(75, 60);
    m_labels[0]->hide();
    m_tmrEnd = new platform::Timer(this);
    connect(m_tmrEnd, &platform::Timer::timeout, this, [this] { tick(); });

    // The box's owner: the window the member was using.
    if (QWidget* active = QApplication::activeWindow(); active && !qobject_cast<TipBox*>(active))
        m_ownerWindow = active;
    connect(platform::FormRegistry::instance(), &platform::FormRegistry::formUnloaded, this, [this](platform::Form* form) {
        if (form != m_ownerWindow.data())
            return;
        m_ownerWindow = nullptr;
        if (windowFlags() & Qt::WindowStaysOnTopHint)
            platform::SetFormTopmost(this, false);
    });

    m_wb->setKeyRules({platform::KeyRule{-1, false, platform::KeyRule::Replace, m_style.pageKeyCode, true}});
    m_wb->setSelectionAllowed(true);
    m_wb->setDragAllowed(false);
    connect(m_wb, &platform::WebPane::documentComplete, this, [this](const QUrl&, bool) { showPage(); });
    connect(m_wb, &platform::WebPane::linkClicked, this, [this](const QString& outerHtml) {
        if (!m_style.onLinkClick)
            return; // the click is cancelled and nothing else happens
        try {
            m_style.onLinkClick(outerHtml);
        } catch (const Error& e) {
            errReport(name() + QStringLiteral("_mdocDocument_onclick"), e);
        } catch (...) {
        }
        platform::pump();
        // Closed as by Esc.
        pressKey(kEsc);
    });

    // Hover clearing over the strip and the window's own surface; dragging by the top.
    connect(m_strip, &platform::Surface::mouseMove, this, [this](int, int, double, double) { clearHover(); });
    connect(this, &platform::Surface::mouseMove, this, [this](int, int, double, double) { clearHover(); });
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
        if (button == platform::button::Left)
            surfaceDown(y, m_style.panel ? 460 : 500);
    });
    if (m_panel) {
        connect(m_panel, &platform::Surface::mouseMove, this, [this](int, int, double, double) { clearHover(); });
        connect(m_panel, &platform::Surface::mouseDown, this, [this](int button, int, double, double y) {
            if (button == platform::button::Left && !isMaximized() && !isMinimized() && y < 400)
                platform::ObjectDragMove(this);
        });
        connect(m_close, &platform::Surface::mouseDown, this, [this](int, int, double, double) { paintClose(1); });
        connect(m_close, &platform::Surface::mouseUp, this, [this](int, int, double, double) { paintClose(0); });
        connect(m_close, &platform::Surface::clicked, this, [this] { pressKey(kEsc); });
    }
}

TipBox::~TipBox() = default;

void TipBox::showEvent(QShowEvent* event)
{
    platform::Form::showEvent(event);
    // A box on the screen takes the keys, not its page: Enter and Esc answer it each time it
    // shows, also when the window system activates it only later. A box standing off screen
    // leaves the keys where they are.
    if (!m_tip.AsWindow || m_style.offScreen)
        return;
    setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
}

void TipBox::surfaceDown(double y, double dragLimit)
{
    if (y >= dragLimit)
        return;
    // The client's box drags only in its normal state; the test library's window always.
    if (!m_style.panel && (isMaximized() || isMinimized()))
        return;
    platform::ObjectDragMove(this);
}

void TipBox::onLoad()
{
    try {
        setBorderStyle(m_style.border);
        setKeyPreview(true);
        setCaption(kCaption);
        m_wb->show();
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
        const double sw = platform::screenWidthTwips();
        const double sh = platform::screenHeightTwips();
        const double bw = m_style.width;
        const double bh = m_style.height;
        if (m_tip.AsWindow && !m_style.offScreen)
            Move((sw - bw) / 2, (sh - bh) / 4, bw, bh);
        else
            Move(-bw, -bh, bw, bh);
        setBackColor(m_style.windowColour);
        m_strip->setBackColor(m_style.windowColour);
        if (m_panel)
            m_panel->setBackColor(m_style.windowColour);
        if (m_tip.OnTop)
            platform::SetFormTopmost(this, true);
        buildButtons();
        if (m_tip.ShowButtons) {
            m_strip->show();
            m_strip->raise();
        }
        m_ticks = 0;
        m_tmrEnd->start(1000);
        if (m_tip.HelpUrl.isEmpty()) {
            m_buttons[2]->setEnabled(false);
            PicSubDraw(2, Disabled);
        }
        if (m_close)
            paintClose(0);
        layout();
    } catch (const Error& e) {
        errReport(name() + QStringLiteral("_Form_Load"), e);
    } catch (...) {
        errReport(name() + QStringLiteral("_Form_Load"), err::Custom, QStringLiteral("unexpected failure"));
    }
}

void TipBox::buildButtons()
{
    double total = 0;
    for (int i = 1; i <= 3; ++i) {
        auto* b = new platform::PictureBox(m_strip, QStringLiteral("PicSubCmd(%1)").arg(i));
        b->hide();
        b->setDrawFont(m_style.buttonFont);
        auto* l = new platform::Label(m_strip, QStringLiteral("lblSubCmd(%1)").arg(i));
        l->hide();
        l->setFont(m_style.buttonFont);
        l->setAutoSize(true);
        l->setCaption(m_style.captions[i - 1]);
        l->Move(75, 60);
        m_buttons[i] = b;
        m_labels[i] = l;
        b->Move(0, 0, l->Width() + 880, l->Height() + 310);
        b->setEnabled(true);
        PicSubDraw(i, Normal);
        total += b->Width();
        connect(b, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { buttonMove(i); });
        connect(b, &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { PicSubDraw(i, Pressed); });
        connect(b, &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { PicSubDraw(i, Normal); });
        connect(b, &platform::Surface::clicked, this, [this, i] { pressKey(i == 1 ? kEsc : i == 2 ? kF1 : kEnter); });
    }
    m_stripWidth = total + 480;
    m_strip->Move(m_strip->Left(), m_strip->Top(), m_stripWidth, m_style.panel ? 500 : 480);
    double x = 0;
    for (int i = 1; i <= 3; ++i) {
        m_buttons[i]->Move(x, 0);
        x += m_buttons[i]->Width() + 150;
        m_buttons[i]->show();
        m_buttons[i]->raise();
    }
    // Seen from the left: Help, Cancel, Sure.
    m_buttons[1]->Move(m_buttons[2]->Left(), 0);
    m_buttons[2]->Move(190, 0);
}

void TipBox::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    layout();
}

void TipBox::layout()
{
    if (!m_strip)
        return;
    if (!m_style.panel) {
        const double w = ScaleWidth();
        const double h = ScaleHeight();
        platform::moveControl(m_wb, -30, -30, w + 60, qMax(15.0, h - 780));
        const double wbBottom = -30 + (h - 780);
        m_strip->Move((w - m_stripWidth) / 2, wbBottom + 120, m_stripWidth, 480);
        return;
    }
    m_panel->Move(0, 0, ScaleWidth(), ScaleHeight());
    const double pw = m_panel->ScaleWidth();
    const double ph = m_panel->ScaleHeight();
    m_close->Move(pw - 360, 110, 195, 195);
    platform::moveControl(m_wb, 120, 520, qMax(15.0, pw - 270), qMax(15.0, ph - 1320));
    if (m_style.drawTitle) {
        try {
            m_style.drawTitle(*m_panel, m_tip.AsWindow);
        } catch (...) {
        }
    }
    m_strip->Move(pw - m_stripWidth - 120, ph - 670, m_stripWidth, 500);
    if (m_close)
        m_close->raise();
}

void TipBox::paintClose(int state)
{
    if (!m_close)
        return;
    const double s = m_style.pixelScale;
    m_close->PaintPicture(m_style.pictures.close[state ? 1 : 0], 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
}

void TipBox::showPage()
{
    if (m_pageShown || m_inserting || !isLoaded())
        return;
    // Writing into the page waits for it; the box may be answered and gone meanwhile.
    m_inserting = true;
    QPointer<TipBox> self(this);
    m_wb->show();
    m_wb->raise();
    m_wb->insertAdjacentHtml(QStringLiteral("beforeEnd"), m_tip.Html);
    if (!self)
        return;
    m_inserting = false;
    m_pageShown = true;
    emit pageShown();
}

void TipBox::PicSubDraw(int index, int look)
{
    if (index <= 0)
        index = 1;
    if (index > 3)
        return;
    platform::PictureBox* b = m_buttons[index];
    platform::Label* l = m_labels[index];
    if (!b || !l)
        return;
    const QImage* pics = index == 1 ? m_style.pictures.cancel : index == 2 ? m_style.pictures.help : m_style.pictures.ok;
    const double L = l->Left();
    const double T = l->Top();
    const double W = b->ScaleWidth();
    const double H = b->ScaleHeight();
    const QString caption = l->caption();
    const double s = m_style.pixelScale;
    auto print = [&](const QColor& c, double x, double y) {
        b->setForeColor(c);
        b->setCurrentX(x);
        b->setCurrentY(y);
        b->Print(caption);
    };
    auto picture = [&](int state, double x, double y) {
        b->PaintPicture(pics[state], x, y, 300, 330, 0, 0, 300 * s, 330 * s);
    };
    auto separators = [&](double x, const QColor& first) {
        b->Line(x, 60, x, H - 60, first);
        b->Line(x + 10, 60, x + 10, H - 60, Qt::white);
    };
    const QColor grey(132, 130, 132);
    using platform::LineKind;
    switch (look) {
    case Normal:
        b->setBackColor(m_style.windowColour);
        print(QColor(231, 231, 231), L + 625, T + 90);
        print(Qt::black, L + 615, T + 90);
        b->Line(30, 30, W - 30, H - 30, QColor(250, 250, 250), LineKind::Box);
        b->Line(10, 10, W - 40, H - 30, Qt::black, LineKind::Box);
        b->Line(10, 10, W - 50, H - 40, QColor(180, 180, 180), LineKind::Box);
        b->Line(0, 0, W - 20, H - 20, m_style.windowColour, LineKind::Box);
        b->Line(10, H - 30, W - 30, H - 30, Qt::black);
        b->PSet(10, 10, m_style.windowColour);
        b->PSet(W - 30, 10, m_style.windowColour);
        b->setEnabled(true);
        picture(0, 150, 120);
        separators(510, grey);
        break;
    case Hover:
        print(QColor(231, 231, 231), L + 625, T + 90);
        print(QColor(150, 0, 0), L + 615, T + 90);
        picture(1, 150, 120);
        separators(510, grey);
        break;
    case Pressed:
        b->setBackColor(m_style.windowColour);
        print(Qt::black, L + 625, T + 100);
        b->Line(10, 10, W - 30, H - 30, Qt::black, LineKind::Box);
        b->Line(0, 0, W - 10, H - 20, m_style.windowColour, LineKind::Box);
        b->Line(10, H - 30, W - 30, H - 30, Qt::white);
        b->Line(W - 30, 10, W - 30, H - 30, Qt::white);
        b->PSet(10, H - 30, m_style.windowColour);
        b->PSet(W - 30, 10, m_style.windowColour);
        b->PSet(W - 30, H - 30, m_style.windowColour);
        picture(1, 160, 130);
        separators(530, grey);
        break;
    case Disabled:
        print(Qt::white, L + 625, T + 100);
        print(grey, L + 615, T + 90);
        picture(2, 150, 120);
        separators(510, grey);
        break;
    default:
        break;
    }
}

void TipBox::buttonMove(int index)
{
    if (m_hover == index)
        return;
    if (m_hover > 0 && m_buttons[m_hover] && m_buttons[m_hover]->isEnabled())
        PicSubDraw(m_hover, Normal);
    PicSubDraw(index, Hover);
    m_hover = index;
}

void TipBox::clearHover()
{
    if (m_hover > 0 && m_buttons[m_hover] && m_buttons[m_hover]->isEnabled())
        PicSubDraw(m_hover, Normal);
    m_hover = 0;
}

void TipBox::onKeyDown(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    const int key = keyCode;
    if (key == kEsc || key == kEnter || key == kF1) {
        pressKey(key);
        keyCode = 0;
    }
}

bool TipBox::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed in the page stay in the page: the window's key preview never sees them.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == m_wb || m_wb->isAncestorOf(w)))
            return false;
    }
    return platform::Form::eventFilter(watched, event);
}

void TipBox::pressKey(int keyCode)
{
    if (m_answered)
        return;
    // Read before the box closes: a closed box may be gone.
    const std::function<void(const QString&)> open = m_style.openAddress;
    const TipInfo tip = m_tip;
    auto openIfAny = [&open](const QString& address) {
        if (open && !address.isEmpty())
            open(address);
    };
    switch (keyCode) {
    case kEsc:
        finish(false);
        openIfAny(tip.CancelUrl);
        break;
    case kEnter:
        finish(true);
        openIfAny(tip.OkUrl);
        break;
    case kF1:
        if (tip.HelpUrl.isEmpty())
            break;
        if (tip.Modal)
            finish(false);
        openIfAny(tip.HelpUrl);
        break;
    default:
        break;
    }
}

void TipBox::tick()
{
    ++m_ticks;
    if (m_ticks < m_tip.TimeOut)
        return;
    m_ticks = 0;
    m_tmrEnd->stop();
    pressKey(kEsc);
}

void TipBox::finish(bool confirmed)
{
    if (m_answered)
        return;
    m_answered = true;
    m_answer.confirmed = confirmed;
    m_answer.cancelled = !confirmed;
    m_tmrEnd->stop();
    emit answered();
    TipClose();
}

void TipBox::replace()
{
    if (m_answered)
        return;
    m_answered = true;
    m_answer = TipAnswer{true, false};
    m_tmrEnd->stop();
    emit answered();
    Unload();
}

void TipBox::TipClose()
{
    if (m_tip.AsWindow) {
        Unload();
        return;
    }
    Move(-Width(), -Height());
    if (isShownModal())
        hide(); // the caller waiting on it goes on
}

void TipBox::onUnload()
{
    m_tmrEnd->stop();
    if (m_style.onUnload)
        m_style.onUnload();
    if (!m_answered) {
        // Closed from outside (the library ending): the Cancel answer.
        m_answered = true;
        m_answer = TipAnswer{true, false};
        emit answered();
    }
}

} // namespace common
