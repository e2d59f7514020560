#pragma once

#include "tests/frame/TestWindow.h"

#include <QColor>

namespace qemtest {

// The bipolar rating's rules, callable without its window.
namespace bipolar {
// An item "stem#first pole#second pole"; raises common::Error for a text with fewer than two
// "#" signs.
struct Item {
    QString stem, firstPole, secondPole;
};
Item splitItem(const QString& text);
// The code of box k (0 leftmost .. 4 rightmost): counted from the first pole, wherever it stands.
int boxCode(int box, bool swapped);
// The colours of the left and right pole boxes while box `hovered` is under the mouse (-1 for
// none): the side of the hovered box lights up, strongest at the outer boxes.
struct PoleColors {
    QColor left, right;
};
PoleColors poleColors(int hovered, const QColor& plain);
// The countdown's tick for an item text of `length` characters: round(sqrt(L) / 3 x 2500).
int tickMs(int length);
} // namespace bipolar

// The bipolar situation rating window (tests 168 and 172): a situation, its two opposite
// reactions on the left and right in a random order, and five mark boxes between them, answered
// by mouse only; the answer always counts from the item's first pole.
class FrmTest168 : public TestWindow {
    Q_OBJECT
public:
    FrmTest168();

    static constexpr int kBoxes = 5;
    platform::PictureBox* picTitle(int i) const { return m_titles[i]; }
    platform::PictureBox* markBox(int i) const { return m_boxes[i]; }
    // The first pole stands on the right for the item on screen.
    bool swapped() const { return m_swapped; }
    // The mouse over box i (-1: over the item area, off every box).
    void hoverBox(int box);
    int hoveredBox() const { return m_hovered; }

protected:
    bool runsTest(qint32 testIndex) const override { return testIndex == 168 || testIndex == 172; }
    int secondsPerItem() const override { return 20; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    double showTop() const override { return 2100; }
    void paintStartBackground() override;
    void placeStartStatus() override;
    // A failing quit check lets the member go.
    bool closesWhenQuitCheckFails() const override { return true; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override { return bipolar::tickMs(int(text.size())); }
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    bool takesKeyAnswers() const override { return false; }

private:
    void printMark(int box, const QString& mark, const QColor& color);
    void printPole(int i);
    void poleHighlight(int box);

    platform::PictureBox* m_titles[3] = {};
    platform::PictureBox* m_boxes[kBoxes] = {};
    QString m_poles[3];
    bool m_swapped = false;
    int m_hovered = -1;
};

} // namespace qemtest
