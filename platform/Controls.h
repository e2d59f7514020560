#pragma once

#include "platform/Surface.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

namespace platform {

// A command button in its container's scale. A "&" in the caption underlines the letter after
// it and makes Alt with that letter click the button ("&&" shows a plain "&").
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr, const QString& name = {});

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // The letter that Alt clicks the button with (upper case), or a null character.
    QChar accessKey() const;

    double Left() const { return controlLeft(this); }
    double Top() const { return controlTop(this); }
    double Width() const { return controlWidth(this); }
    double Height() const { return controlHeight(this); }
    void Move(double left, double top, double width = -1, double height = -1) { moveControl(this, left, top, width, height); }
};

// The access key of a caption: the character after the first single "&", upper case.
QChar accessKeyOf(const QString& caption);

// An option button: the option buttons of one container exclude each other, and choosing one
// by click or by program reports it once.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr, const QString& name = {});

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    bool value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

    double Left() const { return controlLeft(this); }
    double Top() const { return controlTop(this); }
    void Move(double left, double top, double width = -1, double height = -1) { moveControl(this, left, top, width, height); }

signals:
    // The button became the chosen one of its container.
    void chosen();
};

// An image control: a picture over whatever lies behind it, transparent where the picture is
// (and everywhere when it has none), that reports clicks and mouse moves in its container's
// scale. With stretch the picture fills the area, else the area takes the picture's size.
class ImageArea : public QWidget {
    Q_OBJECT
public:
    explicit ImageArea(QWidget* parent = nullptr, const QString& name = {});

    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);

    double Left() const { return controlLeft(this); }
    double Top() const { return controlTop(this); }
    double Width() const { return controlWidth(this); }
    double Height() const { return controlHeight(this); }
    void Move(double left, double top, double width = -1, double height = -1) { moveControl(this, left, top, width, height); }

signals:
    void clicked();
    // Positions in the container's scale, relative to the area.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_stretch = false;
    bool m_pressed = false;
};

// A control array: element 0 is made by the window, further elements are loaded at run time
// as copies of it (same container, geometry, font, caption and enabled state, hidden, as loaded
// controls have always come up) and unloaded again. Elements are named "Name(i)".
template <class Control>
class ControlArray {
public:
    ControlArray(Control* first, const QString& name) : m_name(name)
    {
        first->setObjectName(QStringLiteral("%1(0)").arg(name));
        m_items.insert(0, first);
    }

    Control* operator[](int index) const { return m_items.value(index); }
    bool contains(int index) const { return m_items.contains(index) && m_items.value(index); }
    int count() const { return int(m_items.size()); }

    // Loads element `index` as a copy of element 0; the existing one when it is loaded already.
    Control* load(int index)
    {
        if (contains(index))
            return m_items.value(index);
        Control* first = m_items.value(0);
        if (!first)
            return nullptr;
        auto* c = new Control(first->parentWidget(), QStringLiteral("%1(%2)").arg(m_name).arg(index));
        copyLook(*first, *c);
        c->setGeometry(first->geometry());
        c->setFont(first->font());
        c->setEnabled(first->isEnabled());
        c->hide();
        m_items.insert(index, c);
        return c;
    }
    // Unloads a loaded element (element 0 stays).
    void unload(int index)
    {
        if (index == 0 || !contains(index))
            return;
        delete m_items.take(index).data();
    }

private:
    static void copyLook(const Control& from, Control& to)
    {
        if constexpr (requires { to.setCaption(from.caption()); })
            to.setCaption(from.caption());
        if constexpr (requires { to.setBackColor(from.backColor()); })
            to.setBackColor(from.backColor());
        if constexpr (requires { to.setPicture(from.picture()); })
            to.setPicture(from.picture());
    }

    QString m_name;
    QHash<int, QPointer<Control>> m_items;
};

// A control being dragged: where it is dropped or dragged over, in the target's scale.
enum class DragState { Enter = 0, Leave = 1, Over = 2 };

// Dragging controls with the mouse ("automatic drag mode"): a press on a source control starts
// a drag, the control stays where it is while the mouse moves, and the drop targets under the
// mouse are told of the drag passing over them and of the drop, with the mouse's place in the
// target's own scale (twips on forms and on picture boxes in twips). The owner moves the
// control in its drop handler, if it wants; grabOffset tells where in the source the drag was
// taken (the source's container scale).
class ControlDrag : public QObject {
    Q_OBJECT
public:
    explicit ControlDrag(QObject* parent = nullptr);

    void addSource(QWidget* control);
    void removeSource(QWidget* control);
    void addTarget(QWidget* target);
    QWidget* dragging() const { return m_source; }
    QPointF grabOffset() const { return m_grab; }

signals:
    void dragOver(QWidget* target, QWidget* source, double x, double y, platform::DragState state);
    void dragDrop(QWidget* target, QWidget* source, double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* targetAt(const QPointF& global) const;
    void report(QWidget* target, const QPointF& global, bool drop, DragState state);

    QList<QPointer<QWidget>> m_sources;
    QList<QPointer<QWidget>> m_targets;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_over;
    QPointF m_grab;
};

} // namespace platform
