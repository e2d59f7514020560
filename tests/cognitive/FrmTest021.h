#pragma once

#include "tests/frame/TestWindow.h"

#include <QPoint>
#include <QVector>

namespace qemtest {

// The picture part matching window (test 21): each item's picture shows its upper part as the
// target and hides eight pieces under eight black boxes lettered A to H, shuffled over eight
// places; a box shows its piece only while the mouse is over it, and the member clicks the box
// whose piece belongs to the target. Box b always holds the piece found at place b of the
// picture and records b + 1 wherever it stands; a time-out records 10.
class FrmTest021 : public TestWindow {
    Q_OBJECT
public:
    FrmTest021();

    static constexpr int kBoxes = 8;
    static constexpr int kMaxItems = 36;

    platform::PictureBox* PicTarget() const { return m_picTarget; }
    platform::PictureBox* PicBG() const { return m_picBG; }
    platform::PictureBox* PicAim(int box) const;
    platform::Label* Lbl(int box) const;
    platform::PictureBox* PicRaw() const { return m_picRaw; }
    // The design position of a place (left, top in twips inside PicTarget) and its letter.
    static QPointF placePosition(int place);
    static QChar placeLetter(int place);
    // The box standing at a place in the item on screen (-1 before the first item).
    int boxAtPlace(int place) const;
    // The box whose piece is showing, or -1.
    int hoveredBox() const { return m_hovered; }

    // The hover look: the mouse over box b shows its piece; over the target it hides it.
    void AimHover(int box);
    void AimHoverClear();
    // The answer by a box (a click on it or its letter).
    void PicAimClick(int box);
    // The run's picture of an item (as cut from the pack).
    QImage itemPicture(int item) const;

protected:
    int secondsPerItem() const override { return 60; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    double showTop() const override { return 3000; }
    bool prepareRun() override;
    int maxStartTries() const override { return 3; }
    bool startsWithPicturePack() override;
    int firstGapMs() const override { return 30; }
    bool itemsInEngineOrder() const override { return false; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override { return 10; }
    int answerCode(int option) const override { return option + 1; }
    void clearItem() override;
    int answerGapMs() const override { return 500; }
    void finishRun() override;
    bool takesKeyAnswers() const override { return false; }

public:
    void GetPic(QString& fileName) override;

private:
    void SetPic(int item);
    void RandPicAimPostion();
    void AimPaint(int box);

    platform::PictureBox* m_picTarget = nullptr;
    platform::PictureBox* m_picBG = nullptr;
    platform::PictureBox* m_picRaw = nullptr;
    QVector<platform::PictureBox*> m_picAim;
    QVector<platform::Label*> m_lbl;
    QVector<int> m_boxAtPlace;
    int m_hovered = -1;
};

} // namespace qemtest
