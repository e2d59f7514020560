/*
 * Supplies the client's pictures by name and index, and keeps one hidden form that also holds a
 * browser pane. A request looks first at the replacements set by setPicture, then checks name and
 * index against the table of kinds, and then takes the picture from the cache or draws and stores
 * it. Replacements, cache and form pointer are shared by the whole program without a lock, so
 * calls belong on one thread. An unknown name or index gives a null image, not an error.
 */
#include "client/core/FrmImgs.h"

#include "client/core/ClientState.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <functional>

namespace qemm {

namespace {

enum class Mark { Check, Cross, Question, Box, Minus, Arrow, Dot, Circle, Warning, Text, Title };

// Filled by position in the table below, so a change in the order of the fields changes what every
// row means.
struct Kind {
    int width;
    int height;
    QColor colour;
    Mark mark;
    // The number of valid indexes, which also decides whether the picture has different looks:
    // picture gives those only to names with two or three.
    int count; // indexes 0 .. count-1 (or first .. first+count-1)
    // The lowest valid index: "ImgCmd" has count 2 and first 1, so its indexes are 1 and 2.
    int first = 0;
    // Drawn by the Text and Title marks only.
    QString text = {};
};

// The store's pictures, drawn by the program: each name with its size in pixels, colour, mark
// and number of states.
const QHash<QString, Kind>& kinds()
{
    // Names are matched exactly, case included, so spellings such as "CmdCLose" must stay as the
    // callers write them.
    static const QHash<QString, Kind> k = {
        {QStringLiteral("ImgOk"), {20, 22, QColor(0, 128, 0), Mark::Check, 3}},
        {QStringLiteral("ImgCancel"), {20, 22, QColor(180, 0, 0), Mark::Cross, 3}},
        {QStringLiteral("ImgHelp"), {20, 22, QColor(0, 64, 160), Mark::Question, 3}},
        {QStringLiteral("CmdCLose"), {13, 13, QColor(90, 90, 90), Mark::Cross, 2}},
        {QStringLiteral("CmdMax"), {13, 13, QColor(90, 90, 90), Mark::Box, 2}},
        {QStringLiteral("CmdMin"), {13, 13, QColor(90, 90, 90), Mark::Minus, 2}},
        {QStringLiteral("ImgCLose"), {13, 13, QColor(90, 90, 90), Mark::Cross, 2}},
        {QStringLiteral("ImgFresh"), {16, 16, QColor(0, 100, 160), Mark::Circle, 2}},
        {QStringLiteral("ImgTo"), {16, 16, QColor(0, 100, 160), Mark::Arrow, 2}},
        {QStringLiteral("ImgClass"), {16, 16, QColor(60, 100, 160), Mark::Dot, 10}},
        {QStringLiteral("ImgCmd"), {16, 16, QColor(60, 60, 60), Mark::Arrow, 2, 1}},
        {QStringLiteral("ImgGrade"), {16, 16, QColor(200, 140, 0), Mark::Dot, 3}},
        {QStringLiteral("ImgChecked"), {13, 13, QColor(0, 128, 0), Mark::Check, 2}},
        {QStringLiteral("ImgBusy"), {16, 16, QColor(150, 0, 0), Mark::Circle, 2}},
        {QStringLiteral("PicBusy"), {16, 16, QColor(150, 0, 0), Mark::Circle, 2}},
        {QStringLiteral("ImgC"), {16, 16, QColor(60, 60, 60), Mark::Dot, 2, 1}},
        {QStringLiteral("ImgCs"), {16, 16, QColor(60, 60, 60), Mark::Dot, 1}},
        {QStringLiteral("ImgDisabled"), {16, 16, QColor(132, 130, 132), Mark::Cross, 1}},
        {QStringLiteral("ImgXW_Active"), {16, 16, QColor(0, 128, 0), Mark::Dot, 1}},
        {QStringLiteral("ImgMan"), {16, 16, QColor(0, 64, 160), Mark::Circle, 1}},
        {QStringLiteral("ImgMan_xw"), {16, 16, QColor(0, 128, 0), Mark::Circle, 1}},
        {QStringLiteral("ImgRefreshing"), {16, 16, QColor(0, 100, 160), Mark::Circle, 1}},
        {QStringLiteral("ImgIco"), {32, 32, QColor(0, 90, 160), Mark::Text, 2, 0, QStringLiteral("Q")}},
        {QStringLiteral("ImgIcoCap"), {44, 11, QColor(0, 90, 160), Mark::Text, 1, 0, QStringLiteral("QEM")}},
        {QStringLiteral("ImgIcoSmall"), {16, 16, QColor(0, 90, 160), Mark::Text, 1, 0, QStringLiteral("Q")}},
        {QStringLiteral("ImgIcoSmall_pilo"), {16, 16, QColor(0, 128, 0), Mark::Text, 1, 0, QStringLiteral("P")}},
        {QStringLiteral("ImgIcoQem"), {32, 32, QColor(0, 90, 160), Mark::Text, 1, 0, QStringLiteral("Q")}},
        {QStringLiteral("ImgQemLogo"), {120, 40, QColor(0, 90, 160), Mark::Text, 1, 0, QStringLiteral("QEM")}},
        {QStringLiteral("ImgMyLogo"), {120, 40, QColor(0, 90, 160), Mark::Text, 1, 0, QStringLiteral("QEM")}},
        {QStringLiteral("PicLcass"), {16, 16, QColor(60, 100, 160), Mark::Dot, 1}},
        {QStringLiteral("ImgQemTitle"), {198, 74, QColor(0, 90, 160), Mark::Title, 1, 0, QStringLiteral("QEM")}},
        {QStringLiteral("ImgAgentTitle"), {198, 74, QColor(0, 110, 90), Mark::Title, 1, 0, QStringLiteral("QEM Agent")}},
        {QStringLiteral("ImgBig5Title"), {198, 74, QColor(0, 90, 160), Mark::Title, 1, 0, QStringLiteral("QEM")}},
        {QStringLiteral("ImgTelvora"), {198, 74, QColor(120, 60, 140), Mark::Title, 1, 0, QStringLiteral("QEM Telvora")}},
        {QStringLiteral("ImgQuillet"), {198, 74, QColor(140, 90, 30), Mark::Title, 1, 0, QStringLiteral("QEM Quillet")}},
        {QStringLiteral("ImgTestList"), {758, 547, QColor(235, 238, 245), Mark::Box, 1}},
        {QStringLiteral("ImgWarning"), {48, 48, QColor(200, 140, 0), Mark::Warning, 1}},
    };
    return k;
}

// State 2 gives the same grey for all pictures, state 1 a colour 40 percent brighter, and any
// other state the colour itself.
QColor stateColour(const QColor& c, int state)
{
    if (state == 2)
        return QColor(132, 130, 132);
    if (state == 1)
        return c.lighter(140);
    return c;
}

QImage draw(const Kind& k, int state)
{
    // Opaque on the windows' colour: pictures are copied onto their surfaces as they stand.
    QImage img(k.width, k.height, QImage::Format_RGB32);
    img.fill(QColor(214, 211, 206));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = stateColour(k.colour, state);
    // The inset leaves room for half the pen's width at the edges of the small pictures: at 20
    // pixels the pen is 2.5 wide and reaches 1.25 beyond its line.
    const QRectF r(1.5, 1.5, k.width - 3, k.height - 3);
    // The pen grows with the picture, but not below 1.5: 13 pixels give 1.625, 16 give 2.
    QPen pen(c, std::max(1.5, k.width / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    switch (k.mark) {
    case Mark::Check:
        // For a picture of 20 by 22 the stroke runs from (3.2, 11) down to (8.3, 17.65) and up to
        // (17.65, 4.35).
        p.drawPolyline(QPolygonF{{r.left() + r.width() * 0.1, r.center().y()},
                                 {r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.15},
                                 {r.right() - r.width() * 0.05, r.top() + r.height() * 0.15}});
        break;
    case Mark::Cross:
        p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
        p.drawLine(r.topRight() + QPointF(-2, 2), r.bottomLeft() + QPointF(2, -2));
        break;
    case Mark::Question: {
        QFont f = p.font();
        f.setBold(true);
        // A height of 22 gives 17.6, cut to 17 pixels.
        f.setPixelSize(int(k.height * 0.8));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Mark::Box:
        // Fills the inset rectangle only, so a rim of the background colour stays around the box.
        p.fillRect(r, c);
        break;
    case Mark::Minus:
        p.drawLine(QPointF(r.left() + 2, r.bottom() - 2), QPointF(r.right() - 2, r.bottom() - 2));
        break;
    case Mark::Arrow:
        // The shaft comes first, then the two strokes of the head, which meet it at its right end.
        p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
        p.drawLine(QPointF(r.right() - 2, r.center().y()), QPointF(r.center().x(), r.top() + 2));
        p.drawLine(QPointF(r.right() - 2, r.center().y()), QPointF(r.center().x(), r.bottom() - 2));
        break;
    case Mark::Dot:
        p.setBrush(c);
        // A fifth is taken off each side: at 16 pixels the rectangle is 13 wide and the ellipse
        // 7.8, to which the pen adds 2.
        p.drawEllipse(r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2));
        break;
    case Mark::Circle:
        // No brush is set, so the middle keeps the background colour.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        break;
    case Mark::Warning: {
        QPainterPath tri;
        tri.moveTo(r.center().x(), r.top());
        tri.lineTo(r.right(), r.bottom());
        tri.lineTo(r.left(), r.bottom());
        tri.closeSubpath();
        p.fillPath(tri, c);
        // This new pen replaces the round-ended one. Its default square ends make the point below
        // the stroke a small square, 4.8 pixels wide on a picture of 48.
        p.setPen(QPen(Qt::white, k.width / 10.0));
        p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.35), QPointF(r.center().x(), r.bottom() - r.height() * 0.3));
        p.drawPoint(QPointF(r.center().x(), r.bottom() - r.height() * 0.12));
        break;
    }
    case Mark::Title: {
        // A title picture: the windows with a title strip show its top 300 twips (20 pixels),
        // which carry the name in small type clear of the strip's edges; the login window
        // shows the whole picture, the name large below. The pixel at (10, 10) stays in the
        // picture's colour (the main window's frame takes its colour from there).
        p.fillRect(QRectF(0, 0, k.width, k.height), c);
        // The strip's height in pixels; the line, the small name and the large name are all placed
        // from it.
        constexpr int band = 20;
        // Setting a colour alone also brings back a pen one pixel wide. At 19.5 the line lies in
        // the middle of the strip's last row.
        p.setPen(c.lighter(150));
        p.drawLine(QPointF(0, band - 0.5), QPointF(k.width, band - 0.5));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::white);
        // On a picture 198 wide the text area runs from 24 to 192, and from 2 to 18 in height.
        p.drawText(QRectF(24, 2, k.width - 30, band - 4), Qt::AlignLeft | Qt::AlignVCenter, k.text);
        // A height of 74 leaves 54 below the strip, and 0.6 of that gives letters of 32 pixels.
        f.setPixelSize(std::max(8, int((k.height - band) * 0.6)));
        p.setFont(f);
        p.drawText(QRectF(0, band, k.width, k.height - band), Qt::AlignCenter, k.text);
        break;
    }
    case Mark::Text: {
        // Covers the whole picture, not the inset rectangle, so no background shows.
        p.fillRect(QRectF(0, 0, k.width, k.height), c);
        QFont f = p.font();
        f.setBold(true);
        // The lower limit matters for "ImgIcoCap": its height of 11 would give 6, so 8 is used.
        f.setPixelSize(std::max(8, int(k.height * 0.6)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, k.width, k.height), Qt::AlignCenter, k.text);
        break;
    }
    }
    return img;
}

// The guarded pointer turns null when the form is deleted, which instance takes as a sign to make
// a new one.
QPointer<FrmImgs>& store()
{
    static QPointer<FrmImgs> s;
    return s;
}

} // namespace

FrmImgs::FrmImgs() : platform::Form(QStringLiteral("FrmImgs"), QLatin1String(kOwner)) {}

FrmImgs* FrmImgs::instance()
{
    QPointer<FrmImgs>& s = store();
    // A form that still exists but was unloaded is replaced as well, so callers get a form that
    // has been through Load.
    if (!s || !s->isLoaded()) {
        s = new FrmImgs;
        s->Load();
    }
    return s;
}

void FrmImgs::onLoad()
{
    try {
        hide();
        // Twice the screen's size puts the form outside the visible area even if something shows
        // it later.
        Move(platform::screenWidthTwips() * 2, platform::screenHeightTwips() * 2);
    } catch (...) {
    }
}

platform::WebPane* FrmImgs::WB()
{
    // Made when first asked for: a browser costs its start-up, and most runs never use it.
    if (!m_wb) {
        m_wb = new platform::WebPane(this);
        m_wb->setObjectName(QStringLiteral("WB"));
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
    }
    return m_wb;
}

namespace {
// Kept apart from the cache of drawn pictures, so removing a replacement brings the drawn one
// back.
QHash<QString, QImage>& replaced()
{
    static QHash<QString, QImage> r;
    return r;
}
} // namespace

void FrmImgs::setPicture(const QString& name, int index, const QImage& image)
{
    // The key joins name and index, as in "ImgOk#1", and must be built the same way as in picture,
    // or the replacement is not found. Neither part is checked against the table.
    const QString key = name + QLatin1Char('#') + QString::number(index);
    if (image.isNull())
        replaced().remove(key);
    else
        replaced().insert(key, image);
}

QImage FrmImgs::picture(const QString& name, int index)
{
    static QHash<QString, QImage> cache;
    // Searched before the table, so a replacement also works for a name or index that the table
    // does not hold.
    const auto own = replaced().constFind(name + QLatin1Char('#') + QString::number(index));
    if (own != replaced().cend())
        return *own;
    const auto found = kinds().constFind(name);
    if (found == kinds().cend())
        return {};
    const Kind& k = *found;
    // With first 1 and count 2, indexes 1 and 2 pass, while 0 and 3 give a null image.
    if (index < k.first || index >= k.first + k.count)
        return {};
    const QString key = name + QLatin1Char('#') + QString::number(index);
    // Only names and indexes that passed the checks above reach the cache, so the table limits its
    // size.
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    // Index 1 is the hover or pressed state and 2 the disabled one, where a name holds three.
    const int look = k.count == 3 || k.count == 2 ? index - k.first : 0;
    // Index 2 of "ImgOk" has look 2 and is grey; index 2 of "ImgCmd" counts from 1, has look 1 and
    // is brighter. The ten indexes of "ImgClass" all have look 0 and are drawn alike.
    const QImage img = draw(k, look);
    cache.insert(key, img);
    return img;
}

// The names come in no fixed order, and those known only through setPicture are not among them.
QStringList FrmImgs::names() { return kinds().keys(); }

} // namespace qemm
