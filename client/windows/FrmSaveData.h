#pragma once

#include "platform/Form.h"

#include <QString>

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The result upload window: the small topmost window shown when a test has ended, which sends
// the result record to the service in pieces with a commit, waits while the service analyses
// it, and then opens the report window or returns to the list. Its SaveToMDB is the client's
// only sender of result records.
class FrmSaveData : public platform::Form {
    Q_OBJECT
public:
    FrmSaveData();
    ~FrmSaveData() override;

    // The window, loaded and shown; made when there is none.
    static FrmSaveData* instance();
    // The window when one exists, else null.
    static FrmSaveData* existing();
    // True while a record is being sent (a pending file that exists meanwhile is in use).
    static bool isSending();

    // Sends the once-scrambled record of a test row; with `show` the report window opens when
    // the service has accepted it. True when it was accepted. The window unloads at the end.
    bool SaveToMDB(int row, const QString& text, bool show);

    // The progress bar (percent, at most 100).
    void PBs(double percent);
    double progress() const { return m_progress; }
    // Adds a message to the page.
    void IniForm(const QString& message);

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* ImgClose() const { return m_imgClose; }
    platform::PictureBox* PicPB() const { return m_picPB; }
    platform::PictureBox* PicTitle() const { return m_picTitle; }
    // The service's last answer of the running upload.
    QString lastAnswer() const { return m_lastAnswer; }

    // What one attempt ended with: the commit's answer, or "FAIL.".
    QString sendRecord(const QString& page, const QString& text);

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    void waitForAnalysis(int itemCount);
    void linkClicked(const QString& outerHtml);
    bool upload(int row, const QString& text, bool show);

    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_picWaiting = nullptr;
    platform::PictureBox* m_picTitle = nullptr;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_imgClose = nullptr;
    double m_progress = 0;
    QString m_lastAnswer;
    int m_refusals = 0;
};

} // namespace qemm
