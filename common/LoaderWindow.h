#pragma once

#include "platform/Form.h"

class QPushButton;

namespace platform {
class PictureBox;
}

namespace common {

// The frame of a second-line loader window, the same in every deliverable that starts the second
// line: 5000 x 3000 twips, a close picture that hides and unloads it, a framed status strip with
// its progress bar and text, and the clean-up of replaced libraries when it unloads.
class LoaderWindow : public platform::Form {
    Q_OBJECT
public:
    LoaderWindow(const QString& name, const QString& owner);

    QPushButton* PicClose = nullptr;
    platform::PictureBox* PicSB = nullptr;

    // SB: the percentage (at most 100) and the text ("Initializing ..." when empty); the bar
    // is that share of the strip, the text centred over it.
    void SB(int percent, const QString& text);
    int percent() const { return m_percent; }
    QString stripText() const { return m_text; }
    // The bar's width in twips.
    double barWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_percent = 0;
    QString m_text;
};

} // namespace common
