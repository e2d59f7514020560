#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace platform {
class ControlDrag;
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// The rules of the word plane (twips inside the plane), callable without the window.
namespace wordplane {
constexpr int kWordsPerScreen = 9;
constexpr int kItems = 63;
constexpr double kTileWidth = 725;
constexpr double kTileHeight = 410;
// Where a tile dragged with its grab offset lands for a drop point: the point moved so that the
// tile stays on the plane (left 2390 to 8885, top 660 to 4630), its left edge snapped to the
// nearest column start when it lies within 400 twips of one.
QPointF dropClamp(double x, double y, double grabX, double grabY);
// The column (1 to 9 for a snapped tile) of a left edge and the height value (0 to 100) of a
// top edge.
int wordColumn(double left);
int wordHeight(double top);
// The tray place of word i (1 to 9).
QPointF trayPlace(int word);
// A tile counts as placed when its top edge is 5000 or less.
bool isPlaced(double top);
// The run-log line of a screen: ms, "$", then "column,height#" for each word.
QString screenLogLine(qint32 ms, const QVector<QPointF>& tiles);
} // namespace wordplane

// The emotion word placement window (test 238): seven screens of nine words, each word dragged
// from the tray onto a plane whose columns say how intense the emotion is and whose height says
// how often the word is used. A screen is accepted with the done button once every word is on
// the plane; each word records its column.
class FrmTest238 : public TestWindow {
    Q_OBJECT
public:
    FrmTest238();

    platform::PictureBox* PicItem(int i) const { return i >= 1 && i <= 9 ? m_tiles[i] : nullptr; }
    platform::Label* lblItem(int i) const { return i >= 1 && i <= 9 ? m_labels[i] : nullptr; }
    // The tile's place on the plane in twips (its top-left corner).
    QPointF tilePlace(int i) const { return i >= 1 && i <= 9 ? m_places[i] : QPointF(); }
    int hoverTile() const { return m_hoverTile; }
    bool guideLinesShown() const { return m_guidesShown; }
    // Column and height of each item, written when its screen is accepted (0 before).
    int wordColumnOf(int item) const { return item >= 1 && item < m_wordPos[0].size() ? m_wordPos[0][item] : 0; }
    int wordHeightOf(int item) const { return item >= 1 && item < m_wordPos[1].size() ? m_wordPos[1][item] : 0; }
    // The done button: accepts the screen when every word is on the plane, else shows its tip.
    void doneClicked();
    // Moves tile i as a drag over the plane to the drop point does (tests and the drag).
    void dragTileTo(int i, double x, double y, double grabX, double grabY);

protected:
    int secondsPerItem() const override { return 20; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    int startCountdownSeconds() const override { return 5; }
    CountdownLook countdownLook() const override;
    void paintStartBackground() override {}
    bool prepareRun() override;
    int firstGapMs() const override { return 100; }
    BudgetRule budgetRule() const override;
    bool itemsInEngineOrder() const override { return false; }
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    bool timeoutAnswers() const override { return false; }
    void clearItem() override;
    void finishRun() override;
    RunEnd runEnd() const override { return RunEnd::LogOnly; }
    QString finishedText() const override { return QString(QChar(0x3000)); }
    QPointF itemNumberPlace() const override;
    void beforeItemShow() override;
    QString stepText(int position) const override;
    QString itemNumberText(int position) const override;
    void recordAnswer(int answerCode, qint32 ms) override;
    void selClicked(int index) override;
    void onKeyUp(int& keyCode, int shift) override;

private:
    void WordTilesCreate();
    void PlaneDraw();
    void PicItemDraw(int index, int state);
    // Paints the done button in a look of the introduction page's command buttons.
    void doneButtonDraw(int state);
    void moveTile(int i, const QPointF& place);
    void tileHovered(int i);
    void planeHovered();

    platform::PictureBox* m_tiles[10] = {};
    platform::Label* m_labels[10] = {};
    QPointF m_places[10];
    platform::PictureBox* m_lineW = nullptr;
    platform::PictureBox* m_lineH = nullptr;
    bool m_guidesShown = false;
    platform::ControlDrag* m_drag = nullptr;
    int m_hoverTile = -1;
    int m_screen = 0;
    QString m_screenText;
    QVector<int> m_wordPos[2];
};

} // namespace qemtest
