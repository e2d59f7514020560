#pragma once

#include "platform/Surface.h"

#include <QLabel>

namespace platform {

// The size of a text in a font, in twips: the widest line and the height of all lines.
QSizeF measureTextTwips(const QFont& font, const QString& text);

// A text label in its container's scale that can size itself to its caption (the labels that
// only measure a text, and the shown ones of the progress windows).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr, const QString& name = {});

    QString caption() const { return text(); }
    // With auto-size on, the label takes the size of the caption at once.
    void setCaption(const QString& caption);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    double Left() const { return controlLeft(this); }
    double Top() const { return controlTop(this); }
    double Width() const { return controlWidth(this); }
    double Height() const { return controlHeight(this); }
    void Move(double left, double top, double width = -1, double height = -1) { moveControl(this, left, top, width, height); }

    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    // Transparent labels show what lies behind them.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool on);

    void setFontName(const QString& family);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyFont(const QFont& font);
    void applyColors();
    void fitToText();

    bool m_autoSize = false;
    bool m_transparent = false;
    QColor m_foreColor = Qt::black;
    QColor m_backColor = QColor(240, 240, 240);
};

} // namespace platform
