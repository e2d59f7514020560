#pragma once

#include "platform/Form.h"

#include <functional>

namespace platform {
class Label;
class PictureBox;
class Timer;
} // namespace platform

namespace launcher {

// The launcher's splash window: logo, progress bar with its text and a small animation; it
// can be dragged and closed. Its load runs the launcher's start-up.
class FrmMain : public platform::Form {
    Q_OBJECT
public:
    FrmMain();

    // Shows a percentage (capped at 100) and a text in the progress bar.
    void PBs(int index, const QString& sSay);
    int progressValue() const { return m_progress; }
    QString progressText() const { return m_progressText; }

    // After the hand-over: hide after 500 ms, poll the main client every 3 seconds.
    void startWatchingClient();

    platform::PictureBox* picBG = nullptr;
    platform::PictureBox* PicPB = nullptr;
    platform::PictureBox* PB = nullptr;
    platform::PictureBox* picSec = nullptr;
    platform::Label* lblAni = nullptr;
    platform::PictureBox* CmdClose = nullptr;
    platform::Timer* TmrAni = nullptr;
    platform::Timer* TmrEnd = nullptr;
    platform::Timer* TMR = nullptr;

    // The pictures (drawn by the program).
    static QImage logoPicture(int index);
    static QImage closePicture(bool pressed);

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void Form_Load();
    void draw(int logoIndex);
    void TmrAni_Timer();
    void TmrEnd_Timer();
    void TMR_Timer();
    // Runs one statement of the load; false when the launcher ends.
    bool guarded(const std::function<void()>& statement);
    void versionQuery();

    int m_aniCounter = 3;
    bool m_dot = false;
    bool m_timeoutRetried = false;
    int m_progress = 0;
    QString m_progressText;
};

} // namespace launcher
