#pragma once

#include "platform/Form.h"

namespace platform {
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// The full-screen pause window: shown modally by TestPause; a double click on its page or a
// click on its close picture ends the pause, and so does closing it any other way.
class FrmPause : public platform::Form {
    Q_OBJECT
public:
    FrmPause();

    platform::PictureBox* PicPauseShow() const { return m_show; }
    platform::PictureBox* PicClose() const { return m_close; }

    // Ends the pause and unloads the window.
    void endPause();

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void paintClose(int state);

    platform::PictureBox* m_show = nullptr;
    platform::PictureBox* m_close = nullptr;
    platform::PictureBox* m_icon = nullptr;
    platform::Label* m_lblpause = nullptr;
    platform::Label* m_lbltitle = nullptr;
};

} // namespace qemtest
