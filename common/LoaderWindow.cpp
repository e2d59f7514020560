/*
 * Shows progress as a bar with a percentage and a line of text, in a window that can be closed by
 * its own button. The constructor builds the controls, resizeEvent places them, and each call of
 * SB stores the new state and redraws the bar from nothing.
 */
#include "common/LoaderWindow.h"

#include "platform/PictureBox.h"
#include "platform/Settings.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>

namespace common {

LoaderWindow::LoaderWindow(const QString& name, const QString& owner) : platform::Form(name, owner)
{
    setBackColor(Qt::white);
    PicClose = new QPushButton(QStringLiteral("×"), this);
    PicClose->setObjectName(QStringLiteral("PicClose"));
    PicClose->setFlat(true);
    PicSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    PicSB->setBackColor(QColor(235, 235, 235));
    PicSB->setAutoRedraw(true);
    connect(PicClose, &QPushButton::clicked, this, [this] {
        hide();
        Unload();
    });
    // Libraries replaced by a download leave their old files as "*.dll.bak".
    connect(this, &platform::Form::unloaded, this, [] {
        QDir folder(platform::programFolder());
        for (const QString& f : folder.entryList({QStringLiteral("*.dll.bak")}, QDir::Files))
            folder.remove(f);
    });
    // Comes after the controls are made, because a resize leads to resizeEvent, which uses both.
    Move(0, 0, 5000, 3000);
}

void LoaderWindow::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    platform::moveControl(PicClose, ScaleWidth() - 520, 150, 300, 300);
    PicSB->Move(120, ScaleHeight() - 650, ScaleWidth() - 400, 360);
}

// The 30 is the inset of 15 on both sides: with a scale width of 4630, 50 percent gives 2300.
double LoaderWindow::barWidth() const { return (PicSB->ScaleWidth() - 30) * m_percent / 100.0; }

void LoaderWindow::SB(int percent, const QString& text)
{
    m_percent = qBound(0, percent, 100);
    // The text goes in with the last arg, so a "%1" inside it is left alone.
    m_text = QStringLiteral("%1% %2").arg(m_percent).arg(text.isEmpty() ? QStringLiteral("Initializing ...") : text);
    PicSB->Cls();
    const double inset = 15;
    PicSB->Line(0, 0, PicSB->ScaleWidth() - 15, PicSB->ScaleHeight() - 15, QColor(128, 128, 128), platform::LineKind::Box);
    PicSB->Line(inset, inset, inset + barWidth(), PicSB->ScaleHeight() - inset, QColor(74, 142, 206), platform::LineKind::FilledBox);
    PicSB->setForeColor(Qt::black);
    PicSB->setCurrentX((PicSB->ScaleWidth() - PicSB->TextWidth(m_text)) / 2);
    PicSB->setCurrentY((PicSB->ScaleHeight() - PicSB->TextHeight(m_text)) / 2);
    PicSB->Print(m_text);
}

} // namespace common
