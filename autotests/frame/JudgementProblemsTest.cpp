// The judgement problems and figure-matrix window: its authored problems and order, the rating
// pages and their links, and a whole run against the stand-in service with its figure pack:
// problems 1 and 2 first, answers and log fields in item-number order, the instruction tips
// before positions 1 and 27 only, a rating link clicked in the real pane, a last item that
// runs into its own time-out, and the fourth time-out abandoning the run.
#include "PictureWindowFixture.h"

#include "platform/PictureBox.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ReviewScreen.h"
#include "support/ScriptedTips.h"
#include "tests/engine/TestRunState.h"
#include "tests/selfreport/FrmTest214.h"

using namespace qemtest;

// Checks the authored problems, their order and the rating links as plain functions, then plays
// whole runs of the window on a manual clock. In a run a click or a time-out ends an item and a
// 600 ms gap leads to the next. Items have both a position in the run and an item number:
// itemIndex turns the first into the second, and answers and times are stored under the item
// number. The fixture builds its own figure pack, so the runs depend on no sample pictures.
TEST(JudgementRules, TheProblemsHaveTheirChoiceCountsAndTables)
{
    // The bank is indexed from 1: entry 0 is a filler, which makes 27 entries for 26 problems.
    const QVector<JudgementProblem>& bank = judgementProblems();
    ASSERT_EQ(bank.size(), 27);
    const int counts[] = {4, 2, 5, 5, 5, 5, 6, 6, 6, 6, 4, 4, 4, 4, 3, 3, 3, 3, 5, 5, 5, 5, 2, 2, 2, 2};
    for (int i = 1; i <= 26; ++i) {
        EXPECT_EQ(bank[i].count, counts[i - 1]) << i;
        // Each choice, the last one included, is closed by a full-width semicolon, so counting
        // that character counts the choices. The check on the page HTML below makes sure that it
        // never reaches the screen.
        EXPECT_EQ(bank[i].choices.count(QChar(0xFF1B)), counts[i - 1]) << i;
        EXPECT_TRUE(bank[i].choices.startsWith(QStringLiteral("a. "))) << i;
    }
    EXPECT_EQ(bank[1].stem.count(QStringLiteral("<tr>")), 6);
    EXPECT_TRUE(bank[11].stem.contains(QStringLiteral("rowspan=2")));
    EXPECT_TRUE(bank[15].stem.contains(QStringLiteral("<font color=#000080>")));
    EXPECT_FALSE(judgementProblemHtml(3, bank[3]).contains(QChar(0xFF1B)));
}

TEST(JudgementRules, ProblemsOneAndTwoComeFirstAndEachPartIsDrawnWithinItself)
{
    SeededRandom random(214);
    installRandomSource(&random);
    const QVector<int> order = judgementOrder();
    installRandomSource(nullptr);
    ASSERT_EQ(order.size(), 45);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 2);
    // Entry 0 is unused, positions 1 to 26 hold the problems and 27 to 44 the figures. Sorting
    // each part and comparing it with an unbroken run of numbers proves that nothing is missing,
    // repeated or moved to the other part.
    QList<int> problems(order.begin() + 1, order.begin() + 27);
    QList<int> figures(order.begin() + 27, order.end());
    std::sort(problems.begin(), problems.end());
    std::sort(figures.begin(), figures.end());
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(problems[i], i + 1);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(figures[i], i + 27);
}

TEST(JudgementRules, ARatingLinkGivesItsLevelAndAnyOtherLinkNothing)
{
    // The folder a1 or a2 picks the page and the file name gives the level, also when the link has
    // been resolved against about:blank. In the invalid rows page and level are only fillers and
    // are not compared.
    const struct {
        const char* html;
        bool valid;
        RatingPage page;
        const char* level;
    } cases[] = {
        {"<a href=\"/a1/3.asp\">030%</a>", true, RatingPage::Difficulty, "3"},
        {"<a href=\"about:blank/a2/10.asp\">100%</a>", true, RatingPage::Confidence, "10"},
        {"<a href=/a2/0.asp>000%</a>", true, RatingPage::Confidence, "0"},
        {"<a href=\"/a3/3.asp\">x</a>", false, RatingPage::Difficulty, ""},
        {"<a name=top>x</a>", false, RatingPage::Difficulty, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const RatingLink link = ratingLink(QString::fromLatin1(c.html));
        EXPECT_EQ(link.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(link.page, c.page);
            EXPECT_EQ(link.level, QString::fromLatin1(c.level));
        }
    }
    const QString page = ratingPageHtml(RatingPage::Difficulty, 4);
    // Levels 0 to 10 make eleven links, in steps of ten per cent.
    EXPECT_EQ(page.count(QStringLiteral("<a href=/a1/")), 11);
    EXPECT_TRUE(page.contains(QStringLiteral("<a href=/a1/10.asp>100%</a>")));
}

namespace {

class JudgementRun : public PictureWindowTest {
protected:
    FrmTest214* open()
    {
        QList<tools::PackPicture> pictures;
        // The figures carry item numbers 27 to 44. Each one shifts its rectangle down by a pixel,
        // so no two pictures are alike.
        for (int i = 27; i <= 44; ++i) {
            tools::Raster r(577, 596, 0x000000);
            r.drawRect(QRect(60, 80 + i, 400, 300), tools::Raster::fromHsv(i * 19, 180, 220), 0xffffff);
            pictures.append({r, false, 0});
        }
        const tools::BuiltPicturePack pack = servePack(214, pictures);
        QStringList texts;
        // A problem's item text is just its number of choices, while a figure's text is built from
        // the ends in the pack. Together they give 26 + 18 = 44 items.
        for (int i = 1; i <= 26; ++i)
            texts << QString::number(judgementProblems()[i].count);
        QStringList figures(18, QStringLiteral("8"));
        texts += tools::itemTextsWithEnds(pack.ends, figures);
        return openFetched<FrmTest214>(214, texts, 9);
    }
    // Clicks the link of a page's level in the real pane and waits until it was read.
    void clickLink(FrmTest214* w, const QString& href, const std::function<bool()>& read)
    {
        // The selector compares the href as written in the page, so it must be given in that form.
        // If nothing matches, the script fails in the pane and the test notices only when the wait
        // below runs out.
        w->WBItem()->runScript(QStringLiteral("document.querySelector('a[href=\"%1\"]').click()").arg(href));
        ASSERT_TRUE(platform::waitUntil(read, 5000));
    }
};

} // namespace

TEST_F(JudgementRun, AnswersRatingsAndTimeOutsGoInItemNumberOrder)
{
    ScriptedTips tips;
    // Each answer is tied to the heading of its tip, for the part before position 1 and the part
    // before position 27.
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第一部分测验"));
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("第二部分测验"));
    FrmTest214* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(), QStringLiteral("DOING."));
    // Pictures are indexed by item number, so the first figure is at 27 and entry 0 is unused.
    ASSERT_EQ(w->Img().size(), 45);
    EXPECT_TRUE(w->Img().at(27).width() == 577);
    advanceClock(clock(), 1000);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_TRUE(w->itemHtml().contains(judgementProblems()[1].stem));
    EXPECT_TRUE(w->PicSel(3)->isVisible());
    EXPECT_FALSE(w->PicSel(4)->isVisible());
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("FrmTest214-problem")).isEmpty());
    // The third box answers 3 after 4000 ms, which returns as 03 in the answers and as 3@4000@ in
    // the log.
    clickAt(w->PicSel(2), 4000);
    advanceClock(clock(), 600);
    ASSERT_TRUE(w->isItemLive());
    EXPECT_TRUE(w->itemHtml().contains(judgementProblems()[2].stem));

    // A rating page put up over problem 2: its links record the levels, nothing else does.
    w->RatingPageShow(RatingPage::Difficulty);
    clickLink(w, QStringLiteral("/a1/3.asp"), [&] { return w->ratingOf(2) == QStringLiteral("3"); });
    w->RatingPageShow(RatingPage::Confidence);
    clickLink(w, QStringLiteral("/a2/7.asp"), [&] { return w->ratingOf(2) == QStringLiteral("3#7"); });
    w->WBItem()->runScript(QStringLiteral("document.body.click()"));
    // No change is expected here, so there is nothing to wait for; the short pump gives a wrongly
    // recorded rating time to show up.
    platform::pumpFor(50);
    EXPECT_EQ(w->ratingOf(2), QStringLiteral("3#7"));
    EXPECT_EQ(w->WBItem()->url().toString(), QStringLiteral("about:blank"));
    clickAt(w->PicSel(0), 2500);
    advanceClock(clock(), 600);

    // Position 3 runs out after 110 s.
    ASSERT_TRUE(w->isItemLive());
    // From position 3 on the problems are shuffled, so the item number has to be looked up before
    // its stored answer can be read.
    const int third = w->itemIndex(3);
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 10000);
    EXPECT_EQ(rs().ItemAnswers[third], 10);
    EXPECT_NEAR(rs().ItemTimes[third], 110000, 50);
    advanceClock(clock(), 600);

    for (int position = 4; position < 44; ++position) {
        ASSERT_TRUE(w->isItemLive()) << position;
        // Alternates between the first two boxes, which even the problems with the fewest choices
        // have.
        clickAt(w->PicSel(position % 2), 1000);
        advanceClock(clock(), 600);
    }
    EXPECT_EQ(w->PicShow()->backColor(), QColor(Qt::black)); // a figure item
    // The last item, unanswered, reaches its own time-out within its budget.
    ASSERT_TRUE(w->isItemLive());
    for (int tick = 0; tick < 11; ++tick)
        advanceClock(clock(), 10000);
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(rs().ItemAnswers[w->itemIndex(44)], 10);
    EXPECT_EQ(answers().left(4), QStringLiteral("0301"));
    ASSERT_EQ(uploads().size(), 1);
    const QString log = uploads().at(0);
    // Each item's field is answer@time@rating, closed by /0a. Item 2 therefore reads 1@2500@3#7,
    // and item 1, which was never rated, has nothing after its second @.
    EXPECT_TRUE(log.startsWith(QStringLiteral("member01(77) 214 44 3@4000@/0a1@2500@3#7/0a"))) << log.toStdString();
    // The closing /0a brings one letter a per item, so the count, less any in the member name,
    // must be 44.
    EXPECT_EQ(log.count(QLatin1Char('a')) - QStringLiteral("member01").count(QLatin1Char('a')), 44);
}

TEST_F(JudgementRun, TheFourthTimeOutAbandonsTheRun)
{
    ScriptedTips tips;
    // One confirmation is enough, since the run ends long before the second part and its tip.
    tips.answer(platform::TipBoxAnswer::Confirm);
    FrmTest214* w = open();
    ASSERT_NE(w, nullptr);
    advanceClock(clock(), 1000);
    for (int position = 1; position <= 4; ++position) {
        ASSERT_TRUE(w->isItemLive()) << position;
        // Eleven ticks of 10 s take the item to its 110 s limit without a click.
        for (int tick = 0; tick < 11; ++tick)
            advanceClock(clock(), 10000);
        if (position < 4)
            EXPECT_EQ(state(), QStringLiteral("DOING."));
        advanceClock(clock(), 600);
    }
    platform::pump();
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}
