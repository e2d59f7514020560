#pragma once

#include "platform/Form.h"

#include <QString>
#include <QUrl>

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The test introduction window: shows the service's introduction page of the selected test,
// lets the member recommend it, query an earlier result or start it, settles re-use and
// payment, leads through the service's pre-test question page, fetches and reads the test's
// item file and hands the test over to the test library.
class FrmIntro : public platform::Form {
    Q_OBJECT
public:
    FrmIntro();
    ~FrmIntro() override;

    // The loaded introduction window, or null.
    static FrmIntro* current();

    // Button states of the picture buttons.
    enum ButtonState { Normal = 0, Hover = 2, Pressed = 3, Disabled = 4 };

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicWaiting() const { return m_picWaiting; }
    platform::PictureBox* PicPB() const { return m_picPB; }
    platform::Label* LblWaiting() const { return m_lblWaiting; }
    platform::PictureBox* PicSub() const { return m_picSub; }
    platform::PictureBox* PicSubCmd(int index) const;
    int buttonState(int index) const;

    int currentRow() const { return m_row; }
    bool startAllowed() const { return m_startAllowed; }
    bool preparing() const { return m_preparing; }
    double progress() const { return m_progress; }
    QString aboutPath() const { return m_aboutPath; }
    QString askPath() const { return m_askPath; }
    QString retryText() const { return m_retryText; }
    // The address the browser last went to.
    QString address() const { return m_address; }

    // The re-use rules, payment and refresh of the list before a test is prepared.
    bool StartTest(int row, platform::Form* owner, bool refresh);
    bool ReadyToStart(int row, platform::Form* owner, bool refresh);
    // Deletes the member's old result of a test on the service.
    bool DelTestOut(qint32 testId, platform::Form* owner, const QString& userName, const QString& userIndex);
    // Starts the item file's download; its end calls GetItemDone.
    void GetFile();
    void GetItemDone(const QString& path);
    void PrepareTest();
    // The progress bar of the waiting panel (capped at 100).
    void PBs(double percent);
    void PicSubCmdDraw(int index, int state);
    // The start button of the member editions.
    void CmdDone_Click();
    void PicSubCmd_Click(int index);
    // A click on a link of the page (its outer HTML); false cancels the browser's own action.
    bool mdocDocument_onclick(const QString& outerHtml);
    // The browser's progress; events without a maximum above 0 are ignored.
    void ProgressChange(int progress, int maximum);

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void WB_DocumentComplete(const QUrl& url, bool ok);
    void WB_NavigateComplete2(const QUrl& url);
    void loadAboutPage();
    void layoutControls();
    void showWaiting(bool show);
    void buttonHover(int index);
    void setStripVisible(bool visible);
    QString testName() const;

    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_picWaiting = nullptr;
    platform::PictureBox* m_imgIcon = nullptr;
    platform::Label* m_lblWaiting = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_picSub = nullptr;
    platform::PictureBox* m_cmd[5] = {};
    platform::Label* m_lblCmd[5] = {};
    platform::Timer* m_tmrWaiting = nullptr;
    int m_state[5] = {};

    int m_row = 0;
    bool m_startAllowed = false;
    bool m_preparing = false;
    bool m_closingForResult = false;
    bool m_stripVisible = false;
    int m_hovered = 0;
    double m_progress = 0;
    QString m_aboutPath;
    QString m_askPath;
    QString m_retryText;
    QString m_address;
};

} // namespace qemm
