#pragma once

#include "platform/Form.h"

#include <QString>

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemtest {

// The window of a test index (TestFormTable); any index not listed has the generic
// questionnaire "FrmTest0".
QString TestFormTable(qint32 testIndex);
// CurrentTestFormName := the window of TestIndex.
void SetTestForm();

// The introduction page's HTML: the test name, the instructions as a numbered list (one entry
// per line) and the footer, before the language wrapper.
QString instructionPageHtml(const QString& testName, const QString& instructions, const QString& footer);
// The instructions with "<br>" made CR LF and the line breaks at the start and end removed.
QString instructionLines(const QString& instructions);
// The footer with double line breaks and ";" made "<br>" and "[C]" made "&copy ".
QString footerHtml(const QString& footer);
// The page with every "[n] " marker (n from 1 to 20) deleted.
QString removeNumberMarkers(const QString& html);
// The statement page (its licensee variant names the licensee).
QString statementPageHtml(const QString& testName, const QString& licensee, bool hasLicensee);

// The introduction window: the test's page in a browser pane, four painted buttons (give up,
// instructions, statement, start); start loads the test window of the test index. It stays
// loaded, hidden, for the whole run, and its TmrLeft counts down the run's time budget for the
// windows without a budget timer of their own. Closing it abandons the run.
class FrmFace : public platform::Form {
    Q_OBJECT
public:
    FrmFace();
    ~FrmFace() override;

    platform::PictureBox* PicFace() const { return m_picFace; }
    platform::PictureBox* PicClose() const { return m_picClose; }
    platform::PictureBox* PicWB() const { return m_picWB; }
    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicSubCmd(int index) const;
    platform::Label* lblSubCmd(int index) const;
    platform::Label* lbltitle() const { return m_lbltitle; }
    platform::Timer* TmrLeft() const { return m_tmrLeft; }

    // The action of button 1 to 4 (2 instructions, 3 statement, 1 give up, 4 start).
    void CmdStartClick(int index);
    // Shows HTML in the page's browser.
    void WBShow(const QString& html);
    // One tick of the run's time budget.
    void TmrLeftTick();
    // The warning for tests that need a 96-dpi display.
    void DisplayScaleWarn();

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;

private:
    void startTest();
    void buttonMove(int index);
    void paintClose(int state);

    platform::PictureBox* m_picFace = nullptr;
    platform::PictureBox* m_picClose = nullptr;
    platform::PictureBox* m_picWB = nullptr;
    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_sub[5] = {};
    platform::Label* m_lblSub[5] = {};
    platform::Label* m_lbltitle = nullptr;
    platform::Timer* m_tmrLeft = nullptr;
};

} // namespace qemtest
