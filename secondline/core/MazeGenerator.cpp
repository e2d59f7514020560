/*
 * Generates a random maze, draws it and reads it back as text. generate draws parameters, walks
 * the solution path with LineRand until GetValley lands near its target, then grows branches from
 * points already taken until coverage, the loop limit or a failed origin search ends it. drawMaze
 * turns the point list into corridors on a black picture. SaveMaze derives the cell codes from
 * that picture's pixels, not from the points, so drawing must come first, and black means wall.
 * Generation takes its randomness from the passed Uniform, so the number and order of draws decide
 * what a seed produces.
 */
#include "secondline/core/MazeGenerator.h"

#include "common/Numeric.h"
#include "platform/Surface.h"

#include <QPainter>

#include <cmath>
#include <memory>
#include <random>

namespace zub::maze {

using common::num::roundHalfEven;

namespace {

// pick draws from this table and the next with a count of 10; a table that changes length needs
// its call in ParRandSetting changed too.
const double kCoverageTargets[] = {.65, .75, .80, .85, .90, .93, .95, .96, .97, .98};
const double kValleyTargets[] = {.25, .35, .45, .50, .55, .60, .65, .70, .75, .85};

// Maps a draw to an index from 0 to count - 1, for example 0.79 with 5 to 3; the clamp catches a
// draw of exactly 1.
int pick(const Uniform& rnd, int count) { return std::clamp(int(std::floor(count * rnd())), 0, count - 1); }

bool isBlack(const QImage& image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return true; // outside the picture there is nothing but wall
    // The mask drops the alpha byte, which an opaque black pixel has set.
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

} // namespace

Uniform seededUniform(quint32 seed)
{
    // The engine is shared, so copies of the returned function continue one sequence instead of
    // each repeating it.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::generate_canonical<double, 32>(*engine); };
}

QStringList positionEntries()
{
    // startEntry and endEntry are indexes into this list, and GetPosInfo_StartOrEnd reads only the
    // first letter. The centre must stay last, because the end is picked from the first four.
    return {QStringLiteral("A 左上"), QStringLiteral("B 右上"), QStringLiteral("C 右下"), QStringLiteral("D 左下"),
            QStringLiteral("E 中点")};
}

MazeParams ParRandSetting(const Uniform& rnd, int gridSize, int practiceStage)
{
    MazeParams p;
    // Stages 1 and 2 fix the radius and use up no random number; otherwise it is 2 to 7, with the
    // two outer values half as likely.
    p.lightRadius = practiceStage == 1 ? 0 : practiceStage == 2 ? 4 : int(roundHalfEven(2 + 5 * rnd()));
    p.startEntry = pick(rnd, 5);
    // Only corners are drawn for the end, so the centre can be a start but never an end; the loop
    // keeps the two apart.
    do
        p.endEntry = pick(rnd, 4);
    while (p.endEntry == p.startEntry);
    p.coverage = kCoverageTargets[pick(rnd, 10)];
    p.valley = kValleyTargets[pick(rnd, 10)];
    p.loopLimit = std::sqrt(double(gridSize)) * 300;
    return p;
}

QString GetPosInfo_StartOrEnd(const QString& entry, int n)
{
    const QString letter = entry.left(1);
    auto pos = [](int x, int y) { return QString::number(x) + QLatin1Char(',') + QString::number(y); };
    if (letter == QLatin1String("A"))
        return pos(1, 1);
    if (letter == QLatin1String("B"))
        return pos(n, 1);
    if (letter == QLatin1String("C"))
        return pos(n, n);
    if (letter == QLatin1String("D"))
        return pos(1, n);
    if (letter == QLatin1String("E"))
        return pos((n + 1) / 2, (n + 1) / 2); // a whole cell, also on an odd grid
    return pos(1, 1);
}

QPoint cellOfPosition(const QString& position)
{
    const QStringList p = position.split(QLatin1Char(','));
    return QPoint(p.value(0).toInt(), p.value(1).toInt());
}

// Pixels 17 to 31 give 1. Halves go to the even number, so 32 and 48 both give 2.
int GetPos(int pixel) { return int(roundHalfEven((pixel - 8) / 16.0)); }

int ValleyGridSet(int n) { return n > 20 ? 5 : int(roundHalfEven(n / 5.0)); }

// Rounding can push the last block past the edge: 18 cells give side 4 and 3.5 blocks, rounded to
// 4, so the last diagonal runs from 16 to 19.
int valleyBlocks(int n)
{
    const int k = ValleyGridSet(n);
    return k > 0 ? int(roundHalfEven(double(n) / k - 1)) : 0;
}

int pictureSide(int n) { return int(roundHalfEven(16 * n + 35.2)); }

// Steps to random free neighbours and returns the points of the walk, start first. The main walk
// backs out of dead ends and stops on reaching the end; a branch stops after 21 rejected steps in
// a row and ignores the end argument. A main walk that is shut in returns its start alone, which
// generate discards as too short.
QList<QPoint> LineRand(const Uniform& rnd, QPoint start, QPoint end, QPoint minPoint, QPoint maxPoint,
                       CellGrid& occupancy, bool mainWalk)
{
    // Cells given up while backing out stay marked in this copy, so they are not tried again, yet
    // they never reach the caller's grid.
    CellGrid work = occupancy;
    QList<QPoint> list{start};
    QPoint cur = start;
    int tries = 0;
    auto inBounds = [&](QPoint p) {
        return p.x() >= minPoint.x() && p.y() >= minPoint.y() && p.x() <= maxPoint.x() && p.y() <= maxPoint.y();
    };
    const QPoint up(0, -kCell), down(0, kCell), left(-kCell, 0), right(kCell, 0);
    for (;;) {
        QPoint cand;
        // A candidate on the current point or outside is drawn again without counting; every
        // row of the table offers at least one inside step on a grid of two or more cells.
        for (int draw = 0;; ++draw) {
            // Inside the grid each direction gets a quarter. On an edge the draw splits roughly
            // into thirds, and in a corner two of them fold together: at the top left, down gets
            // 0.66 and right the rest.
            const double r = rnd();
            const bool leftCol = cur.x() == minPoint.x(), rightCol = cur.x() == maxPoint.x();
            const bool topRow = cur.y() == minPoint.y(), bottomRow = cur.y() == maxPoint.y();
            QPoint step;
            if (leftCol)
                step = r <= 0.33 ? (topRow ? down : up) : r <= 0.66 ? (bottomRow ? up : down) : right;
            else if (topRow)
                step = r <= 0.33 ? down : r <= 0.66 ? left : (rightCol ? left : right);
            else if (bottomRow)
                step = r <= 0.33 ? up : r <= 0.66 ? left : (rightCol ? left : right);
            else if (rightCol) {
                // This second number is drawn only in the right column between its corners;
                // removing it would change the mazes that seeds produce.
                const double r2 = rnd();
                step = r2 <= 0.33 ? up : r2 <= 0.66 ? down : left;
            } else
                step = r > 0.75 ? right : r > 0.5 ? down : r > 0.25 ? left : up;
            cand = cur + step;
            if (cand != cur && inBounds(cand))
                break;
            if (draw > 10000)
                return list; // a grid of one cell: there is nowhere to go
        }
        ++tries;
        // The start is not marked in the grid during the main walk, so it has to be refused by
        // name.
        const bool taken = !work.at(cellOf(cand)) && !(mainWalk && cand == start);
        if (!taken) {
            if (!mainWalk) {
                if (tries > 20)
                    break;
            } else if (tries > 99) {
                if (list.size() == 1)
                    break;
                // tries is not reset here, so past 99 each further miss gives up one more point
                // until a step succeeds.
                list.removeLast();
                cur = list.last();
            }
            continue;
        }
        work.mark(cellOf(cand));
        // The end is neither in the returned list nor marked in occupancy; generate adds it to
        // both.
        if (mainWalk && cand == end)
            break;
        cur = cand;
        list.append(cand);
        tries = 0;
    }
    // The first point is skipped: a branch origin is taken already, and generate marks the main
    // path's start itself.
    for (int i = 1; i < list.size(); ++i)
        occupancy.mark(cellOf(list[i]));
    return list;
}

// The share of blocks whose diagonal meets the main path; a block's other cells are not looked at.
// With 20 cells there are 4 by 4 blocks of side 4, the first starting at cell 4, so 8 hits give
// 0.5.
double GetValley(const CellGrid& mainCells, int n)
{
    const int k = ValleyGridSet(n);
    const int m = valleyBlocks(n);
    if (m <= 0)
        return 0;
    int counted = 0;
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j)
            for (int d = 1; d <= k; ++d) {
                const QPoint cell(k * i + d - 1, k * j + d - 1);
                // A block reaching past the grid's edge counts only its cells inside it.
                if (cell.x() <= n && cell.y() <= n && mainCells.at(cell)) {
                    ++counted;
                    break;
                }
            }
    return double(counted) / (double(m) * m);
}

bool gridSupported(int gridSize) { return gridSize >= kSmallestGrid && gridSize <= kLargestGrid; }

Maze generate(const Uniform& rnd, int n, int practiceStage, const GeneratorLimits& limits,
              const std::function<void(int)>& progress)
{
    Maze maze;
    // The maze comes back without a path, while drawMaze needs a non-empty one, so a caller must
    // check before drawing.
    if (!gridSupported(n))
        return maze;
    maze.gridSize = n;
    const QPoint minPoint = centreOf(QPoint(1, 1)), maxPoint = centreOf(QPoint(n, n));
    CellGrid occupancy;
    struct Closest {
        bool valid = false;
        double miss = 0;
        MazeParams params;
        QList<QPoint> walk;
        double valley = 0;
    } closest;

    QList<QPoint> walk;
    QPoint start, end;
    for (;;) {
        ++maze.attempts;
        // Passing maxAttempts alone does not end the search: it goes on until some walk of at
        // least 11 points has been stored.
        const bool takeClosest = maze.attempts > limits.maxAttempts && closest.valid;
        if (takeClosest) {
            // The valley target keeps missing: the closest attempt stands.
            maze.params = closest.params;
            walk = closest.walk;
            maze.valley = closest.valley;
        } else {
            maze.params = ParRandSetting(rnd, n, practiceStage);
        }
        const QStringList entries = positionEntries();
        start = centreOf(cellOfPosition(GetPosInfo_StartOrEnd(entries[maze.params.startEntry], n)));
        end = centreOf(cellOfPosition(GetPosInfo_StartOrEnd(entries[maze.params.endEntry], n)));
        occupancy.clear();
        if (takeClosest) {
            // The grid was just cleared and this walk did not come from LineRand in this round, so
            // its cells are marked here.
            for (int i = 1; i < walk.size(); ++i)
                occupancy.mark(cellOf(walk[i]));
            break;
        }
        walk = LineRand(rnd, start, end, minPoint, maxPoint, occupancy, true);
        // Ten points leave no branch origin outside the last ten before the end: too short too.
        if (walk.size() < 11)
            continue;
        CellGrid mainCells(n);
        mainCells.mark(cellOf(start));
        for (const QPoint& p : walk)
            mainCells.mark(cellOf(p));
        mainCells.mark(cellOf(end));
        const double valley = roundHalfEven(GetValley(mainCells, n), 3);
        const double miss = std::abs(valley - maze.params.valley);
        // The tiny extra lets a miss of exactly 0.05 pass: in doubles, 0.65 - 0.60 comes out
        // slightly above 0.05.
        if (miss > 0.05 + 1e-9) {
            if (!closest.valid || miss < closest.miss)
                closest = {true, miss, maze.params, walk, valley};
            continue;
        }
        maze.valley = valley;
        break;
    }

    maze.mainPath = walk;
    maze.mainPath.append(end);
    maze.mazePoints = maze.mainPath;
    // Both are marked before any branch grows, so that no branch runs through the start or end
    // cell.
    occupancy.mark(cellOf(start));
    occupancy.mark(cellOf(end));
    const int mainCount = int(maze.mainPath.size());

    qint64 adjacentPairs = 0;
    // Counts the steps drawMaze will draw, since it applies the same test to the same list.
    for (int i = 1; i < maze.mazePoints.size(); ++i)
        adjacentPairs += adjacent(maze.mazePoints[i - 1], maze.mazePoints[i]) ? 1 : 0;
    const double cells = double(n) * n;
    int loops = 0;
    QPoint origin;
    auto chooseOrigin = [&]() -> bool {
        const int u = int(maze.mazePoints.size());
        for (qint64 draw = 0; draw < limits.maxOriginDraws; ++draw) {
            // Positions are 1-based, hence 0 becomes 1. With 30 main points, 1 to 19 and the
            // branch points after 30 qualify; 20 to 30 do not, which keeps branch origins off the
            // last stretch before the end.
            int a = int(roundHalfEven(u * rnd()));
            if (a == 0)
                a = 1;
            if ((a > mainCount || a < mainCount - 10) && occupancy.at(cellOf(maze.mazePoints[a - 1]))) {
                origin = maze.mazePoints[a - 1];
                return true;
            }
        }
        return false;
    };
    bool more = true;
    // The first pass grows nothing: it measures the main path and picks an origin, so a long path
    // can meet the target without branches. It still counts as a loop.
    for (bool first = true;; first = false) {
        if (!first) {
            const QList<QPoint> branch = LineRand(rnd, origin, end, minPoint, maxPoint, occupancy, false);
            if (branch.size() >= 2) {
                // The list's last point and the new origin may happen to be neighbours; drawMaze
                // then opens a passage between them, so the pair counts.
                adjacentPairs += adjacent(maze.mazePoints.last(), branch.first()) ? 1 : 0;
                maze.mazePoints.append(branch.first());
                for (int i = 1; i < branch.size(); ++i) {
                    adjacentPairs += adjacent(branch[i - 1], branch[i]) ? 1 : 0;
                    maze.mazePoints.append(branch[i]);
                }
            }
        }
        // For example, 260 steps on a 20 by 20 grid give 0.65.
        maze.coverage = adjacentPairs / cells;
        more = chooseOrigin();
        // Can pass 100 in the last round, because growth goes on until the target is exceeded.
        if (progress)
            progress(int(roundHalfEven(100 * maze.coverage / maze.params.coverage)));
        ++loops;
        if (!more || loops > maze.params.loopLimit || maze.coverage > maze.params.coverage)
            break;
    }
    maze.loops = loops;
    if (progress)
        progress(0);
    return maze;
}

namespace {

QImage pictureOf(int side, const std::function<void(QPainter&)>& draw)
{
    QImage img(side, side, QImage::Format_RGB32);
    // White ground leaves no black in the pictures built here, which isBlack would read as wall
    // once they are painted into a maze.
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return img;
}

} // namespace

QImage startPicture()
{
    return pictureOf(16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 150, 60));
        p.drawRect(7, 9, 2, 6);
        p.setBrush(QColor(230, 60, 140));
        for (const QPoint c : {QPoint(8, 3), QPoint(4, 6), QPoint(12, 6), QPoint(6, 10), QPoint(10, 10)})
            p.drawEllipse(c, 3, 3);
        p.setBrush(QColor(250, 210, 40));
        p.drawEllipse(QPoint(8, 7), 2, 2);
    });
}

QImage endPicture()
{
    return pictureOf(16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 30));
        p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(8, 1), QPoint(15, 8)}));
        p.setBrush(QColor(210, 170, 100));
        p.drawRect(3, 8, 10, 7);
        p.setBrush(QColor(90, 60, 30));
        p.drawRect(7, 10, 3, 5);
    });
}

QImage moverPicture()
{
    QImage img = pictureOf(15, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 210, 0));
        p.drawEllipse(QRect(0, 0, 15, 15));
        p.setBrush(QColor(60, 40, 20));
        p.drawRect(4, 4, 2, 2);
        p.drawRect(9, 4, 2, 2);
        p.drawRect(4, 9, 7, 1);
        p.drawRect(3, 8, 1, 1);
        p.drawRect(11, 8, 1, 1);
    });
    return img;
}

// Index 0 draws the solution line; any other index repaints the same segments in the corridor
// colour, which hides it. The solution pen width stays set on the surface afterwards.
void CmdMainShow_Click(platform::Surface& picture, const QList<QPoint>& mainPath, int index)
{
    picture.setDrawWidth(kSolutionPen);
    picture.setDrawStyle(platform::DrawStyle::Solid);
    const QColor colour = index == 0 ? kSolutionColor : kCorridorColor;
    for (int i = 1; i < mainPath.size(); ++i)
        if (adjacent(mainPath[i - 1], mainPath[i]))
            picture.Line(mainPath[i - 1].x(), mainPath[i - 1].y(), mainPath[i].x(), mainPath[i].y(), colour);
}

void drawMaze(platform::Surface& picture, const Maze& maze)
{
    const int side = pictureSide(maze.gridSize);
    picture.setScaleMode(platform::ScaleMode::Pixels);
    picture.resize(side, side);
    // Black is what isBlack takes for wall, so whatever the corridor lines do not cover stays
    // closed.
    picture.setBackColor(Qt::black);
    picture.Cls();
    picture.setDrawMode(platform::DrawMode::CopyPen);
    picture.setDrawStyle(platform::DrawStyle::Solid);
    picture.setDrawWidth(kCorridorPen);
    const QList<QPoint>& pts = maze.mazePoints;
    for (int i = 1; i < pts.size(); ++i)
        if (adjacent(pts[i - 1], pts[i]))
            picture.Line(pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y(), kCorridorColor);
    const QPoint endCell = cellOf(maze.mainPath.last());
    const QPoint startCell = cellOf(maze.mainPath.first());
    picture.PaintPicture(endPicture(), kCell * endCell.x(), kCell * endCell.y());
    CmdMainShow_Click(picture, maze.mainPath, 0);
    // The solution line runs to the centre of the end cell, so the end picture is painted again on
    // top; the start picture comes last for the same reason.
    picture.PaintPicture(endPicture(), kCell * endCell.x(), kCell * endCell.y());
    picture.PaintPicture(startPicture(), kCell * startCell.x(), kCell * startCell.y());
    picture.setDrawWidth(1);
}

bool CheckMoveIsValid(const QImage& picture, int x0, int y0, int x1, int y1)
{
    // In a horizontal move y0 equals y1, so a single black pixel on the way, ends included,
    // refuses it; the second loop does the same for vertical moves. In a slanted move a black
    // pixel counts only when the one facing it on the opposite side is black too.
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        if (isBlack(picture, x, y0) && isBlack(picture, x, y1))
            return false;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        if (isBlack(picture, x0, y) && isBlack(picture, x1, y))
            return false;
    return true;
}

// A cell whose centre is wall gives "0". Otherwise the open sides add up, right 8, down 4, left 2
// and up 1, and are counted on from "A": right and down make 12 and give "M", all four give "P".
// The grid's outer sides are never tested and stay closed.
QChar GetMazePointCode(const QImage& picture, int c, int r, int n)
{
    const QPoint p = centreOf(QPoint(c, r));
    if (isBlack(picture, p.x(), p.y()))
        return QLatin1Char('0');
    int v = 0;
    if (c < n && CheckMoveIsValid(picture, p.x(), p.y(), p.x() + kCell, p.y()))
        v += 8;
    if (r < n && CheckMoveIsValid(picture, p.x(), p.y(), p.x(), p.y() + kCell))
        v += 4;
    if (c > 1 && CheckMoveIsValid(picture, p.x(), p.y(), p.x() - kCell, p.y()))
        v += 2;
    if (r > 1 && CheckMoveIsValid(picture, p.x(), p.y(), p.x(), p.y() - kCell))
        v += 1;
    return QChar(65 + v);
}

QString SaveMaze(const QImage& picture, int n)
{
    QString text;
    // n rows of n codes, each row closed by a comma: 420 characters for 20 cells.
    text.reserve(n * (n + 1));
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c)
            text += GetMazePointCode(picture, c, r, n);
        text += QLatin1Char(',');
    }
    return text;
}

// Cells 1,1 and 2,1 become "/1,1/2,1"; an empty path gives an empty text.
QString mainList(const QList<QPoint>& mainPath)
{
    QString s;
    for (const QPoint& p : mainPath) {
        const QPoint c = cellOf(p);
        s += QLatin1Char('/') + QString::number(c.x()) + QLatin1Char(',') + QString::number(c.y());
    }
    return s;
}

// From 75 the sizes go on to 80, 82 and so by twos to 100, then 101.
int GridAddOne(int n) { return n < 80 ? n + 5 : n < 100 ? n + 2 : n + 1; }

// Sizes below 15 count as 15, which is grade 1. Further examples: 75 gives 13, 80 gives 14, 90
// gives 19 and 101 gives 27.
int GetGradeNow(int g)
{
    const double v = g < 15 ? 15 : g;
    if (v >= 100)
        return int(roundHalfEven(v - 100 + 26));
    if (v >= 80)
        return int(roundHalfEven(14 + (v - 80) / 2));
    return int(roundHalfEven(v / 5 - 2));
}

// The picture must already show this same maze, because the cell codes are read from its pixels;
// the start and end positions come from the parameters.
void fillRecord(MazeRecord& record, const Maze& maze, const QImage& picture)
{
    const QStringList entries = positionEntries();
    record.c_grid_count = maze.gridSize;
    record.pos_start = GetPosInfo_StartOrEnd(entries[maze.params.startEntry], maze.gridSize);
    record.pos_end = GetPosInfo_StartOrEnd(entries[maze.params.endEntry], maze.gridSize);
    record.main_list.clear(); // uploaded empty, as the service has always received it
    record.main_count = int(maze.mainPath.size());
    record.valley_per = int(roundHalfEven(100 * maze.valley));
    record.full_per = 100 * maze.coverage;
    record.maze = SaveMaze(picture, maze.gridSize);
}

} // namespace zub::maze
