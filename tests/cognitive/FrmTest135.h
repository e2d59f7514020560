#pragma once

#include "tests/frame/TestWindow.h"

#include <QLineF>
#include <QVector>

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

namespace qemtest {

// --- The embedded figure's grid, callable without the window ---

// The eight symmetries of the 3 x 3 grid of points (1 to 3 the top row, 7 to 9 the bottom),
// taken in turn per target: the first showing of a target unchanged, the second a quarter turn
// counter-clockwise, and so on, the ninth unchanged again.
class GridSymmetry {
public:
    // The number (1 to 5) of a known target, 0 for any other.
    static int targetNumber(const QString& target);
    // The text with every digit replaced as symmetry s (1 to 8) maps the grid's points.
    static QString apply(const QString& text, int symmetry);

    // GridTurn: the text (target "@" figure, or a target alone) under its target's symmetry,
    // the target's counter moved on first when `advance`. A text whose target is none of the
    // known ones stays unchanged (`known` false).
    QString turn(const QString& text, bool advance, bool* known = nullptr);
    // The symmetry a known target (1 to 5) is at now (1 before its first showing).
    int symmetryOf(int target) const;

private:
    int m_counter[5] = {};
};

// The line segments of a list ("36,45") in twips of the figure area: size 1 the figure
// (points 100, 2600, 5100), size 2 the target (half size in the middle: 1300, 2550, 3800).
// Only each segment's first and last characters are read; a point that is no digit 1 to 9
// raises common::Error.
QVector<QLineF> gridSegments(const QString& list, int size);

// The embedded figure memory test (tests 135, 136, 137, 146, 154): a target figure for 3.5 s,
// then a larger figure; "包含" records 1, "不包含" 0, a time-out 99. Start screen with a
// practice item; after each answer the target stays red over the figure for a second.
class FrmTest135 : public TestWindow {
    Q_OBJECT
public:
    FrmTest135();

    static constexpr int kTargetMs = 3500;

    platform::PictureBox* PicView() const { return m_picView; }
    const GridSymmetry& symmetry() const { return m_symmetry; }
    // The text drawn last (target or figure) after its symmetry.
    QString drawnText() const { return m_drawn; }
    // True while the target of an item is on screen (before its figure).
    bool showsTarget() const { return m_figureDue; }

protected:
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    BudgetRule budgetRule() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 1500; }
    int timeoutCode() const override { return 99; }
    int timeoutLimit() const override { return 4; }
    void clearItem() override;
    int answerGapMs() const override { return 1600; }
    void finishRun() override;
    bool hasStartScreen() const override { return true; }
    bool waitsForNextButton() const override { return false; }
    QString usageHtml() const override;
    QString practiceItem() const override;
    int startGapMs() const override { return 400; }
    void layoutStartScreen() override;
    void showFeedback(int answerCode, qint64 ms) override;
    void onPracticeStart() override;
    void onRunStart() override;

private:
    void drawLines(const QString& list, int size, const QColor& color, int width);
    QString turned(const QString& text, bool advance);

    platform::PictureBox* m_picView = nullptr;
    platform::Timer* m_tmrOverlay = nullptr;
    GridSymmetry m_symmetry;
    QString m_drawn;
    bool m_figureDue = false;
};

} // namespace qemtest
