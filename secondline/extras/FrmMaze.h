#pragma once

#include "platform/Form.h"
#include "secondline/core/MazeGenerator.h"
#include "secondline/core/MazeRun.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace platform {
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace zub {

// The maze window: the maze site's pages in its web pane lead a member through two practice
// mazes and then levels of growing size; each maze is made, run, scored and uploaded here.
class FrmMaze : public platform::Form {
    Q_OBJECT
public:
    FrmMaze();
    ~FrmMaze() override;

    // The one maze window, or null.
    static FrmMaze* current();

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicShow() const { return m_picShow; }
    QLabel* ImgMove() const { return m_imgMove; }
    QPushButton* CmdMoveHack() const { return m_cmdMoveHack; }
    QPushButton* CmdImgMoveReSet() const { return m_cmdImgMoveReSet; }
    // The way out, on every page and every maze.
    QPushButton* CmdCLose() const { return m_cmdClose; }
    platform::Timer* TmrLeft() const { return m_tmrLeft; }
    bool webBoxVisible() const;

    maze::MazeRecord& record() { return m_record; }
    maze::MazeRun& run() { return *m_run; }
    int gridSize() const { return m_gridSize; }
    void setGridSize(int n) { m_gridSize = n; }
    int practiceStage() const { return m_stage; }
    bool asked() const { return m_asked; }
    // The progress bar at the top: percent and caption.
    int speedPercent() const { return m_speedPercent; }
    QString speedCaption() const { return m_speedCaption; }
    // The seed of the walks (tests make a maze reproducible).
    void setRandom(maze::Uniform rnd) { m_rnd = std::move(rnd); }

    void WB_DocumentComplete(const QUrl& url);
    // A click on a page element: only INPUT elements count, by their id.
    void mdocDocument_onclick(const QString& tag, const QString& id);
    bool WbInfoSet(const QString& html);
    void StartTipShow();
    void CmdLine_Click();
    void CmdStart_Click();
    void CmdEnd_Click();
    void Form_KeyDown(int keyCode, int shift);
    void CmdMoveHack_Click();
    void CmdImgMoveReSet_Click();
    void TmrLeft_Timer();
    bool DataSaveToServer();
    void LoginBack(const QString& answer);
    void SpeedShow(int percent, const QString& text);

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    void openStart();
    // The end reached: the message, then the score and upload (or the next practice page).
    void levelReached();
    void placeView();
    void afterMove();
    void mazeLogin();
    QString versionText() const;

    platform::WebPane* m_wb = nullptr;
    QWidget* m_wbBg = nullptr;
    platform::PictureBox* m_picBg = nullptr;
    platform::PictureBox* m_picShow = nullptr;
    QLabel* m_imgMove = nullptr;
    QWidget* m_fog[4] = {};
    QPushButton* m_cmdMoveHack = nullptr;
    QPushButton* m_cmdImgMoveReSet = nullptr;
    QPushButton* m_cmdClose = nullptr;
    platform::Timer* m_tmrLeft = nullptr;
    maze::MazeRecord m_record;
    std::unique_ptr<maze::MazeRun> m_run;
    maze::Uniform m_rnd;
    int m_gridSize = 10;
    int m_stage = 0;
    int m_ticks = 0;
    bool m_asked = false;
    int m_speedPercent = 0;
    QString m_speedCaption;
};

} // namespace zub
