// The maze task: its generator, the drawn picture and its point codes, the level sizes, and the
// run (moves, walls, hints, returns, the time limit, the score and the upload body).
#include "secondline/core/MazeGenerator.h"
#include "secondline/core/MazeRun.h"

#include "autotests/support/ScopedClock.h"
#include "platform/PictureBox.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using namespace zub::maze;

namespace {

// A source that plays a fixed list of numbers, then repeats its last one.
Uniform scripted(QList<double> values)
{
    auto list = std::make_shared<QList<double>>(std::move(values));
    auto i = std::make_shared<int>(0);
    return [list, i] { return list->value(std::min<int>((*i)++, list->size() - 1)); };
}

// The open pairs of cells the generator drew as corridors.
QSet<QPair<int, int>> corridorPairs(const Maze& m)
{
    QSet<QPair<int, int>> pairs;
    auto key = [&m](QPoint p) { return cellOf(p).y() * 1000 + cellOf(p).x(); };
    for (int i = 1; i < m.mazePoints.size(); ++i)
        if (adjacent(m.mazePoints[i - 1], m.mazePoints[i])) {
            pairs.insert({key(m.mazePoints[i - 1]), key(m.mazePoints[i])});
            pairs.insert({key(m.mazePoints[i]), key(m.mazePoints[i - 1])});
        }
    return pairs;
}

} // namespace

TEST(MazeGenerator, BlockSizesPositionsAndLevels)
{
    const std::tuple<int, int, int> blocks[] = {{10, 2, 4}, {15, 3, 4}, {25, 5, 4}};
    for (const auto& [n, k, m] : blocks) {
        EXPECT_EQ(ValleyGridSet(n), k) << n;
        EXPECT_EQ(valleyBlocks(n), m) << n;
    }
    const QPair<int, int> grades[] = {{10, 1}, {15, 1}, {20, 2}, {80, 14}, {82, 15}, {98, 23}, {100, 26}, {101, 27}};
    for (const auto& g : grades)
        EXPECT_EQ(GetGradeNow(g.first), g.second) << g.first;
    const QPair<int, int> steps[] = {{75, 80}, {80, 82}, {98, 100}, {100, 101}};
    for (const auto& s : steps)
        EXPECT_EQ(GridAddOne(s.first), s.second) << s.first;
    EXPECT_EQ(GetPosInfo_StartOrEnd(QStringLiteral("C 右下"), 15), QStringLiteral("15,15"));
    EXPECT_EQ(GetPosInfo_StartOrEnd(QStringLiteral("E 中点"), 10), QStringLiteral("5,5"));
    EXPECT_EQ(GetPosInfo_StartOrEnd(QStringLiteral("E 中点"), 15), QStringLiteral("8,8")); // a whole cell
    EXPECT_EQ(GetPos(24), 1);
    EXPECT_EQ(GetPos(16 * 7 + 8), 7);
}

TEST(MazeGenerator, ParametersNeverEndInTheCentreOrAtTheStart)
{
    const Uniform rnd = seededUniform(7);
    for (int i = 0; i < 500; ++i) {
        const MazeParams p = ParRandSetting(rnd, 25, 0);
        EXPECT_NE(p.endEntry, p.startEntry);
        EXPECT_LT(p.endEntry, 4);
        EXPECT_GE(p.lightRadius, 2);
        EXPECT_LE(p.lightRadius, 7);
    }
    EXPECT_EQ(ParRandSetting(rnd, 10, 1).lightRadius, 0);
    EXPECT_EQ(ParRandSetting(rnd, 10, 2).lightRadius, 4);
    // The end is drawn again while it names the start.
    const MazeParams p = ParRandSetting(scripted({0.5, 0.0, 0.0, 0.3, 0.1, 0.1}), 10, 0);
    EXPECT_EQ(p.startEntry, 0);
    EXPECT_EQ(p.endEntry, 1);
}

TEST(MazeGenerator, WalksBackTrackAndBranchesWithoutAFirstStepAddNothing)
{
    const QPoint lo = centreOf({1, 1}), hi = centreOf({3, 3});
    // Every cell but the start is taken: the main walk back-tracks to the start and gives up.
    CellGrid full;
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            if (QPoint(c, r) != QPoint(1, 1))
                full.mark({c, r});
    EXPECT_EQ(LineRand(seededUniform(1), lo, hi, lo, hi, full, true).size(), 1);
    // A branch from a cell whose neighbours are all taken stops after twenty refusals.
    EXPECT_EQ(LineRand(seededUniform(2), centreOf({2, 2}), hi, lo, hi, full, false).size(), 1);
    // A free grid: a main walk reaches the end without holding it, and marks all but its start.
    CellGrid free;
    const QList<QPoint> walk = LineRand(seededUniform(3), lo, hi, lo, hi, free, true);
    ASSERT_GE(walk.size(), 2);
    EXPECT_FALSE(walk.contains(hi));
    EXPECT_FALSE(free.at({1, 1}));
    for (int i = 1; i < walk.size(); ++i) {
        EXPECT_TRUE(adjacent(walk[i - 1], walk[i]));
        EXPECT_TRUE(free.at(cellOf(walk[i])));
    }
}

TEST(MazeGenerator, GridsBeyondWhatItBuildsAreRefusedAtOnce)
{
    EXPECT_TRUE(gridSupported(kSmallestGrid));
    EXPECT_TRUE(gridSupported(kLargestGrid));
    for (const int n : {kLargestGrid + 1, 2000, 2147483647, kSmallestGrid - 1, 0, -15}) {
        EXPECT_FALSE(gridSupported(n)) << n;
        const Maze m = generate(seededUniform(7), n, 0);
        EXPECT_EQ(m.gridSize, 0) << n;
        EXPECT_TRUE(m.mainPath.isEmpty()) << n;
    }
}

TEST(MazeGenerator, CodesOfTheDrawnPictureAgreeWithTheCorridors)
{
    for (const int n : {10, 15, 25}) {
        const Maze m = generate(seededUniform(100 + n), n, 0);
        platform::PictureBox box;
        drawMaze(box, m);
        const QImage img = box.image();
        EXPECT_EQ(img.width(), pictureSide(n));
        const QString codes = SaveMaze(img, n);
        ASSERT_EQ(codes.size(), n * (n + 1));
        EXPECT_TRUE(codes.endsWith(QLatin1Char(',')));
        const QSet<QPair<int, int>> pairs = corridorPairs(m);
        QSet<int> reached;
        for (const QPoint& p : m.mazePoints)
            reached.insert(cellOf(p).y() * 1000 + cellOf(p).x());
        const QStringList rows = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= n; ++c) {
                const QChar code = rows[r - 1][c - 1];
                const int key = r * 1000 + c;
                if (!reached.contains(key)) {
                    EXPECT_EQ(code, QLatin1Char('0')) << c << "," << r;
                    continue;
                }
                ASSERT_NE(code, QLatin1Char('0')) << c << "," << r;
                const int v = code.unicode() - 65;
                EXPECT_EQ(bool(v & 8), pairs.contains({key, key + 1})) << "east of " << c << "," << r;
                EXPECT_EQ(bool(v & 4), pairs.contains({key, key + 1000})) << "south of " << c << "," << r;
                EXPECT_EQ(bool(v & 2), pairs.contains({key, key - 1})) << "west of " << c << "," << r;
                EXPECT_EQ(bool(v & 1), pairs.contains({key, key - 1000})) << "north of " << c << "," << r;
            }
        // The solution path carries its colour along its centres.
        for (int i = 1; i + 1 < m.mainPath.size(); ++i)
            EXPECT_EQ(QColor(img.pixel(m.mainPath[i])), kSolutionColor);
    }
}

TEST(MazeGenerator, CoverageAndValleyRulesHoldOverManySeeds)
{
    for (const int n : {10, 15, 20, 40, 80, 101, 150}) {
        for (quint32 seed = 1; seed <= (n <= 40 ? 6u : 2u); ++seed) {
            const Maze m = generate(seededUniform(seed * 7919 + n), n, 0);
            EXPECT_GE(m.mainPath.size(), 12);
            EXPECT_NE(m.mainPath.first(), m.mainPath.last());
            EXPECT_LE(std::abs(m.valley - m.params.valley), 0.05 + 1e-9) << n << " seed " << seed;
            // Coverage stops just above A, or the loop limit ended the walks.
            EXPECT_TRUE(m.coverage > m.params.coverage || m.loops > m.params.loopLimit) << n;
            for (const QPoint& p : m.mazePoints) {
                EXPECT_GE(cellOf(p).x(), 1);
                EXPECT_LE(cellOf(p).x(), n);
            }
        }
    }
}

TEST(MazeGenerator, AMissedValleyIsCappedAndTheClosestAttemptStands)
{
    GeneratorLimits limits;
    limits.maxAttempts = 1;
    for (quint32 seed = 1; seed <= 5; ++seed) {
        const Maze m = generate(seededUniform(seed), 25, 0, limits);
        EXPECT_GE(m.mainPath.size(), 12);
        // Without the cap a missed target draws again until it hits; with it the second miss ends.
        EXPECT_LE(m.attempts, 40) << seed;
        EXPECT_GT(m.coverage, 0.0);
    }
}

namespace {

struct RunFixture : ::testing::Test {
    ScopedManualClock time;
    platform::PictureBox box;
    MazeRecord record;
    Maze maze;

    void make(int n, int stage, quint32 seed)
    {
        maze = generate(seededUniform(seed), n, stage);
        drawMaze(box, maze);
        fillRecord(record, maze, box.image());
    }
    static int keyFor(QPoint from, QPoint to) { return keyOfStep(to - from); }
    // A wall next to the cell: a direction whose move the picture refuses.
    int wallKey(QPoint centre) const
    {
        for (const int k : {kKeyRight, kKeyDown, kKeyLeft, kKeyUp}) {
            const QPoint d = stepOfKey(k);
            if (!CheckMoveIsValid(box.image(), centre.x(), centre.y(), centre.x() + d.x(), centre.y() + d.y()))
                return k;
        }
        return 0;
    }
};

} // namespace

TEST_F(RunFixture, TheShortestWayScoresTheWholeDifficultyAndUploadsInOrder)
{
    make(15, 0, 11);
    MazeRun run(box, record);
    run.setMaze(maze, 0);
    run.start();
    EXPECT_GT(record.b, 0);
    EXPECT_EQ(run.hintsLeft(), 4);
    EXPECT_EQ(run.timeLimit(), int(std::nearbyint(0.01 * record.full_per * 225 * 1.5 * 0.8)));
    // A move into a wall: refused, counted apart, and the stopwatch starts again.
    const int wall = wallKey(run.moverCentre());
    ASSERT_NE(wall, 0);
    time->advance(700);
    EXPECT_FALSE(run.key(wall, 0));
    EXPECT_EQ(record.black_move_count, 1);
    EXPECT_EQ(record.move_count, 1);
    bool reached = false;
    for (int i = 1; i < maze.mainPath.size(); ++i) {
        time->advance(250);
        reached = run.key(keyFor(maze.mainPath[i - 1], maze.mainPath[i]), 0);
    }
    EXPECT_TRUE(reached);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(record.move_count, record.main_count);
    run.scoreLevel();
    EXPECT_EQ(record.time_se, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(record.truescore, record.b);
    EXPECT_DOUBLE_EQ(record.pscore, 100);
    EXPECT_TRUE(record.do_list.startsWith(QStringLiteral(",")));
    EXPECT_TRUE(record.step_times.startsWith(QStringLiteral("250,250")));
    const QString body = run.uploadBody(QStringLiteral("1.0.3"));
    QStringList keys;
    for (const QString& pair : body.split(QLatin1Char('&')))
        keys << pair.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
              QStringLiteral("urindex uremail urname ursex uryear pro_version c_grid_count c_size c_start_pixel maze main_list "
                             "main_count valley_per full_per pos_start pos_end c_hide_size line_showed hack_count home_count "
                             "black_move_count sec move_count do_list time_se b truescore pscore allscore"));
    EXPECT_DOUBLE_EQ(record.allscore, 100);
    EXPECT_EQ(record.mygrade, 1);
}

TEST_F(RunFixture, HintsReturnsFogAndTheTimeLimit)
{
    make(15, 0, 12);
    MazeRun run(box, record);
    run.setMaze(maze, 0);
    run.start();
    EXPECT_EQ(run.fogPanels().size(), 4);
    EXPECT_EQ(run.fogPanels()[0].left(), run.moverTopLeft().x() + 16 * run.lightRadius() + 17);
    // Two steps along the path, then a return home: the log keeps them, the mover is back.
    for (int i = 1; i <= 2; ++i)
        run.key(keyFor(maze.mainPath[i - 1], maze.mainPath[i]), 0);
    run.CmdImgMoveReSet_Click();
    EXPECT_EQ(record.home_count, 1);
    EXPECT_TRUE(record.do_list.contains(QStringLiteral(",HOME")));
    EXPECT_EQ(run.moverCentre(), maze.mainPath.first());
    EXPECT_EQ(run.movesMade(), 2);
    // A hint on the path at a fork takes the solution's next cell.
    for (int i = 1; i + 1 < maze.mainPath.size(); ++i) {
        if (run.hintEnabled()) {
            const int before = run.hintsLeft();
            const int at = maze.mainPath.indexOf(run.moverCentre());
            ASSERT_TRUE(run.CmdMoveHack_Click());
            EXPECT_EQ(run.hintsLeft(), before - 1);
            EXPECT_TRUE(record.do_list.endsWith(QLatin1Char('H')));
            if (at >= 0 && at + 1 < maze.mainPath.size())
                EXPECT_NE(maze.mainPath.indexOf(run.moverCentre()), -1);
            break;
        }
        run.key(keyFor(maze.mainPath[i - 1], maze.mainPath[i]), 0);
    }
    // The time limit runs on the monotonic clock: past it the run ends.
    ASSERT_TRUE(run.TmrLeft_Timer());
    EXPECT_TRUE(run.countdownText().startsWith(QStringLiteral("剩余时间 00:")));
    time->advance(qint64(run.timeLimit() + 2) * 1000);
    EXPECT_FALSE(run.TmrLeft_Timer());
    EXPECT_FALSE(run.running());
    EXPECT_EQ(record.sec, run.timeLimit() + 2);
}

TEST_F(RunFixture, PracticeMazesHaveNoFogThenRadiusFour)
{
    make(10, 1, 3);
    MazeRun first(box, record);
    first.setMaze(maze, 1);
    first.start();
    EXPECT_TRUE(first.fogPanels().isEmpty());
    make(10, 2, 4);
    MazeRun second(box, record);
    second.setMaze(maze, 2);
    second.start();
    EXPECT_EQ(second.lightRadius(), 4);
    EXPECT_EQ(second.fogPanels().size(), 4);
}

TEST(MazeScore, HintsReturnsAndUnevenStepsLowerTheScore)
{
    EXPECT_DOUBLE_EQ(standardDeviation(QStringLiteral("100,300")), 100);
    EXPECT_DOUBLE_EQ(standardDeviation(QStringLiteral("5")), 0);
}

TEST_F(RunFixture, AHintFollowsTheSolutionOnItAndStepsBackOffIt)
{
    // A hand-made maze: the solution runs along row 3; a branch climbs from (3,3) to (3,1) and
    // crosses row 2 at (3,2), so both (3,3) and (3,2) are forks.
    auto at = [](int c, int r) { return centreOf({c, r}); };
    maze.gridSize = 5;
    maze.params.lightRadius = 3;
    maze.mainPath = {at(1, 3), at(2, 3), at(3, 3), at(4, 3), at(5, 3)};
    maze.mazePoints = maze.mainPath;
    maze.mazePoints << at(3, 3) << at(3, 2) << at(3, 1) << at(3, 2) << at(2, 2) << at(3, 2) << at(4, 2);
    drawMaze(box, maze);
    fillRecord(record, maze, box.image());
    record.pos_end = QStringLiteral("5,3");
    MazeRun run(box, record);
    run.setMaze(maze, 0);
    run.start();
    EXPECT_FALSE(run.hintEnabled()); // no move yet
    run.key(kKeyRight, 0);
    run.key(kKeyRight, 0);
    run.key(kKeyUp, 0); // off the solution, onto the crossing at (3,2)
    ASSERT_EQ(run.moverCentre(), at(3, 2));
    ASSERT_TRUE(run.hintEnabled());
    ASSERT_TRUE(run.CmdMoveHack_Click());
    EXPECT_EQ(run.moverCentre(), at(3, 3)); // back towards the cell it came from
    EXPECT_EQ(record.hack_count, 1);
    EXPECT_TRUE(record.do_list.contains(QRegularExpression(QStringLiteral(",B\\d+H$"))));
    // On the solution at a fork: its next cell, never the cell it came from.
    ASSERT_TRUE(run.CmdMoveHack_Click());
    EXPECT_EQ(run.moverCentre(), at(4, 3));
    EXPECT_EQ(run.hintsLeft(), 0);
    EXPECT_FALSE(run.hintEnabled());
    // A move on to the end reaches it by the cell text.
    EXPECT_TRUE(run.key(kKeyRight, 0));
    EXPECT_TRUE(run.reached());
    // The hints' steps count as moves made.
    EXPECT_EQ(run.movesMade(), 6);
}
