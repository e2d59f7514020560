#pragma once

#include "tests/frame/TestWindow.h"
#include "tests/speeded/CubeFigure.h"

namespace platform {
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// The parts of a cube view item text "kind.angle.view".
struct CubeItem {
    int kind = 0;
    int angle = 0;
    int side = 0; // 1 left, 6 back, 4 bottom (view 1, 2, 3)
};
// Raises common::Error for a text that is not three whole numbers or a view other than 1 to 3.
CubeItem cubeItem(const QString& text);
// The practice item of a step (1 to 4).
QString cubePracticeItem(int step);

// The cube view window (test 237): a block figure of four layers in oblique view with an arrow
// at one side, and six flat views of that side (some turned by an announced angle) to choose
// from; four practice items, repeated until answered right, come before the formal items. A
// tile click records the tile (0 is the right view), a time-out 9.
class FrmTest237 : public TestWindow {
    Q_OBJECT
public:
    FrmTest237();

    static constexpr int kTiles = 6;
    static constexpr int kPracticeItems = 4;

    platform::PictureBox* PicBoxBG() const { return m_picBoxBG; }
    platform::PictureBox* PicBox() const { return m_picBox; }
    platform::PictureBox* PicAskShow(int i) const { return i >= 0 && i < kTiles ? m_tiles[i] : nullptr; }
    platform::PictureBox* PicFaceX(int i) const { return i >= 0 && i < kTiles ? m_faces[i] : nullptr; }
    platform::PictureBox* PicDu() const { return m_picDu; }
    platform::Label* lblDu() const { return m_lblDu; }

    // 0 at load, + 1 at every gap, back by one after a wrong practice answer; formal items from 5.
    int stepNumber() const { return m_step; }
    int lastAnswer() const { return m_lastAnswer; }
    int hoveredTile() const { return m_hovered; }
    // The item on show: its text, the layers drawn, their signature, the options and the slots.
    QString shownItem() const { return m_itemText; }
    cube::Layers shownLayers() const { return m_layers; }
    QString shownSignature() const { return m_signature; }
    const QVector<cube::Layers>& options() const { return m_options; }
    QString optionRecord() const { return m_record; }
    int tileSlot(int tile) const { return tile >= 0 && tile < m_slots.size() ? m_slots.at(tile) : -1; }
    QString tileLabel(int tile) const { return tile >= 0 && tile < m_labels.size() ? m_labels.at(tile) : QString(); }
    // The angle printed in red over the banner's blanks (empty for 0).
    QString bannerNumber() const { return m_bannerNumber; }

    // A click on tile i: it answers only while an item is on show.
    void PicAskShowClick(int index);
    // The figure, the arrow and the six tiles of the layers (top to bottom, as the item draws them).
    void ItemCreate(const cube::Layers& layers, int side, int angle);

protected:
    int secondsPerItem() const override { return 45; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    int startCountdownSeconds() const override { return 5; }
    CountdownLook countdownLook() const override;
    void paintStartBackground() override;
    void placeStartStatus() override;
    int firstGapMs() const override { return 100; }
    BudgetRule budgetRule() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutLimit() const override { return 5; }
    void clearItem() override;
    void finishRun() override;
    RunEnd runEnd() const override { return RunEnd::LogOnly; }
    QString finishedText() const override { return QStringLiteral("Current State: Finishing ..."); }
    bool takesKeyAnswers() const override { return false; }
    QPointF itemNumberPlace() const override;
    void beforeItemShow() override;
    QString stepText(int position) const override;
    QString itemNumberText(int position) const override;
    void recordAnswer(int answerCode, qint32 ms) override;
    bool isPracticeStep() const override { return m_step <= kPracticeItems; }
    void practiceAnswered(int answerCode) override { m_lastAnswer = answerCode; }

private:
    void AskShowIni();
    void StepTipShow();
    void BannerShow(int angle);
    void AskShowLook(int tile, const QString& state);
    void AskHoverReset();
    void tileMoved(int tile);

    platform::PictureBox* m_picBoxBG = nullptr;
    platform::PictureBox* m_picBox = nullptr;
    platform::PictureBox* m_tiles[kTiles] = {};
    platform::PictureBox* m_faces[kTiles] = {};
    platform::PictureBox* m_picDu = nullptr;
    platform::Label* m_lblDu = nullptr;
    int m_step = 0;
    bool m_introShown = false;
    int m_lastAnswer = 9;
    int m_hovered = 9;
    cube::UsedFigures m_used;
    QString m_itemText;
    cube::Layers m_layers{0, 0, 0, 0};
    QString m_signature;
    QVector<cube::Layers> m_options;
    QString m_record;
    QVector<int> m_slots;
    QStringList m_labels;
    QString m_bannerNumber;
};

} // namespace qemtest
