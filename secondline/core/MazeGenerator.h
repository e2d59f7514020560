#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>

#include <functional>

namespace platform {
class Surface;
}

// The maze task's generator: the parameters of one attempt, the random walks of the main path
// and its branches, the acceptance tests that start an attempt again, the drawing of the maze
// picture, the point-code text that describes the finished maze, and the level sizes. Points
// are pixel centres (16c + 8, 16r + 8) of cells (c, r), 1 <= c, r <= N.
namespace zub::maze {

// A uniform number in [0, 1), drawn afresh on every call.
using Uniform = std::function<double()>;
// A uniform source seeded by the given number (the window seeds it from the clock).
Uniform seededUniform(quint32 seed);

inline constexpr int kCell = 16;
inline constexpr int kCorridorPen = 8; // GetLineSize
inline constexpr int kSolutionPen = 4;
inline constexpr int kMaxGrid = 250; // the occupancy grid's side
inline const QColor kCorridorColor = QColor(255, 255, 255);
inline const QColor kSolutionColor = QColor(254, 255, 255);
inline const QColor kTrailColor = QColor(0, 0, 255);

// The record of one level, uploaded under these names.
struct MazeRecord {
    qint32 urindex = 0;
    QString uremail, urname, ursex, uryear;
    QString pos_start, pos_end;
    qint32 c_grid_count = 0;
    QString maze;
    QString main_list;
    qint32 main_count = 0;
    qint32 valley_per = 0;
    double full_per = 0;
    qint32 c_hide_size = 0;
    qint16 line_showed = 0;
    qint32 hack_count = 0;
    qint32 home_count = 0;
    qint32 black_move_count = 0;
    qint32 sec = 0;
    qint32 move_count = 0;
    QString do_list;
    QString step_times;
    QString time_se;
    double b = 0;
    double truescore = 0;
    double pscore = 0;
    double allscore = 0;
    qint16 mygrade = 0;
    QString msgshow;
};

// The parameters of one attempt (ParRandSetting).
struct MazeParams {
    int lightRadius = 0; // R
    int startEntry = 0;  // 0..4 of "A 左上" .. "E 中点"
    int endEntry = 0;    // 0..3
    double coverage = 0; // A
    double valley = 0;   // V
    double loopLimit = 0;
};
QStringList positionEntries();
MazeParams ParRandSetting(const Uniform& rnd, int gridSize, int practiceStage);

// "x,y" of a start or end letter; "E" names the middle cell ((N + 1) / 2 on both axes).
QString GetPosInfo_StartOrEnd(const QString& entry, int gridSize);
QPoint cellOfPosition(const QString& position);
inline QPoint centreOf(QPoint cell) { return QPoint(kCell * cell.x() + 8, kCell * cell.y() + 8); }
// round((p - 8) / 16).
int GetPos(int pixel);
inline QPoint cellOf(QPoint centre) { return QPoint(GetPos(centre.x()), GetPos(centre.y())); }
inline bool adjacent(QPoint a, QPoint b) { return (a - b).manhattanLength() == kCell; }

// K: 5 above 20, else N / 5 rounded; and m = round(N / K - 1).
int ValleyGridSet(int gridSize);
int valleyBlocks(int gridSize);
// The side of the maze picture in pixels (16N + 35.2, whole pixels).
int pictureSide(int gridSize);

// Flags per cell, 0..side on both axes.
class CellGrid {
public:
    explicit CellGrid(int side = kMaxGrid) : m_side(side), m_flags((side + 1) * (side + 1), 0) {}
    bool at(QPoint cell) const { return inside(cell) && m_flags[cell.y() * (m_side + 1) + cell.x()]; }
    void mark(QPoint cell)
    {
        if (inside(cell))
            m_flags[cell.y() * (m_side + 1) + cell.x()] = 1;
    }
    void clear() { m_flags.fill(0); }

private:
    bool inside(QPoint c) const { return c.x() >= 0 && c.y() >= 0 && c.x() <= m_side && c.y() <= m_side; }
    int m_side;
    QVector<char> m_flags;
};

// One random walk (LineRand) from `start` towards `end` inside the bounds; the occupancy is
// read through a working copy and, at the end, every point but the first is marked in it.
QList<QPoint> LineRand(const Uniform& rnd, QPoint start, QPoint end, QPoint minPoint, QPoint maxPoint,
                       CellGrid& occupancy, bool mainWalk);

// The share of K x K blocks whose diagonal the main path touches.
double GetValley(const CellGrid& mainCells, int gridSize);

// What a finished generation holds.
struct Maze {
    int gridSize = 0;
    MazeParams params;
    QList<QPoint> mainPath;  // start .. end
    QList<QPoint> mazePoints; // the main path, then each kept branch
    double valley = 0;
    double coverage = 0;
    int attempts = 0; // attempts started (each restart draws new parameters)
    int loops = 0;    // walks of the coverage loop
};

struct GeneratorLimits {
    int maxAttempts = 2000;       // attempts before the closest valley share is taken
    qint64 maxOriginDraws = 200000; // draws of one branch origin before the loop ends
};

// The grid sizes the generator builds: the practice's 10 cells a side up to 200, the largest it
// finishes in a moment and whose picture (16N + 35 pixels a side) stays small.
constexpr int kSmallestGrid = 10;
constexpr int kLargestGrid = 200;
bool gridSupported(int gridSize);

// Generates a maze of the grid size (CmdLine_Click, the steps before drawing). The practice
// stage only decides the light radius. `progress` sees the coverage as a share of A. A grid
// the generator does not support gives an empty maze (grid size 0, no path).
Maze generate(const Uniform& rnd, int gridSize, int practiceStage, const GeneratorLimits& limits = {},
              const std::function<void(int percent)>& progress = {});

// The three small pictures: the start (a flower), the end (a house) and the mover (a smiling
// face, 15 x 15). They hold no black pixel, so the wall test reads them as open.
QImage startPicture();
QImage endPicture();
QImage moverPicture();

// Draws the finished maze on a surface in pixel scale (black, sized 16N + 35): corridors, the
// end picture, the solution path in the solution colour, the end and start pictures.
void drawMaze(platform::Surface& picture, const Maze& maze);
// Draws the solution path in the solution colour (0) or over it in the corridor colour (1).
void CmdMainShow_Click(platform::Surface& picture, const QList<QPoint>& mainPath, int index);

// The wall test: every pixel pair along the segment between two centres; a pair of black
// pixels refuses the move.
bool CheckMoveIsValid(const QImage& picture, int x0, int y0, int x1, int y1);
// One cell's point code ("0", or "A".."P" from the open directions east, south, west, north).
QChar GetMazePointCode(const QImage& picture, int c, int r, int gridSize);
// The point-code text, row by row, each row followed by ",".
QString SaveMaze(const QImage& picture, int gridSize);
// The solution path in cells, "/x,y" per point, start first.
QString mainList(const QList<QPoint>& mainPath);

// Level sizes.
int GridAddOne(int gridSize);
int GetGradeNow(int gridSize);

// Fills the record's maze fields from a drawn maze.
void fillRecord(MazeRecord& record, const Maze& maze, const QImage& picture);

} // namespace zub::maze
