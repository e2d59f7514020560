#pragma once

#include "tests/frame/TestWindow.h"

#include <array>
#include <functional>

namespace platform {
class CommandButton;
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// --- The figure fit's rules, callable without the window ---

// The two block figures of an item on the 16 x 10 grid: filled[row - 1][column - 1], rows 1
// (top) to 10, columns 1 to 16.
struct FigurePair {
    using Grid = std::array<std::array<bool, 16>, 10>;
    Grid first{};
    Grid second{};
    int changedColumn = 0; // 0: the figures fit
};
// The figures of an item text: column heights (one digit per column, 8 where the text has no
// digit for it), "$", the changed column. The second figure is the remainder of the first
// turned by a half turn; in the changed column it has one cell more or fewer: height 9 always
// adds, heights 1 and 0 always take its top cell away, other heights ask `empties` (true:
// take away). Raises common::Error for a text without "$" or with a height that is no digit.
FigurePair figurePair(const QString& text, const std::function<bool()>& empties);

// The figure fit window (test 31): two block figures at the places Ａ and Ｂ in random order;
// "Y = 匹　配" records 0, "N = 不匹配" 1, a time-out 9, under the item's own index.
class FrmTest031 : public TestWindow {
    Q_OBJECT
public:
    FrmTest031();

    // The figure boxes (0 the first figure, 1 the second), the place letters, the buttons (1 Y,
    // 0 N).
    platform::PictureBox* PicAim(int i) const { return i == 0 || i == 1 ? m_picAim[i] : nullptr; }
    platform::Label* lblAim(int i) const { return i == 0 || i == 1 ? m_lblAim[i] : nullptr; }
    platform::CommandButton* CmdSel(int i) const { return i == 0 || i == 1 ? m_cmdSel[i] : nullptr; }
    const FigurePair& figures() const { return m_figures; }

protected:
    int secondsPerItem() const override { return 30; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2100; }
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 8000; }
    int answerCode(int option) const override { return 1 - option; }
    void clearItem() override;
    bool takesKeyAnswers() const override { return false; }

private:
    void drawFigure(int i);
    void answer(int index);

    platform::PictureBox* m_picAim[2] = {};
    platform::Label* m_lblAim[2] = {};
    platform::CommandButton* m_cmdSel[2] = {};
    FigurePair m_figures;
    bool m_shown = false;
};

} // namespace qemtest
