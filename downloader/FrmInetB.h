#pragma once

#include "common/CStopWatch.h"
#include "platform/Form.h"

#include <optional>

class QPushButton;

namespace platform {
class Label;
class PictureBox;
class Timer;
} // namespace platform

namespace downloader {

// The progress window of a download: the bar with its tip text and blinking marker, elapsed
// time, time left, speed and amount received, and the cancel and close controls.
class FrmInetB : public platform::Form {
    Q_OBJECT
public:
    FrmInetB();

    // Shows a percentage (at most 100) and a tip text in the bar.
    void PBs(int lValue, const QString& vTIP);

    // The stopwatch of the transfer, made on first use.
    common::CStopWatch& stopWatch();
    // Clears the four figures, shows them with their heading and starts the elapsed-time clock.
    void startFigures();
    void stopClock();
    void showFigures(const QString& timeLeft, double speedKbs, qint64 receivedKb);

    // Elapsed seconds of the stopwatch as the window shows them, rounded.
    qint64 elapsedSeconds();
    static QString minutesSeconds(qint64 seconds);

    // Read by tests and by the picture of the window.
    QString elapsedText() const;
    QString timeLeftText() const;
    QString speedText() const;
    QString bytesText() const;
    QString tipText() const { return m_tip; }
    int barWidthTwips() const;

    platform::PictureBox* PicBgMove = nullptr;
    platform::PictureBox* PicPB = nullptr;
    platform::PictureBox* PB = nullptr;
    platform::PictureBox* PBSplash = nullptr;
    platform::Label* lbl2 = nullptr;
    platform::Label* LblTime = nullptr;
    platform::Label* LblLeftTime = nullptr;
    platform::Label* lblSpeed = nullptr;
    platform::Label* lblByte = nullptr;
    QPushButton* CmdCancel = nullptr;
    platform::PictureBox* ImgCLose = nullptr;
    platform::Timer* TmrSplash = nullptr;
    platform::Timer* TmrNow = nullptr;

    static constexpr int kFrameWidth = 5415;

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    void TmrSplash_Timer();
    void TmrNow_Timer();
    void paintBackground();
    void layoutFigures();
    void paintClose(bool pressed);

    std::optional<common::CStopWatch> m_stopWatch;
    QString m_tip;
};

} // namespace downloader
