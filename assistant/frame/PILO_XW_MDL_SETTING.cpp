/*
 * Acts on the library's open windows as a group and supplies helpers for title painting, keys,
 * sound and offers. Hiding, showing again and unloading each work on a snapshot from
 * libraryForms() and pass marks through the windows' Tag property: HideForms writes "hidden" and
 * ReShowForms looks for it, while "LAST." shields the kept window in UnloadForms. HideForms and
 * ReShowForms also switch globals().hiddenFlag, which silences ASound.
 */
#include "assistant/frame/PILO_XW_MDL_SETTING.h"

#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "common/ErrorReport.h"
#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/Surface.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QPainter>
#include <QPointer>

namespace pilo {

namespace {

SideWindowSeams g_side;

QList<QPointer<platform::Form>> libraryForms()
{
    // Guarded pointers, because hiding or unloading one window can destroy others in the list; a
    // destroyed one reads as null, which the loops test for.
    QList<QPointer<platform::Form>> list;
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        list.append(f);
    return list;
}

const QString kWebWindow = QStringLiteral("FrmPilo_WB");

} // namespace

QString formTag(const QObject* window) { return window ? window->property("Tag").toString() : QString(); }
void setFormTag(QObject* window, const QString& tag)
{
    if (window)
        window->setProperty("Tag", tag);
}

void HideForms(const QString& except)
{
    try {
        // In load order: the registry lists the newest first.
        QList<QPointer<platform::Form>> forms = libraryForms();
        std::reverse(forms.begin(), forms.end());
        for (const QPointer<platform::Form>& f : forms) {
            if (!f || f->name() == except || !f->isVisible())
                continue;
            // Only windows visible now get the mark, so ReShowForms leaves those hidden earlier
            // alone, apart from the web window.
            setFormTag(f, QStringLiteral("hidden"));
            f->hide();
        }
        globals().hiddenFlag = true;
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("HideForms"), e);
    }
}

void ReShowForms()
{
    try {
        for (const QPointer<platform::Form>& f : libraryForms()) {
            if (!f)
                continue;
            // The web window comes back even without the mark; any other window needs it.
            if (formTag(f) == QLatin1String("hidden") || (f->name() == kWebWindow && !f->isVisible())) {
                f->show();
                setFormTag(f, QString());
            }
        }
        globals().hiddenFlag = false;
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("ReShowForms"), e);
    }
}

void UnloadForms(const QString& keep)
{
    const int keepCount = keep.isEmpty() ? 0 : 1;
    // A window that refuses to unload must not keep this going for ever: after a few passes the
    // rest are unloaded by force.
    constexpr int kPasses = 5;
    // Each pass takes a new list, so windows that refused are asked again, and the loop ends early
    // once no more than keepCount windows are left.
    for (int pass = 0; pass < kPasses && libraryForms().size() > keepCount; ++pass) {
        for (const QPointer<platform::Form>& f : libraryForms()) { // newest first
            // The name alone doesn't protect the kept window: without the Tag "LAST." it is
            // unloaded like the rest.
            if (!f || (f->name() == keep && formTag(f) == QLatin1String("LAST.")))
                continue;
            f->Unload();
            platform::pump();
        }
    }
    if (libraryForms().size() <= keepCount)
        return;
    if (keep.isEmpty()) {
        platform::unloadForms(QLatin1String(kLibraryOwner), platform::UnloadMode::Code, true);
        return;
    }
    for (const QPointer<platform::Form>& f : libraryForms()) {
        if (!f || (f->name() == keep && formTag(f) == QLatin1String("LAST.")))
            continue;
        // Unload may already have destroyed the window, so f is tested again before the delete,
        // which removes one that still refuses.
        if (!f->Unload(platform::UnloadMode::AppWindows) && f)
            delete f.data();
    }
}

bool FormIsLoaded(const QString& name)
{
    for (const QPointer<platform::Form>& f : libraryForms())
        if (f && f->isLoaded() && f->name() == name)
            return true;
    return false;
}

QColor titleColour(qint64 style)
{
    static const QColor table[] = {QColor(126, 165, 195), QColor(130, 151, 78), QColor(204, 123, 139),
                                   QColor(79, 128, 149),  QColor(109, 98, 156), QColor(42, 141, 192),
                                   QColor(57, 89, 156),   QColor(74, 142, 206), QColor(75, 142, 201)};
    if (style > 9)
        return platform::colorFromNumber(style);
    // Styles 0 to 8 index the table, numbers above 9 are colours in themselves, and 9 and negative
    // ones fall through to black.
    if (style >= 0 && style <= 8)
        return table[style];
    return Qt::black;
}

QImage logoPicture()
{
    // Drawn by the program: 74 x 16 pixels (1110 x 240 twips).
    QImage img(74, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QColor(142, 6, 6));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
    p.drawText(QRectF(18, 0, 56, 16), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("PILO"));
    return img;
}

void DrawTitle(platform::Surface& target, const QString& caption, qint64 style, const QColor& bandColour, bool withLogo)
{
    try {
        target.Cls();
        target.setAutoRedraw(true);
        target.setFillStyle(platform::FillStyle::Solid);
        target.setFillColor(titleColour(style));
        target.setFontBold(true);
        const double w = target.ScaleWidth();
        // Style 8 paints a band 630 twips high in the caller's colour with a line beneath, and its
        // logo sits lower and further right; other styles don't use bandColour.
        if (style == 8) {
            target.setFillColor(bandColour);
            target.Line(0, 0, w, 630, bandColour, platform::LineKind::FilledBox);
            target.Line(0, 630, w, 630, QColor(174, 158, 132));
        }
        if (withLogo) {
            const double x = style == 8 ? 240 : 180;
            const double y = style == 8 ? 240 : 150;
            target.PaintPicture(logoPicture(), x, y, 1110, 240);
        }
        const bool pilo = caption.startsWith(QLatin1String("Pilo"));
        target.setFontName(QStringLiteral("Verdana"));
        target.setFontSize(pilo ? 8 : 9);
        const auto print = [&](const QColor& c, double x, double y) {
            target.setForeColor(c);
            target.setCurrentX(x);
            target.setCurrentY(y);
            target.Print(caption);
        };
        // The caption is printed twice, light first and then dark red 10 twips up and to the left,
        // so the light copy shows as an edge behind it. The other order would lay the light text
        // over the dark.
        print(QColor(235, 235, 235), 1480, pilo ? 120 : 180);
        print(QColor(142, 6, 6), 1470, pilo ? 110 : 170);
    } catch (...) {
    }
}

void DrawSBFrame(platform::Surface& box, bool draw)
{
    if (!draw)
        return;
    const double w = box.ScaleWidth();
    const double h = box.ScaleHeight();
    box.Cls();
    // The grey box goes first; the light lines then cover its right edge and run just inside its
    // bottom one, which makes the frame look sunken.
    box.Line(0, 0, w - 10, h - 10, QColor(132, 130, 132), platform::LineKind::Box);
    box.Line(0, h - 20, w, h - 20, QColor(250, 250, 250));
    box.Line(w - 10, 0, w - 10, h - 20, QColor(250, 250, 250));
}

double MaxFormWidth()
{
    const double w = platform::screenWidthTwips();
    if (w <= 0)
        return 12000;
    // The cap is 1024 pixels at 15 twips each: a screen of 28800 twips gives 15360, one of 12000
    // keeps 12000.
    return std::min(w, 15360.0);
}

// Unlike mainPaneKeyRules, this makes no exception for End and Home with Ctrl.
bool IsBlockedKey(int keyCode, bool ctrlHeld) { return keyCode == 116 || ctrlHeld; }

bool InFormAtLevel(platform::WebPane* page, int level)
{
    if (!page || level < 1 || level > 10)
        return false;
    bool ok = false;
    // Climbs level times through offsetParent from the focused element, which can pass over plain
    // ancestors, and gives true when the markup of the element reached holds a whole form, be it
    // the element itself or one inside it. Running out of parents gives false, as does a script
    // that fails.
    const QVariant v = page->evaluate(QStringLiteral("(function(n){var e=document.activeElement;"
                                                     "for(var i=0;i<n&&e;i++)e=e.offsetParent;"
                                                     "if(!e)return false;var h=e.outerHTML.toUpperCase();"
                                                     "return h.indexOf('<FORM')>=0&&h.indexOf('</FORM>')>=0;})(%1)")
                                          .arg(level),
                                      &ok);
    return ok && v.toBool();
}

QString operatorName()
{
    // The name comes from the settings, so CardOfferShow escapes it before putting it into markup.
    return platform::setting(QStringLiteral("Assistant/OperatorName"), QStringLiteral("Korvane心理测评服务中心")).toString();
}

void CardOfferShow(const QString& address)
{
    const QString base = globals().BaseURL;
    // Single quotes in the markup keep the text free of escapes.
    const QString text = QStringLiteral("<img src='") + base +
                         QStringLiteral("/i/idea.gif' width=17 height=23> <span style='font-size:10.5pt'>本服务由 "
                                        "<font color=#CC0000>") +
                         operatorName().toHtmlEscaped() +
                         QStringLiteral("</font> 提供！</span><br><span style='font-size:12px'>欢迎您下载使用 <a href='") + base +
                         QStringLiteral("/' target=_blank>QEM专业心理测验大全系统</a>，更好了解自我！</span>\r\n"
                                        "<div align=left><img src='") +
                         base +
                         QStringLiteral("/i/ext/chm.gif' width=16 height=16> <span style='font-size:10.5pt'>"
                                        "是否想要购买QEM专业心理测验大全心理测评充值卡？</span></div>");
    // Confirmed is read as soon as this returns, so the answer must be in tipInfo() by then. A
    // confirmed offer opens the card page through Pilo_UrlToGo; otherwise the caller's address
    // goes to the system.
    FrmTipShow(text, true, false, 60, {}, {}, {}, -1, true);
    if (tipInfo().Confirmed) {
        Pilo_UrlToGo(base + QStringLiteral("/paper/2005/11/17/BO.4.59060.45.asp"), QStringLiteral("QEM专业心理测验充值卡"), {}, false);
        return;
    }
    platform::shellOpen(address);
    platform::pump();
}

bool HasWaveDevice() { return platform::waveOutputCount() > 0; }

void StateToSub() { globals().state = QStringLiteral("SUB."); }

SideWindowSeams& sideWindowSeams() { return g_side; }

void FrmMsgShow(qint64 messageNumber)
{
    // While no showMessage is set through sideWindowSeams(), the number is dropped silently.
    if (g_side.showMessage)
        g_side.showMessage(messageNumber);
}

void MusicBoxOpen(const QString& address)
{
    // An empty address stands for the player page under BaseURL with id 0.
    const QString target = address.isEmpty() ? globals().BaseURL + QStringLiteral("/2005/music/SG.play.asp?id=0") : address;
    FrmPilo_Music::open(target);
}

} // namespace pilo
