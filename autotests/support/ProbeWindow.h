#pragma once

#include "platform/PictureBox.h"
#include "tests/frame/TestWindow.h"

// The body of the test tree's probe windows: a row of lettered answer buttons in PicShow and
// the item text printed above them; the text last shown is kept for the test to read.
class ProbeWindow : public qemtest::TestWindow {
public:
    struct Row {
        int buttons = 4;
        QString caption;   // "Option" gives "Option A", "Option B", ...
        double left = 600; // the first button's left edge
        double step = 2600;
        double top = 4200;
    };

    ProbeWindow(const QString& name, const Row& row) : qemtest::TestWindow(name), m_row(row) {}

    QString shownText() const { return m_shown; }

protected:
    void loadWindow() override
    {
        for (int i = 0; i < m_row.buttons; ++i)
            addSelButton(i, QStringLiteral("%1 %2").arg(m_row.caption).arg(QChar('A' + i)), m_row.left + i * m_row.step,
                         m_row.top, 2400, 700);
        clearItem();
    }

    bool drawItem(const QString& text) override
    {
        m_shown = text;
        PicShow()->Cls();
        PicShow()->setCurrentX(600);
        PicShow()->setCurrentY(600);
        PicShow()->Print(text);
        showSelButtons();
        return true;
    }

private:
    Row m_row;
    QString m_shown;
};
