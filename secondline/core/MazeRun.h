#pragma once

#include "common/CStopWatch.h"
#include "secondline/core/MazeGenerator.h"
#include "secondline/core/MDL_Test_Out.h"

#include <QRect>

namespace platform {
class Surface;
}

// The run of one maze, without its window: the start (time limit, difficulty, hints), the moves
// under the wall test with their log and step times, the trail, the view that follows the
// mover, the fog, hints, returns to the start, the time limit on the monotonic clock, the score
// of a solved level and the upload body. The window turns keys and clicks into these calls.
namespace zub::maze {

inline constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

// The step of an arrow key (16 pixels that way; none for other keys), and the key of a step.
QPoint stepOfKey(int keyCode);
int keyOfStep(QPoint step);

struct MoveLogEntry {
    QPoint target; // pixel centre
    QPoint cell;
    qint32 ms = 0;
};

class MazeRun {
public:
    // The run reads and draws on the maze picture (pixel scale) it is given.
    MazeRun(platform::Surface& picture, MazeRecord& record);

    // The level's maze as generated and drawn, its practice stage and light radius.
    void setMaze(const Maze& maze, int practiceStage);
    // Starts the run (CmdStart_Click): record fields reset, time limit, difficulty on a real
    // level, hints, mover at the start, stopwatch and timer started.
    void start();
    // Starts the stopwatch and the time limit again (after the level's message has closed).
    void restartClock();
    // Ends the run (CmdEnd_Click).
    void end() { m_running = false; }

    // An arrow key with its shift state; true when the end was reached by it.
    bool key(int keyCode, int shift);
    // The bare move; true when made, false when a wall refused it.
    bool CheckMoveValid(int x0, int y0, int x1, int y1);
    // A hint: true when it ran (cost a hint), whether or not the mover moved.
    bool CmdMoveHack_Click();
    // Back to the start.
    void CmdImgMoveReSet_Click();
    // Whether the buttons are enabled now.
    bool homeEnabled() const { return m_movesMade > 9; }
    bool hintEnabled() const;

    // One tick of the one-second timer; false when the time limit was passed (the run ends).
    bool TmrLeft_Timer();
    // The progress bar of the countdown: percent and "剩余时间 hh:mm:ss".
    int countdownPercent() const { return m_countdownPercent; }
    QString countdownText() const { return m_countdownText; }

    // Scores a solved real level into the record.
    void scoreLevel();
    // The body of the upload, in the service's order (allscore grows by pscore first).
    QString uploadBody(const QString& versionText);

    // State for the window and tests.
    bool running() const { return m_running; }
    bool reached() const { return m_reached; }
    int practiceStage() const { return m_stage; }
    int lightRadius() const { return m_radius; }
    int timeLimit() const { return m_timeLimit; }
    int hintsLeft() const { return m_hintsLeft; }
    int movesMade() const { return m_movesMade; }
    const QList<MoveLogEntry>& moveLog() const { return m_log; }
    QPoint moverTopLeft() const { return m_mover; } // inside the picture
    QPoint moverCentre() const { return m_mover + QPoint(8, 8); }
    const Maze& maze() const { return m_maze; }
    // The picture's place in the view box, and the view box's size.
    QPoint pictureOffset() const { return m_offset; }
    void setPictureOffset(QPoint p) { m_offset = p; }
    QSize viewSize() const { return m_view; }
    void setViewSize(QSize s) { m_view = s; }
    // The four fog panels (east, south, west, north) inside the picture; empty without fog.
    QList<QRect> fogPanels() const;
    // Shift + arrows pan the picture by 16 pixels.
    void pan(int keyCode);
    // Centres the view on the mover.
    void CmdCenterImgMove_Click();

private:
    bool openAt(QPoint from, QPoint to) const;
    int openDirections() const;

    platform::Surface& m_picture;
    MazeRecord& m_record;
    Maze m_maze;
    int m_stage = 0;
    int m_radius = 0;
    bool m_running = false;
    bool m_reached = false;
    int m_movesMade = 0;
    QList<MoveLogEntry> m_log;
    int m_hintsLeft = 0;
    int m_timeLimit = 0;
    qint64 m_startMs = 0;
    QPoint m_mover;
    QPoint m_offset{16, 16};
    QSize m_view{672, 520};
    common::CStopWatch m_stopwatch;
    int m_countdownPercent = 0;
    QString m_countdownText;
};

// The population standard deviation of comma-separated numbers.
double standardDeviation(const QString& commaSeparated);
using zub::realText;

} // namespace zub::maze
