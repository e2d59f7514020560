#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace qemtest {

// The score of a season answer: 1 when the position stands between "#" marks in the item's key
// list ("4#5#6"), else 0; a time-out (100) never matches.
int seasonScore(int answer, const QString& keyList);

// The season dial picture window (tests 139, 173, 176): each item's picture, shown turned over
// as the pack stores it turned over, is judged by a click on one of sixteen positions of a
// season dial (1 spring, 5 summer, 9 autumn, 13 winter). The raw positions and times go to the
// service's log page at the end (and once when the window is closed between the first and the
// last item); the answers become scores against each item's key list.
class FrmTest139 : public TestWindow {
    Q_OBJECT
public:
    FrmTest139();

    static constexpr int kPositions = 16;
    static constexpr int kMaxItems = 105;

    platform::PictureBox* PicTarget() const { return m_picTarget; }
    platform::PictureBox* Pic() const { return m_pic; }
    platform::PictureBox* OPT(int index) const;
    // The answer by a dial position (0 to 15).
    void OPTClick(int index);

    void GetPic(QString& fileName) override;

protected:
    int secondsPerItem() const override { return 30; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    double showTop() const override { return 2100; }
    bool prepareRun() override;
    bool startsWithPicturePack() override;
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 3000; }
    int timeoutCode() const override { return 100; }
    void clearItem() override;
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    QString runLogCode() const override;
    bool takesKeyAnswers() const override { return false; }
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;

private:
    void drawDial();

    platform::PictureBox* m_picTarget = nullptr;
    platform::PictureBox* m_pic = nullptr;
    QVector<platform::PictureBox*> m_opt;
};

} // namespace qemtest
