#pragma once

#include "tests/frame/TestWindow.h"

#include <QPoint>
#include <QVector>

namespace platform {
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// --- The unfolded boxes' rules, callable without the window ---

// Where face j (1 to 6) of net n (1 to 6) lies: its column and row on the net's grid.
QPoint unfoldedFacePlace(int net, int face);
// The rotation code of face j in net n, read from the net's code text (six right-aligned
// two-character fields).
int unfoldedRotationCode(int net, int face);
// A mark direction (1 right, 2 up, 3 left, 4 down; each a quarter turn counter-clockwise from
// the one before) under a rotation code: 0 and 2 keep it, 1 turns it clockwise, -1
// counter-clockwise, 3 half round. A blank face (0) stays blank.
int turnedDirection(int direction, int code);
// How many faces item n marks: 2 up to item 5, 3 to 10, 4 to 15, 5 to 20, then 6.
int unfoldedMarkCount(int item);
// The face code of an item: six digits, one per face; the first `marks` faces of `faces` (the
// drawn face order) carry the drawn directions, the others "0".
QString unfoldedFaceCode(const QVector<int>& faces, const QVector<int>& directions, int marks);
// The directions drawn on faces 1 to 6 of net n (element j - 1): the face code under the net's
// rotation codes, and in the odd net the first marked face turned a quarter turn more.
QVector<int> unfoldedNetDirections(int net, const QString& faceCode, int oddNet);
// Folds net n into a cube, the marks printed outside: for each face (element j - 1), the face
// its mark points towards, 0 for a blank face. Two nets fold to the same marked cube exactly
// when these agree.
QVector<int> foldedMarks(int net, const QVector<int>& directions);
// The difficulty of item i of n in the ability estimate: 4 i / n - 2, less (ms - 9000) / 6000
// for a right answer.
double unfoldedDifficulty(int item, int itemCount, int answer, double ms);

// The unfolded box test (test 184): six nets of a box, five folding to the same marked cube;
// the member clicks the odd one. The window makes every item itself; an answer scores 1 for the
// odd net and 0 otherwise (a time-out too), with a run log line each; the run ends with an
// ability estimate. Start screen with practice, confirmation and the next button.
class FrmTest184 : public TestWindow {
    Q_OBJECT
public:
    FrmTest184();

    platform::PictureBox* PicBox(int net) const { return net >= 1 && net <= 6 ? m_net[net - 1] : nullptr; }
    platform::PictureBox* face(int net, int j) const
    {
        return net >= 1 && net <= 6 && j >= 1 && j <= 6 ? m_face[net - 1][j - 1] : nullptr;
    }
    platform::Label* lblShow() const { return m_lblShow; }
    QString faceCode() const { return m_faceCode; }
    int oddNet() const { return m_oddNet; }
    // The directions drawn on the faces of net n now.
    QVector<int> drawnDirections(int net) const;
    // A click on net n (its body or a face).
    void netClick(int net);
    // The feedback shown last.
    QString feedbackText() const { return m_feedback; }

protected:
    int secondsPerItem() const override { return 180; }
    void loadWindow() override;
    bool itemsInEngineOrder() const override { return false; }
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 30000; }
    int timeoutLimit() const override { return kNoTimeoutLimit; }
    void clearItem() override;
    int answerGapMs() const override { return 300; }
    void recordAnswer(int answerCode, qint32 ms) override;
    void finishRun() override;
    RunEnd runEnd() const override { return RunEnd::ThetaAndLog; }
    bool abilityEstimate(double& theta, double& information, double& standardError) override;
    bool takesKeyAnswers() const override { return false; }
    bool hasStartScreen() const override { return true; }
    QString usageHtml() const override;
    QString practiceItem() const override { return QStringLiteral("practice"); }
    int startGapMs() const override { return 300; }
    void layoutStartScreen() override;
    void showFeedback(int answerCode, qint64 ms) override;

private:
    void SetPic(int position);
    void ShowPic(const QString& faceCode, int oddNet);
    void FaceDraw(platform::PictureBox* face, int direction);
    void frameNet(int net, const QColor& color);
    void clearFrame();

    platform::PictureBox* m_net[6] = {};
    platform::PictureBox* m_face[6][6] = {};
    int m_drawn[6][6] = {};
    platform::Label* m_lblShow = nullptr;
    QString m_faceCode;
    int m_oddNet = 0;
    int m_framed = -1;
    QString m_feedback;
};

} // namespace qemtest
