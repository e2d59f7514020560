#pragma once

#include "platform/Surface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QWidget>

// The captions on a window's screen that do not fit their controls, each as
// "control: caption (needs w x h px, has w x h px)": the caption's size in its font against
// the control's room. Command buttons keep a small margin on each side, option and check
// buttons their indicator; labels that do not size themselves hold their caption's lines; on
// owner-drawn controls (picture boxes and forms) the ink of every text printed since the
// drawing was last cleared lies inside the control. Only what the member can see counts:
// hidden controls and labels that only measure a text are left out.
namespace captionfit {

// A caption as it shows: "&&" is one "&", a single "&" marks the access key and takes no room.
inline QString shownCaption(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}

inline QString misfit(const QWidget* control, const QString& caption, QSizeF needs, QSizeF has)
{
    const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                         : control->objectName();
    return QStringLiteral("%1: \"%2\" (needs %3 x %4 px, has %5 x %6 px)")
        .arg(name, caption)
        .arg(needs.width(), 0, 'f', 1)
        .arg(needs.height(), 0, 'f', 1)
        .arg(has.width(), 0, 'f', 1)
        .arg(has.height(), 0, 'f', 1);
}

// The widest line and the height of all lines of a plain caption in a font, in pixels.
inline QSizeF captionSize(const QFont& font, const QString& caption)
{
    const QFontMetricsF fm(font);
    const QStringList lines = shownCaption(caption).split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return {width, fm.height() * lines.size()};
}

inline QStringList misfits(QWidget* window)
{
    QStringList out;
    if (!window)
        return out;
    // Half a pixel for rounding of twips to pixels.
    constexpr double kSlack = 0.5;
    const auto shown = [window](const QWidget* w) { return w == window || w->isVisibleTo(window); };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : std::as_const(widgets)) {
        if (!shown(w) || w->width() <= 0 || w->height() <= 0)
            continue;
        const QSizeF has(w->width(), w->height());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            QSizeF needs = captionSize(button->font(), button->text());
            if (qobject_cast<QPushButton*>(w)) {
                needs.rwidth() += 2 * 3; // the frame and the least margin of a button's face
            } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
                const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
                const QStyle* style = w->style();
                needs.rwidth() += style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                                     nullptr, w)
                    + style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                         nullptr, w);
            }
            if (needs.width() > has.width() + kSlack || needs.height() > has.height() + kSlack)
                out << misfit(w, button->text(), needs, has);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                continue;
            const QMargins m = label->contentsMargins();
            const QSizeF room(has.width() - m.left() - m.right(), has.height() - m.top() - m.bottom());
            QSizeF needs;
            if (label->wordWrap()) {
                needs = QSizeF(0, label->heightForWidth(w->width()) - m.top() - m.bottom());
            } else {
                needs = captionSize(label->font(), label->text());
            }
            if (needs.width() > room.width() + kSlack || needs.height() > room.height() + kSlack)
                out << misfit(w, label->text(), needs, room);
        }
        if (auto* surface = qobject_cast<platform::Surface*>(w)) {
            const QRectF inside(0, 0, surface->width(), surface->height());
            for (const platform::Surface::PrintedText& printed : surface->printedTexts()) {
                const QRectF box(surface->toPixels(printed.box.x()), surface->toPixels(printed.box.y()),
                                 surface->toPixels(printed.box.width()), surface->toPixels(printed.box.height()));
                // Two pixels for glyphs whose ink reaches a little past their cell (a bearing, an
                // accent over the ascent).
                constexpr double kInkSlack = 2;
                if (box.left() < -kInkSlack || box.top() < -kInkSlack || box.right() > inside.right() + kInkSlack
                    || box.bottom() > inside.bottom() + kInkSlack)
                    out << misfit(w, printed.text, QSizeF(box.right(), box.bottom()), inside.size())
                            + QStringLiteral(" at (%1, %2)").arg(box.left(), 0, 'f', 1).arg(box.top(), 0, 'f', 1);
            }
        }
    }
    out.removeDuplicates();
    return out;
}

} // namespace captionfit
