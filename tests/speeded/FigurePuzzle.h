#pragma once

#include "tests/frame/TestWindow.h"

#include <QImage>
#include <QString>
#include <QVector>

namespace qemtest {

// --- The design's rules, callable without a window ---

// The layout of an orientation (1 to 8): nine places in reading order, a digit k for given
// figure k, "?" for the question mark.
QString puzzleOrientation(int orientation);
// A random whole number 1 to n not yet in the "#"-list (1 + (n - 1) x a uniform number,
// rounded half to even).
int GetRndNumNew(const QString& list, int n);
// The log line of a formal item: "$", orientation, step, picture, row, item number, answer,
// drawing time, then "#" candidate "." time for every position, then "#".
QString puzzleLogLine(int orientation, int step, int picture, int row, int item, int answer, qint64 drawingMs,
                      const QVector<int>& candidates, const QVector<qint64>& judgingMs);

// What differs between the two figure-puzzle windows.
struct FigurePuzzleDesign {
    int formalItems = 36;
    int formalPerPicture = 6; // formal puzzles drawn from each picture after the practice one
    int candidates = 8;
    int practiceRight[4] = {1, 2, 4, 1};
    bool alwaysOrientationOne = false;
    QString endText;
    QString formalTitle; // the formal instruction's heading and count
};

// The figure-puzzle design (tests 233, 234 and 248 to 256): a 3 x 3 matrix of figures with the
// ninth replaced by a question mark; the member draws the missing figure on paper, confirms,
// and then accepts or rejects candidates shown one at a time. Four practice items repeat until
// answered right; the formal items record the accepted candidate (9 when all are rejected)
// and the drawing time, and the run ends with the answers, "#" and the scrambled log.
class FigurePuzzleWindow : public TestWindow {
    Q_OBJECT
public:
    FigurePuzzleWindow(const QString& name, const FigurePuzzleDesign& design);

    static constexpr double kCell = 1657;

    int stepNumber() const { return m_step; }
    int orientation() const { return m_orientation; }
    int puzzleRow() const { return m_row; }
    int pictureIndex() const { return m_picture; }
    int itemNumber() const { return m_item; }
    int shownCandidate() const { return m_shown; }
    int candidatesShown() const { return m_shownCount; }
    int drawingTimeouts() const { return m_drawingTimeouts; }
    const FigurePuzzleDesign& design() const { return m_design; }
    // The question mark picture of the window.
    static QImage ImgAsk();

    // The member's three buttons: drawn on paper, reject, accept.
    void CmdAnswerClick();
    void CmdClick(int index);

protected:
    int secondsPerItem() const override { return 180; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    // The ruled background with a white box over its upper part.
    void paintStartBackground() override;
    void placeStartStatus() override;
    QPointF statusRowGaps() const override { return QPointF(180, 240); }
    bool prepareRun() override;
    bool startsWithPicturePack() override;
    BudgetRule budgetRule() const override;
    bool itemsInEngineOrder() const override { return false; }
    QPointF itemNumberPlace() const override;
    QString itemNumberText(int position) const override;
    bool drawItem(const QString& text) override;
    int firstGapMs() const override { return 100; }
    int tickIntervalMs(const QString&) const override { return 16667; }
    bool itemTimeout() override;
    void onRunPastEnd() override { CmdTestClick(); }
    void selClicked(int index) override;
    QString finishedText() const override { return m_design.endText; }
    bool selKeyRoom() const override { return false; }
    bool takesKeyAnswers() const override { return false; }

    // The ends of the pack's pictures (the window's own rule).
    virtual QList<qint64> pictureEnds() = 0;
    // The orientation of the next item.
    virtual int nextOrientation();

public:
    void GetPic(QString& fileName) override;

private:
    bool CmdTestClick();
    void placeAnswerRow();
    void StepTipShow();
    void ItemShowPicture(const QImage& picture);
    void CandidateShow();
    void paintCell(const QImage& picture, int column, double x, double y);
    void finishPuzzles();

    FigurePuzzleDesign m_design;
    int m_step = 0;
    int m_picture = 0;
    int m_perPicture = 4;
    int m_row = 0;
    QString m_rowsUsed = QStringLiteral("#");
    int m_item = 0;
    int m_orientation = 1;
    bool m_repeat = false;
    bool m_introShown = false;
    bool m_lastRight = true;
    QString m_candidateList = QStringLiteral("#");
    int m_shownCount = 0;
    int m_shown = 0;
    QVector<qint64> m_drawingMs;
    QVector<int> m_candidates;
    QVector<qint64> m_judgingMs;
    int m_drawingTimeouts = 0;
    int m_candidateTimeouts = 0;
};

} // namespace qemtest
