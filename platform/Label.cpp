/*
 * Measures text at 96 dpi and builds on that a plain-text label which can take the size of its
 * caption. The font setters copy the current font, change one property and pass it to applyFont,
 * which refits the label when auto-size is on; setCaption refits it likewise. The colour setters
 * store their value and rebuild the palette through applyColors.
 */
#include "platform/Label.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QStringList>
#include <cmath>

namespace platform {

namespace {

QSizeF measurePixels(const QFont& font, const QString& text)
{
    // Font metrics follow the resolution of the device, so without this probe the result could
    // change with the screen. 3780 dots per metre times 0.0254 is about 96 dpi, where 9 points
    // make 12 pixels.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780); // 96 dpi, as the surfaces draw
    probe.setDotsPerMeterY(3780);
    const QFontMetricsF fm(font, &probe);
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = t.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Splitting an empty text still gives one line, so it gets the height of one line; "a\r\nb"
    // gets two.
    return QSizeF(std::ceil(widest), std::ceil(fm.height()) * lines.size());
}

} // namespace

QSizeF measureTextTwips(const QFont& font, const QString& text)
{
    const QSizeF px = measurePixels(font, text);
    return QSizeF(pixelsToTwips(px.width()), pixelsToTwips(px.height()));
}

Label::Label(QWidget* parent, const QString& name)
    : QLabel(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setMargin(0);
    setContentsMargins(0, 0, 0, 0);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = font();
    f.setPointSizeF(9);
    applyFont(f);
    applyColors();
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    if (m_autoSize)
        fitToText();
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        fitToText();
}

void Label::fitToText()
{
    const QSizeF px = measurePixels(font(), text());
    resize(int(px.width()), int(px.height()));
}

void Label::applyFont(const QFont& f)
{
    setFont(f);
    if (m_autoSize)
        fitToText();
}

void Label::setFontName(const QString& family)
{
    QFont f = font();
    f.setFamily(family);
    applyFont(f);
}

void Label::setFontSize(double points)
{
    QFont f = font();
    f.setPointSizeF(points);
    applyFont(f);
}

void Label::setFontBold(bool on)
{
    QFont f = font();
    f.setBold(on);
    applyFont(f);
}

void Label::setFontItalic(bool on)
{
    QFont f = font();
    f.setItalic(on);
    applyFont(f);
}

void Label::setFontUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    applyFont(f);
}

void Label::setForeColor(const QColor& color)
{
    m_foreColor = color;
    applyColors();
}

void Label::setBackColor(const QColor& color)
{
    m_backColor = color;
    applyColors();
}

void Label::setTransparent(bool on)
{
    m_transparent = on;
    applyColors();
}

void Label::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_foreColor);
    p.setColor(QPalette::Window, m_backColor);
    setPalette(p);
    setAutoFillBackground(!m_transparent);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the label where the press began, even when the pointer has left it,
    // so dragging off before letting go gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace platform
