#pragma once

#include "platform/Form.h"

#include <QString>

#include "secondline/frame/WindowFrame.h"

namespace platform {
class PictureBox;
class WebPane;
} // namespace platform

namespace zub {

// The report window: the percentile report of the test just taken in one page, opening on a
// short summary; the detailed part holds the member's group description, an optional book and
// the comment form with its rating sliders, which the window posts to the service. Closing it
// brings the main window back, which asks for feedback when the details were read.
class FrmExp : public platform::Form {
    Q_OBJECT
public:
    FrmExp();
    ~FrmExp() override;

    // The loaded report window, or null.
    static FrmExp* current();
    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* CmdMin() const { return m_caption.min; }
    platform::PictureBox* CmdMax() const { return m_caption.max; }
    platform::PictureBox* CmdCLose() const { return m_caption.close; }
    // The blank page is in, with the slider script and the style sheet asked for.
    bool pageReady() const { return m_ready; }

    // Adds the style sheet (when a path is given) and the HTML at the end of the page's body and
    // brings the window to the front.
    void WBAddHtml(const QString& html, const QString& styleSheet = {});
    // Sets the inner HTML of an element of the page when it exists.
    void InfoAdd(const QString& id, const QString& html);

    // A click in the page: an INPUT by its id, or a link by its outer HTML. True lets the
    // click's default happen.
    bool mdocDocument_onclick(const QString& tag, const QString& id, const QString& outerHtml = {});

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void myScoreSet();
    void noteAdd();
    void paintFrame();

    platform::WebPane* m_wb = nullptr;
    CaptionButtons m_caption;
    platform::PictureBox* m_logo = nullptr;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_picInfo = nullptr;
    bool m_ready = false;
};

// Whether the member opened the detailed report in the window shown last.
bool& reportDetailShown();

// Computes the report of the current test from its definition and the member's record and shows
// it in the report window; nothing unless the id is the current test's and the catalogue has it
// done.
void ShowReport(qint32 testId);

// Puts ShowReport behind the name the main window runs ("ShowReport", the test id as text).
void installReportWindow();

} // namespace zub
