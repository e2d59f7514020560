#pragma once

#include "platform/Form.h"

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The feedback window after a report: frames the service's feedback page for the test whose
// report the member has just closed, shows the loading progress and keeps foreign and error
// pages out. The report window loads it and drives its browser.
class FrmNote : public platform::Form {
    Q_OBJECT
public:
    FrmNote();

    // The loaded and shown window, made first when needed.
    static FrmNote* instance();

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicWaiting() const { return m_picWaiting; }
    platform::PictureBox* ImgClose() const { return m_imgClose; }
    double progress() const { return m_progress; }

    void PBs(double n);
    // A page's loading progress (percent of its maximum).
    void WB_ProgressChange(int progress, int maximum);
    void WB_DocumentComplete(const QUrl& url);

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();

    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_picWaiting = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_imgClose = nullptr;
    platform::Label* m_lblStatus = nullptr;
    platform::Timer* m_tmrPB = nullptr;
    double m_progress = 0;
};


} // namespace qemm
