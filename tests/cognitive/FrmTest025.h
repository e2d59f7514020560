#pragma once

#include "tests/frame/TestWindow.h"

#include <QPointF>
#include <QVector>

namespace platform {
class CommandButton;
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// --- The rotated pattern's rules, callable without the window ---

// An item of the rotated pattern: the fill styles of the 7 x 7 cells of the unturned pattern
// (cell (row r, column c), 1-based, at (r - 1) x 7 + c - 1; 0 filled, 1 empty, 2 to 7 the
// hatches) and the cell that changes in the odd box. Raises common::Error for a pattern
// character other than the digits 1 to 8 or without "(" row "," column.
struct RotatedPattern {
    QVector<int> styles; // 49
    int row = 0;
    int column = 0;
};
RotatedPattern rotatedPattern(const QString& text);
// The place (left, top) in twips inside box 1 to 4 of the cell at row r, column c (1-based):
// box 1 unturned, each further box a quarter turn clockwise more.
QPointF rotatedCellPlace(int box, int row, int column);
// The fill style cell (row, column) of the unturned pattern has in a box: the pattern's, but
// the changed cell flips in the odd box (filled to empty and back; a hatched cell becomes
// empty).
int rotatedCellStyle(const RotatedPattern& pattern, int box, int oddBox, int row, int column);
// The odd box of item n: its own two digits of the response codes, 1 to 4. Raises
// common::Error for digits that name no box.
int rotatedOddBox(const QString& responseCodes, int item);

// The rotated pattern window (test 25): a 7 x 7 pattern in four boxes, each turned a quarter
// turn more, one cell changed in one box; the boxes shuffled over the places Ａ to Ｄ. A box
// records its own number (1 to 4, its turn), "X = 无答案" 0, a time-out 9.
class FrmTest025 : public TestWindow {
    Q_OBJECT
public:
    FrmTest025();

    // Box k (1 to 4) and the letter label of place i (0 to 3).
    platform::PictureBox* patternBox(int box) const { return box >= 1 && box <= 4 ? m_box[box - 1] : nullptr; }
    platform::Label* lblAim(int place) const { return place >= 0 && place <= 3 ? m_lblAim[place] : nullptr; }
    platform::CommandButton* CmdNoAnswer() const { return m_cmdNoAnswer; }
    // The box standing at place 1 to 4 of the current item (0 before the first item).
    int boxAtPlace(int place) const { return place >= 1 && place <= 4 ? m_boxAt[place - 1] : 0; }
    // The odd box of the current item.
    int oddBox() const { return m_oddBox; }
    // The place (left, top) of place 1 to 4 in PicShow.
    static QPointF placeOf(int place);

protected:
    int secondsPerItem() const override { return 60; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2100; }
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    bool itemsInEngineOrder() const override { return false; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 10000; }
    void clearItem() override;
    bool takesKeyAnswers() const override { return false; }

private:
    void drawBox(int box);
    void boxPressed(int box, bool down);
    void answer(int code);

    platform::PictureBox* m_box[4] = {};
    platform::Label* m_lblAim[4] = {};
    platform::PictureBox* m_picNoAnswer = nullptr;
    platform::CommandButton* m_cmdNoAnswer = nullptr;
    RotatedPattern m_pattern;
    int m_oddBox = 0;
    int m_boxAt[4] = {};
    bool m_shown = false;
};

} // namespace qemtest
