#pragma once

#include "tests/frame/TestWindow.h"

#include <QStringList>
#include <QVector>

namespace qemtest {

// --- The window's rules, callable without it ---

// The judgement problems: stem (HTML) and the choice list ("a. ...；<br>b. ...；").
struct JudgementProblem {
    QString stem;
    QString choices;
    int count = 0;
};
// Problems 1 to 26 (element 0 empty).
const QVector<JudgementProblem>& judgementProblems();
// The page of a problem at a position.
QString judgementProblemHtml(int position, const JudgementProblem& problem);
// The rating pages: difficulty or confidence, for the item at a position.
enum class RatingPage { Difficulty, Confidence };
QString ratingPageHtml(RatingPage page, int position);
// The rating a link's outer HTML gives: the level with its page ("/a1/" difficulty, "/a2/"
// confidence), or nothing for another link.
struct RatingLink {
    bool valid = false;
    RatingPage page = RatingPage::Difficulty;
    QString level;
};
RatingLink ratingLink(const QString& outerHtml);
// The run's order: positions 1 and 2 show problems 1 and 2, positions 3 to 26 the other
// problems drawn, positions 27 to 44 the figure items drawn (1-based; element 0 unused).
QVector<int> judgementOrder();

// The judgement problems and figure-matrix window (test 214): 26 text problems in the item
// pane, then 18 figure items from the picture pack, each answered by one of a row of lettered
// boxes (box i records i + 1, a time-out after 110 s records 10). A part instruction comes
// before positions 1 and 27; the run ends plainly after sending its run log. The difficulty and
// confidence pages are built but the window's rule never puts them up.
class FrmTest214 : public TestWindow {
    Q_OBJECT
public:
    FrmTest214();

    static constexpr int kItems = 44;
    static constexpr int kProblems = 26;
    static constexpr int kBoxes = 9;

    int itemIndex(int position) const override;
    QString ratingOf(int item) const { return m_ratings.value(item); }
    // Puts a rating page up for the item on screen (the rule never does it by itself).
    void RatingPageShow(RatingPage page);
    // A link clicked in the item pane: a rating link records its level; nothing is followed.
    bool mdocDocumentOnclick(const QString& outerHtml);

    void GetPic(QString& fileName) override;

protected:
    int secondsPerItem() const override { return 90; }
    void loadWindow() override;
    bool plainBackground() const override { return true; }
    double showTop() const override { return 2100; }
    bool prepareRun() override;
    bool startsWithPicturePack() override;
    BudgetRule budgetRule() const override;
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 10000; }
    int timeoutCode() const override { return 10; }
    int timeoutLimit() const override { return 3; }
    int answerCode(int option) const override { return option + 1; }
    void clearItem() override;
    int firstGapMs() const override { return 1000; }
    int answerGapMs() const override { return 600; }
    void finishRun() override;
    QString runLogCode() const override;
    bool selKeyRoom() const override { return false; }
    bool takesKeyAnswers() const override { return false; }

private:
    void Test_Instruction(int position);

    QVector<int> m_order;
    QStringList m_ratings; // by item number
    QStringList m_limits;  // by item number
    platform::PictureBox* m_picSels = nullptr;
};

} // namespace qemtest
