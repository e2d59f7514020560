/*
 * Plays one maze attempt. start() derives the time limit, difficulty and hint count; arrow keys
 * and hints then go through key() to CheckMoveValid(), which tests the picture, logs the step and
 * scrolls the view. The picture itself is the map: walls and the solution path are read from its
 * pixel colours. setMaze() must come before start() with a non-empty main path, and the record
 * must already hold full_per, valley_per and pos_end. Once the end is reached, scoreLevel() turns
 * the counts into scores and uploadBody() writes them out.
 */
#include "secondline/core/MazeRun.h"

#include "common/Numeric.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "secondline/core/MDL_Test_Out.h"
#include "platform/Surface.h"

#include <cmath>

namespace zub::maze {

using common::num::roundHalfEven;

namespace {

QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString cellText(QPoint cell) { return QString::number(cell.x()) + QLatin1Char(',') + QString::number(cell.y()); }

} // namespace

QPoint stepOfKey(int keyCode)
{
    switch (keyCode) {
    case kKeyRight: return QPoint(kCell, 0);
    case kKeyDown: return QPoint(0, kCell);
    case kKeyLeft: return QPoint(-kCell, 0);
    case kKeyUp: return QPoint(0, -kCell);
    default: return {};
    }
}

// Looks at x before y, so a zero step comes out as kKeyUp.
int keyOfStep(QPoint d) { return d.x() > 0 ? kKeyRight : d.x() < 0 ? kKeyLeft : d.y() > 0 ? kKeyDown : kKeyUp; }

double standardDeviation(const QString& commaSeparated)
{
    // Skipping empty parts lets a leading comma pass: ",120,340" gives two numbers.
    return GetSE(commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// Both are held by reference, so they must outlive the run.
MazeRun::MazeRun(platform::Surface& picture, MazeRecord& record) : m_picture(picture), m_record(record) {}

void MazeRun::setMaze(const Maze& maze, int practiceStage)
{
    m_maze = maze;
    m_stage = practiceStage;
    m_radius = maze.params.lightRadius;
}

void MazeRun::start()
{
    MazeRecord& r = m_record;
    m_reached = false;
    // Must be set before the centring below, which does nothing while the run is stopped.
    m_running = true;
    r.do_list.clear();
    r.step_times.clear();
    r.hack_count = r.home_count = r.black_move_count = 0;
    // Starts at one and grows together with m_movesMade, so it stays one ahead of it.
    r.move_count = 1;
    r.time_se = QStringLiteral("0");
    r.c_hide_size = m_radius;
    // The clock's second decides the trail: 0 to 30 shows it, 31 to 59 does not.
    r.line_showed = platform::clock().now().time().second() > 30 ? 0 : 1;
    const double n = m_maze.gridSize;
    // In seconds: a 20-cell maze at 80 percent coverage gets 0.01 * 80 * 400 * 1.2 = 384.
    m_timeLimit = int(roundHalfEven(0.01 * r.full_per * n * n * 1.5 * 0.8));
    if (m_stage == 0) {
        // Grids up to 15 add nothing by size. With n = 25, full_per 80, valley_per 40 and radius
        // 4, b0 is 1.127 + 0.25 = 1.377; a shown trail makes the level easier and cuts it to
        // 1.033. Practice stages leave b untouched.
        double b0 = std::max(0.0, std::sqrt(n) - std::sqrt(15.0));
        if (r.valley_per != 0 && m_radius != 0)
            b0 += r.full_per / r.valley_per * 0.5 / m_radius;
        r.b = r.line_showed == 1 ? roundHalfEven(1000 * b0 * 0.75) / 1000 : roundHalfEven(1000 * b0) / 1000;
    }
    m_hintsLeft = int(roundHalfEven(std::sqrt(n)));
    // The centring adds to the current offset, so the offset goes back to its base first.
    m_offset = QPoint(16, 16);
    m_mover = kCell * cellOf(m_maze.mainPath.first());
    CmdCenterImgMove_Click();
    m_movesMade = 0;
    m_log.clear();
    restartClock();
    m_countdownPercent = 100;
    m_countdownText.clear();
}

void MazeRun::restartClock()
{
    // Two clocks restart here: the stopwatch times single steps, m_startMs the whole run.
    m_stopwatch.Reset();
    m_startMs = platform::clock().monotonicMs();
}

void MazeRun::CmdCenterImgMove_Click()
{
    if (!m_running)
        return;
    const int a = int(roundHalfEven((m_view.width() - 15) / 2.0));
    const int b = int(roundHalfEven((m_view.height() - 15) / 2.0));
    m_offset += QPoint(a - m_mover.x(), b - m_mover.y());
}

void MazeRun::pan(int keyCode)
{
    switch (keyCode) {
    // Looking further right means sliding the picture left, hence the opposite sign.
    case kKeyRight: m_offset.rx() -= kCell; break;
    case kKeyDown: m_offset.ry() -= kCell; break;
    case kKeyLeft: m_offset.rx() += kCell; break;
    case kKeyUp: m_offset.ry() += kCell; break;
    default: break;
    }
}

// Shift only pans: no move, no log entry, no stopwatch reset. True comes back only for the key
// that reaches the end, which also stops the run.
bool MazeRun::key(int keyCode, int shift)
{
    if (!m_running)
        return false;
    if (shift == platform::shift::Shift) {
        pan(keyCode);
        return false;
    }
    const QPoint step = stepOfKey(keyCode);
    if (step.isNull())
        return false;
    const QPoint from = moverCentre(), to = from + step;
    if (CheckMoveValid(from.x(), from.y(), to.x(), to.y()))
        m_mover += step;
    if (m_reached) {
        m_running = false;
        return true;
    }
    // Each step time runs from the previous arrow key, a refused one included.
    m_stopwatch.Reset();
    return false;
}

bool MazeRun::openAt(QPoint from, QPoint to) const { return CheckMoveIsValid(m_picture.image(), from.x(), from.y(), to.x(), to.y()); }

int MazeRun::openDirections() const
{
    const QPoint c = moverCentre();
    int open = 0;
    for (const QPoint d : {QPoint(kCell, 0), QPoint(0, kCell), QPoint(-kCell, 0), QPoint(0, -kCell)})
        open += openAt(c, c + d) ? 1 : 0;
    return open;
}

// Records an accepted step but leaves m_mover alone; key() moves it on a true result. A refused
// step only raises black_move_count.
bool MazeRun::CheckMoveValid(int x0, int y0, int x1, int y1)
{
    MazeRecord& r = m_record;
    if (!CheckMoveIsValid(m_picture.image(), x0, y0, x1, y1)) {
        ++r.black_move_count;
        return false;
    }
    ++m_movesMade;
    const qint32 t = m_stopwatch.Elapsed();
    const QPoint target(x1, y1);
    m_log.append({target, cellOf(target), t});
    if (cellText(cellOf(target)) == r.pos_end)
        m_reached = true;
    const bool vertical = x0 == x1;
    const QChar letter = vertical ? (y1 < y0 ? QLatin1Char('D') : QLatin1Char('B')) : (x1 < x0 ? QLatin1Char('C') : QLatin1Char('A'));
    ++r.move_count;
    r.step_times += QLatin1Char(',') + QString::number(t);
    r.do_list += QLatin1Char(',') + QString(letter) + QString::number(t);
    if (r.line_showed == 1) {
        m_picture.setDrawWidth(1);
        m_picture.setDrawStyle(platform::DrawStyle::Dot);
        // The trail runs beside the centre line, so cell centres keep the colour that the hint
        // looks up.
        const int dy = vertical ? 3 : 2;
        m_picture.Line(x0 - 3, y0 - dy, x1 - 3, y1 - dy, kTrailColor);
        m_picture.setDrawStyle(platform::DrawStyle::Solid);
    }
    // Keeps the light radius in view by sliding the picture one cell. With radius 3 the margin is
    // 48: a mover at 40 from the left edge ends at 56.
    const int edge = kCell * m_radius;
    if (x1 + m_offset.x() < edge)
        m_offset.rx() += kCell;
    if (y1 + m_offset.y() < edge)
        m_offset.ry() += kCell;
    if (x1 + m_offset.x() + edge > m_view.width())
        m_offset.rx() -= kCell;
    if (y1 + m_offset.y() + edge > m_view.height())
        m_offset.ry() -= kCell;
    return true;
}

// More than one move guarantees the two log entries a hint reads; three open ways mean a junction.
bool MazeRun::hintEnabled() const { return m_movesMade > 1 && m_hintsLeft > 0 && openDirections() >= 3; }

bool MazeRun::CmdMoveHack_Click()
{
    if (!m_running || !hintEnabled())
        return false;
    ++m_record.hack_count;
    // Going home does not clear the log, so this cell may lie far from the mover; hence the
    // neighbour test below.
    const QPoint previous = m_log.size() >= 2 ? m_log[m_log.size() - 2].target : QPoint(-1, -1);
    const QPoint c = moverCentre();
    const QImage& img = m_picture.image();
    auto colourAt = [&img](QPoint p) { return img.rect().contains(p) ? QColor(img.pixel(p)) : QColor(); };
    struct Dir {
        QPoint d;
        int key;
    };
    const Dir dirs[] = {{{kCell, 0}, kKeyRight}, {{0, kCell}, kKeyDown}, {{-kCell, 0}, kKeyLeft}, {{0, -kCell}, kKeyUp}};
    // On the solution path, step to the next solution cell that is not the one just left. The
    // result of key() is dropped, so a hint that lands on the end shows only through reached().
    if (colourAt(c) == kSolutionColor) {
        for (const Dir& d : dirs) {
            const QPoint n = c + d.d;
            if (openAt(c, n) && colourAt(n) == kSolutionColor && n != previous) {
                key(d.key, 0);
                break;
            }
        }
    } else {
        // Back towards the previous cell, only when it lies exactly one cell away.
        for (const Dir& d : dirs)
            if (previous == c + d.d) {
                key(d.key, 0);
                break;
            }
    }
    --m_hintsLeft;
    // The mark follows the step the hint made, as in ",A350H".
    m_record.do_list += QLatin1Char('H');
    return true;
}

void MazeRun::CmdImgMoveReSet_Click()
{
    if (!m_running)
        return;
    m_offset = QPoint(16, 16);
    m_mover = kCell * cellOf(m_maze.mainPath.first());
    CmdCenterImgMove_Click();
    m_record.do_list += QStringLiteral(",HOME") + QString::number(m_stopwatch.Elapsed());
    m_stopwatch.Reset();
    ++m_record.home_count;
}

bool MazeRun::TmrLeft_Timer()
{
    if (!m_running)
        return true;
    // Elapsed on the monotonic clock: a run across midnight keeps its time.
    const qint64 elapsed = qint64(roundHalfEven((platform::clock().monotonicMs() - m_startMs) / 1000.0));
    // Stored before the limit test, so a run that times out still records its seconds.
    m_record.sec = qint32(elapsed);
    // At exactly the limit the run goes on, showing 00:00:00. With a limit of 384, 96 seconds
    // leave 75 percent and 00:04:48.
    if (elapsed > m_timeLimit) {
        m_running = false;
        return false;
    }
    const qint64 rest = m_timeLimit - elapsed;
    m_countdownPercent = m_timeLimit > 0 ? int(roundHalfEven(100 - elapsed * 100.0 / m_timeLimit)) : 0;
    m_countdownText = QStringLiteral("剩余时间 ") + twoDigits(rest / 3600) + QLatin1Char(':') + twoDigits((rest / 60) % 60) +
                      QLatin1Char(':') + twoDigits(rest % 60);
    return true;
}

QList<QRect> MazeRun::fogPanels() const
{
    if (m_stage == 1 || m_radius == 0)
        return {};
    const QSize pic = m_picture.size();
    // View plus picture size makes a panel long enough to cover everything beyond the light. With
    // the mover at 160 and radius 2, columns 128 to 208 stay clear.
    const QSize panel(m_view.width() + pic.width(), m_view.height() + pic.height());
    const int L = m_mover.x(), T = m_mover.y(), R = m_radius;
    return {QRect(QPoint(L + 16 * R + 17, 0), panel), QRect(QPoint(0, T + 16 * R + 17), panel),
            QRect(QPoint(L - 16 * R - panel.width(), 0), panel), QRect(QPoint(0, T - 16 * R - panel.height()), panel)};
}

void MazeRun::scoreLevel()
{
    MazeRecord& r = m_record;
    if (r.step_times.startsWith(QLatin1Char(',')))
        r.step_times.remove(0, 1);
    const double se = standardDeviation(r.step_times);
    r.time_se = realText(se);
    // A deviation up to 100 ms costs nothing; 400 gives s = 0.25, a factor of 0.5. With b = 1, one
    // hint, main_count 40 and move_count 50, truescore is 0.8 * 0.8 * 0.5 = 0.32 and pscore 32.
    const double s = 100.0 / std::max(100.0, se);
    const double ratio = r.move_count > 0 ? double(r.main_count) / r.move_count : 0;
    r.truescore = roundHalfEven(1000 * std::pow(0.8, r.hack_count) * std::pow(0.8, r.home_count) * r.b * ratio * std::sqrt(s)) / 1000;
    r.pscore = r.b != 0 ? roundHalfEven(10000 * r.truescore / r.b) / 100 : 0;
}

QString MazeRun::uploadBody(const QString& versionText)
{
    MazeRecord& r = m_record;
    // Each call adds pscore again, so build the body once per level, after scoreLevel().
    r.allscore += r.pscore;
    r.mygrade = qint16(GetGradeNow(r.c_grid_count));
    const QList<QPair<const char*, QString>> fields = {
        {"urindex", QString::number(r.urindex)},
        {"uremail", r.uremail},
        {"urname", r.urname},
        {"ursex", r.ursex},
        {"uryear", r.uryear.left(4)},
        {"pro_version", versionText},
        {"c_grid_count", QString::number(r.c_grid_count)},
        {"c_size", QStringLiteral("16")},
        {"c_start_pixel", QStringLiteral("16")},
        {"maze", r.maze},
        {"main_list", r.main_list},
        {"main_count", QString::number(r.main_count)},
        {"valley_per", QString::number(r.valley_per)},
        {"full_per", realText(r.full_per)},
        {"pos_start", r.pos_start},
        {"pos_end", r.pos_end},
        {"c_hide_size", QString::number(r.c_hide_size)},
        {"line_showed", QString::number(r.line_showed)},
        {"hack_count", QString::number(r.hack_count)},
        {"home_count", QString::number(r.home_count)},
        {"black_move_count", QString::number(r.black_move_count)},
        {"sec", QString::number(r.sec)},
        {"move_count", QString::number(r.move_count)},
        {"do_list", r.do_list},
        {"time_se", r.time_se},
        {"b", realText(r.b)},
        {"truescore", realText(r.truescore)},
        {"pscore", realText(r.pscore)},
        {"allscore", realText(r.allscore)},
    };
    QStringList pairs;
    for (const auto& f : fields)
        pairs << QLatin1String(f.first) + QLatin1Char('=') + common::url::URLEnCode(f.second);
    return pairs.join(QLatin1Char('&'));
}

} // namespace zub::maze
