#pragma once

#include "platform/PictureBox.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Form;
class Label;
class WebPane;
} // namespace platform

namespace pilo {

// The toolbar and address box of the assistant's web windows: back, forward, stop, refresh and
// save beside a white address frame whose box selects its whole text on focus. The window
// decides what each button does and when it is enabled.
class WebToolbar : public QObject {
    Q_OBJECT
public:
    enum Button { Back, Forward, Stop, Refresh, Save, ButtonCount };

    explicit WebToolbar(QWidget* window);

    platform::PictureBox* PicWBTool = nullptr; // the five buttons
    QPushButton* buttons[ButtonCount] = {};     // WBPre, WBNext, WBStop, WBRefresh, WBSave
    platform::PictureBox* PicUrl = nullptr;     // the address frame
    QLineEdit* txtUrl = nullptr;

    QPushButton* button(Button b) const { return buttons[b]; }
    // Places the frame at (left, top) `width` wide and `height` high, the buttons `gap` right of it
    // and `buttonTop` below its top, and the box inside the frame.
    void place(double left, double top, double width, double height, double gap, double buttonTop);
    double toolbarWidth() const;
    QString address() const;
    void setAddress(const QString& address);
    // Back, forward and stop act on the pane the same in every window; false for the others.
    static bool runHistoryButton(Button button, platform::WebPane* pane);

signals:
    void pressed(pilo::WebToolbar::Button button);
    // Enter in the address box.
    void addressEntered(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The web windows' own caption handling: a left press within `depth` twips of the top of a
// normal window drags it, a double click there toggles maximised and normal.
void dragByTop(platform::Form* window, double depth);

// The status strip with its progress box: the browser's status text on the left, and on the
// right the transfer word with the percentage over a grey bar.
class WebProgressStrip : public QObject {
    Q_OBJECT
public:
    explicit WebProgressStrip(QWidget* window);

    platform::PictureBox* PicSB = nullptr;  // the strip
    platform::Label* lblSB = nullptr;       // the status text
    platform::PictureBox* PicPB = nullptr;  // the progress box
    platform::PictureBox* PB = nullptr;     // the bar
    platform::Label* lblSay = nullptr;      // the progress text (printed on the box, kept here)
    QString transferWord;                   // "正在传输" through the language wrapper

    // Places the strip and the 1800-twip progress box at its right end.
    void place(double left, double top, double width, double height);
    // Paints the progress at n percent (at most 100) and shows the bar.
    void paint(int percent);
    // Clears the progress text and hides the bar.
    void clear();
    int percent() const { return m_percent; }

private:
    void drawBoxLines();
    int m_percent = 0;
};

} // namespace pilo
