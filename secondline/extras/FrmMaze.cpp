/*
 * Runs a maze challenge in one window that alternates between web pages and a drawn maze in the
 * same place. Page loads fill the member's record and grade, and page buttons arrive by id in
 * mdocDocument_onclick. StartTipShow chooses the next level and its text, CmdLine_Click builds and
 * draws the maze, and CmdStart_Click starts the run and its timer. Arrow keys and hints move the
 * run, afterMove brings the widgets in line with it, and levelReached leads to an upload or to the
 * next exercise. m_gridSize and m_stage carry the level through all these steps: a nonzero stage
 * is practice, zero is a scored maze.
 */
#include "secondline/extras/FrmMaze.h"

#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/extras/Extras.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <cmath>

namespace zub {

using common::num::roundHalfEven;

namespace {

// The window that current() returns. It is set by the constructor, and cleared on unload and
// destruction if it still points to that window.
QPointer<FrmMaze> g_current;

// Goes between the site base and a page name, so it needs its closing slash.
const QString kSite = QStringLiteral("zub/zada2010/");

QString instructions()
{
    return QStringLiteral("<dd class='raw'>迷宫由黑色的墙和白色的通道组成，请用键盘上的方向键移动笑脸，从起点（小花）走到出口（小房子）。</dd>");
}

// Turns text into a JavaScript string literal by way of a JSON array with one element whose
// brackets are cut off. The text a"b becomes ["a\"b"] and then "a\"b"; the quotes are part of the
// result, so scripts must not add their own.
QString jsString(const QString& s)
{
    const QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool startsWith(const QString& address, const QString& text) { return address.startsWith(text); }

} // namespace

FrmMaze* FrmMaze::current() { return g_current; }

FrmMaze::FrmMaze() : platform::Form(QStringLiteral("FrmMaze"), QStringLiteral("ZUB"))
{
    g_current = this;
    setScaleMode(platform::ScaleMode::Pixels);
    m_picBg = new platform::PictureBox(this, QStringLiteral("PicBG"));
    m_picBg->setScaleMode(platform::ScaleMode::Pixels);
    m_picBg->setGeometry(20, 40, 672, 520);
    m_picBg->setBackColor(Qt::black);
    // A child of the view box, so a maze larger than the box is clipped and can be shifted about
    // inside it.
    m_picShow = new platform::PictureBox(m_picBg, QStringLiteral("PicShow"));
    m_picShow->setScaleMode(platform::ScaleMode::Pixels);
    // The mover and the fog panels are children of the picture: their positions are picture
    // coordinates, and they travel with it when it is moved.
    m_imgMove = new QLabel(m_picShow);
    m_imgMove->setObjectName(QStringLiteral("ImgMove"));
    m_imgMove->setPixmap(QPixmap::fromImage(maze::moverPicture()));
    m_imgMove->resize(15, 15);
    m_imgMove->hide();
    for (int i = 0; i < 4; ++i) {
        m_fog[i] = new QWidget(m_picShow);
        m_fog[i]->setObjectName(QStringLiteral("PicHide%1").arg(i + 1));
        // A plain child widget does not paint its palette's window colour by itself; without this
        // the panels would not cover the maze.
        m_fog[i]->setAutoFillBackground(true);
        QPalette pal = m_fog[i]->palette();
        pal.setColor(QPalette::Window, Qt::black);
        m_fog[i]->setPalette(pal);
        m_fog[i]->hide();
    }
    m_wbBg = new QWidget(this);
    m_wbBg->setObjectName(QStringLiteral("WB_BG"));
    // The page area covers exactly the view box, so raising, showing or hiding it switches between
    // page and maze.
    m_wbBg->setGeometry(m_picBg->geometry());
    m_wb = new platform::WebPane(m_wbBg);
    m_wb->setGeometry(0, 0, m_wbBg->width() - 3, m_wbBg->height() - 4);
    m_cmdMoveHack = new QPushButton(QStringLiteral("指条明路"), this);
    m_cmdMoveHack->setToolTip(QStringLiteral("帮助找到正确的方向"));
    m_cmdMoveHack->setGeometry(20, 570, 100, 26);
    m_cmdImgMoveReSet = new QPushButton(QStringLiteral("回到起点"), this);
    m_cmdImgMoveReSet->setToolTip(QStringLiteral("回到起始点，重新开始"));
    m_cmdImgMoveReSet->setGeometry(130, 570, 100, 26);
    // The window has no caption of its own: its close stays in the top right corner, over the
    // pages and the mazes alike.
    m_cmdClose = new QPushButton(QStringLiteral("×"), this);
    m_cmdClose->setObjectName(QStringLiteral("CmdCLose"));
    m_cmdClose->setToolTip(QStringLiteral("关闭"));
    m_cmdClose->setGeometry(672 + 40 - 40, 8, 28, 24);
    m_tmrLeft = new platform::Timer(1000, this);
    // Idle until CmdStart_Click starts it for a run.
    m_tmrLeft->stop();
    // Mixes uptime and wall clock into a 32-bit seed, so that windows opened at different times
    // get different mazes.
    m_rnd = maze::seededUniform(quint32(platform::clock().monotonicMs() ^ platform::clock().now().toSecsSinceEpoch()));
    m_run = std::make_unique<maze::MazeRun>(*m_picShow, m_record);

    connect(m_tmrLeft, &platform::Timer::timeout, this, [this] { TmrLeft_Timer(); });
    connect(m_cmdMoveHack, &QPushButton::clicked, this, [this] { CmdMoveHack_Click(); });
    connect(m_cmdImgMoveReSet, &QPushButton::clicked, this, [this] { CmdImgMoveReSet_Click(); });
    connect(m_cmdClose, &QPushButton::clicked, this, [this] { Unload(); });
    // Failed loads are dropped here, so WB_DocumentComplete sees only pages that have arrived.
    connect(m_wb, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool ok) {
        if (ok)
            WB_DocumentComplete(url);
    });
    connect(m_wb, &platform::WebPane::newWindowRequested, this, [] {});
    // Every INPUT click of the maze site's pages is the program's.
    m_wb->setInputRules({true, {}, false, {extras::mazeSiteBase()}});
    // Queued, so the handler runs from the event loop after the pane has finished its signal; it
    // may navigate the pane or unload the window.
    connect(m_wb, &platform::WebPane::inputClicked, this, [](const QString& tag, const QString& id, const QString&, const QString&) {
        if (FrmMaze* maze = FrmMaze::current())
            maze->mdocDocument_onclick(tag, id);
    }, Qt::QueuedConnection);
    // Dragging the picture with the mouse.
    auto* drag = new QPointF(-1, -1);
    // The press point is shared by the three mouse handlers and lives as long as the window. A
    // negative x means that no drag is under way.
    connect(this, &QObject::destroyed, [drag] { delete drag; });
    connect(m_picShow, &platform::Surface::mouseDown, this, [drag](int, int, double x, double y) { *drag = QPointF(x, y); });
    connect(m_picShow, &platform::Surface::mouseUp, this, [drag](int, int, double, double) { *drag = QPointF(-1, -1); });
    connect(m_picShow, &platform::Surface::mouseMove, this, [this, drag](int button, int, double x, double y) {
        if (button == 0 || drag->x() < 0)
            return;
        // Shifts the picture by the distance from the press point: pressed at 50,40 and now at
        // 58,37 means 8 right and 3 up. The press point is not updated, because the coordinates
        // are relative to the picture, which moves along.
        m_run->setPictureOffset(m_run->pictureOffset() + QPoint(int(x - drag->x()), int(y - drag->y())));
        placeView();
    });
}

// Clears the pointer only if it is still this window; a newer one may have taken it over.
FrmMaze::~FrmMaze()
{
    if (g_current == this)
        g_current = nullptr;
}

QString FrmMaze::versionText() const { return shortVersion(); }

// Asks for the pane's own state relative to the form, so the answer holds even while the form
// itself is not on screen.
bool FrmMaze::webBoxVisible() const { return m_wbBg->isVisibleTo(this); }

// Sets the idle state and then loads a blank page. The completion of that page starts the session:
// it copies the member's data and opens the start page.
void FrmMaze::onLoad()
{
    setKeyPreview(true);
    SpeedShow(0, {});
    m_picShow->hide();
    resize(672 + 40, 610);
    m_wbBg->raise();
    m_wbBg->show();
    setCaption(QStringLiteral("Velto测评 ") + versionText() + QStringLiteral(" - 迷宫挑战赛 2010"));
    // Size 10 marks the practice phase for StartTipShow; a grade read from the start page can
    // replace it.
    m_gridSize = 10;
    CmdEnd_Click();
    m_picShow->setBackColor(Qt::black);
    m_wb->navigate(QUrl(QStringLiteral("about:blank")));
}

// Stores the status values. SpeedShow(40, "x") gives the caption "40% x"; empty text gives the
// resting caption with 0%, whatever the percentage.
void FrmMaze::SpeedShow(int percent, const QString& text)
{
    m_speedPercent = percent;
    m_speedCaption = QString::number(percent) + QStringLiteral("% ") + (text.isEmpty() ? QStringLiteral("状态条") : text);
    if (text.isEmpty())
        m_speedCaption = QStringLiteral("0% 状态条");
}

// Replaces the content of the page's mainpart element and brings the page in front of the maze.
// Returns false, with the page neither raised nor shown, if the script fails or the page has no
// such element; onQueryUnload relies on that answer.
bool FrmMaze::WbInfoSet(const QString& html)
{
    bool ok = false;
    const QVariant done = m_wb->evaluate(
        QStringLiteral("(function(){var e=document.getElementById('mainpart');if(!e)return false;e.innerHTML=%1;return true;})()")
            .arg(jsString(html)),
        &ok);
    if (!ok || !done.toBool())
        return false;
    m_wbBg->raise();
    m_wbBg->show();
    return true;
}

// Reached from the blank page and after a login, so m_record has to hold the member's email and
// index first.
void FrmMaze::openStart()
{
    m_wb->navigate(QUrl(extras::mazeSiteBase() + kSite + QStringLiteral("start.asp?txturemail=") + URLEnCode(m_record.uremail) +
                        QStringLiteral("&txturindex=") + URLEnCode(QString::number(m_record.urindex))));
}

// Picks the step by how the address begins, since the query part varies. The blank page leads to
// the start page, the version page gets the introduction, and the start page delivers grade and
// score.
void FrmMaze::WB_DocumentComplete(const QUrl& url)
{
    trapped(objectName() + QStringLiteral("_WB_DocumentComplete"), url.toString(), [&] {
        const QString address = url.toString();
        const QString base = extras::mazeSiteBase() + kSite;
        if (startsWith(address, QStringLiteral("about:blank"))) {
            m_wbBg->hide();
            const extras::Member m = extras::currentUser();
            m_record.uremail = m.email;
            m_record.urname = m.name;
            m_record.urindex = m.index;
            m_record.ursex = m.sex;
            // Keeps the first four characters of the birth date as the year.
            m_record.uryear = m.birth.left(4);
            openStart();
        } else if (startsWith(address, base + QStringLiteral("version_check.asp"))) {
            m_wbBg->show();
            // Without an email in the record the page stays as the site sent it.
            if (!m_record.uremail.isEmpty())
                WbInfoSet(QStringLiteral("<dl><dd class='info'>") + m_record.msgshow +
                          QStringLiteral("</dd></dl><dd class='raw'>欢迎继续使用《Velto测评》专业心理测试！</dd>") + instructions() +
                          QStringLiteral("<div class='exp'>迷宫是传统的智力游戏，它考察的是解决问题的能力。迷宫会由易到难逐步升级，"
                                         "用键盘上的四个方向键移动；每完成一个迷宫，都会得到反馈和排名。</div>"
                                         "<dd><input type='button' class='cmdsend' value='进入测试' id='cmdexample' /></dd>"));
        } else if (startsWith(address, base + QStringLiteral("start.asp"))) {
            // Both elements must be on the page; otherwise grid size, grade and score keep their
            // values.
            if (m_wb->hasElement(QStringLiteral("mygrade")) && m_wb->hasElement(QStringLiteral("myscore"))) {
                const int g = int(common::num::val(m_wb->elementText(QStringLiteral("mygrade"))));
                m_record.allscore = common::num::val(m_wb->elementText(QStringLiteral("myscore")));
                if (g > 14 && !maze::gridSupported(maze::GridAddOne(g))) {
                    // A grade beyond the largest maze: the levels are all done.
                    extras::msgPop(QStringLiteral("迷宫挑战赛"), QStringLiteral("您已完成全部关卡，没有更大的迷宫了。"), false, true, 20);
                } else if (g > 14) {
                    // The page carries a grid size where the member should read a level, so the
                    // element is rewritten with the level. m_gridSize ends one step beyond the
                    // stored size, and cmdstart then builds that next maze directly.
                    const int level = maze::GetGradeNow(g);
                    m_wb->evaluate(QStringLiteral("document.getElementById('mygrade').innerText=%1").arg(jsString(QString::number(level))));
                    m_gridSize = g;
                    m_record.mygrade = qint16(level);
                    m_gridSize = maze::GridAddOne(m_gridSize);
                }
            }
            m_wbBg->show();
        }
    });
}

// Dispatches the page buttons by id; other tags are ignored, and the tag's case does not matter.
// These ids also appear in the HTML that WbInfoSet writes, so both sides have to change together.
void FrmMaze::mdocDocument_onclick(const QString& tag, const QString& id)
{
    if (tag.toUpper() != QLatin1String("INPUT"))
        return;
    trapped(objectName() + QStringLiteral("_mdocDocument_onclick"), QStringLiteral("vTag=") + tag + QStringLiteral("&vEleID=") + id, [&] {
        const QString base = extras::mazeSiteBase() + kSite;
        if (id == QLatin1String("cmduserlist")) {
            m_wb->navigate(QUrl(base + QStringLiteral("user_list.asp?mygrade=") + URLEnCode(QString::number(m_record.mygrade)) +
                                QStringLiteral("&myscore=") + URLEnCode(maze::realText(m_record.allscore))));
        } else if (id == QLatin1String("cmdexit")) {
            // For a known member the first exit brings up the comment page through onQueryUnload;
            // the same button there then closes the window.
            Unload(platform::UnloadMode::Code);
        } else if (id == QLatin1String("cmdnote")) {
            const QString note = m_wb->elementValue(QStringLiteral("txtnote"));
            if (note.isEmpty()) {
                extras::msgPop(QStringLiteral("递交评论信息"), QStringLiteral("请您填写内容后，再次递交！"), false, true, 10);
                return;
            }
            // Disabled before the request goes out, so a second click does not post the note
            // again.
            m_wb->setElementAttribute(QStringLiteral("cmdnote"), QStringLiteral("disabled"), QStringLiteral("disabled"));
            QString answer;
            InetFunc(base + QStringLiteral("note_add.asp"), answer, this, true, false, false, QStringLiteral("POST"), 25,
                     QStringLiteral("txturemail=") + URLEnCode(m_record.uremail) + QStringLiteral("&txtnote=") + URLEnCode(note) +
                         QStringLiteral("&txturindex=") + URLEnCode(QString::number(m_record.urindex)) + QStringLiteral("&txturname=") +
                         URLEnCode(m_record.urname));
        } else if (id == QLatin1String("cmdlogin")) {
            mazeLogin();
        } else if (id == QLatin1String("cmdexample")) {
            StartTipShow();
        } else if (id == QLatin1String("cmdstart_example")) {
            m_wbBg->hide();
            // StartTipShow offers this button in stages 1 and 2 only, and both practice mazes use
            // size 10.
            m_gridSize = m_stage != 0 ? 10 : 15;
            CmdLine_Click();
        } else if (id == QLatin1String("cmdnext")) {
            // Once m_gridSize is above 10, StartTipShow moves on to the next larger grid.
            m_stage = 0;
            StartTipShow();
        } else if (id == QLatin1String("cmdrestart") || id == QLatin1String("cmdstart")) {
            // Keeps the grid size and stage, so a restart is a freshly generated maze of the same
            // level.
            m_wbBg->hide();
            CmdLine_Click();
        }
    });
}

void FrmMaze::mazeLogin()
{
    const QString email = m_wb->elementValue(QStringLiteral("txturemail"));
    const QString password = m_wb->elementValue(QStringLiteral("txturpw"));
    // Both fields are checked before the page is hidden, so a rejected entry can be corrected in
    // place. Passwords of 3 to 15 characters pass, both ends included.
    if (!isEmailValid(email)) {
        extras::msgPop(QStringLiteral("登录提示"), QStringLiteral("您的邮件地址填写有错误，请修改后再递交！"), false, true, 15);
        return;
    }
    if (password.size() < 3 || password.size() > 15) {
        extras::msgPop(QStringLiteral("登录提示"), QStringLiteral("您的用户密码填写有错误，请修改后再递交！"), false, true, 15);
        return;
    }
    m_wbBg->hide();
    // The service reads the password from its clear form field; the request's body is never
    // logged or reported.
    QString answer;
    if (InetFunc(extras::mazeServiceBase() + QStringLiteral("test/user/login.asp"), answer, this, true, false, false, QStringLiteral("POST"),
                 25, QStringLiteral("txtemail=") + URLEnCode(email) + QStringLiteral("&txtpw=") + URLEnCode(password)))
        LoginBack(answer);
}

// Ignores an answer without the login marker. An INFO of 1 copies the member into the record and
// opens the start page; other answers show a message and go back to the version page.
void FrmMaze::LoginBack(const QString& answer)
{
    if (!answer.contains(QStringLiteral("<URLOGIN>")))
        return;
    trapped(objectName() + QStringLiteral("_LoginBack"), {}, [&] {
        if (answer.contains(QStringLiteral("<INFO>1</INFO>"))) {
            m_record.uremail = GetXML(answer, QStringLiteral("EMAIL"));
            m_record.ursex = GetXML(answer, QStringLiteral("SEX"));
            m_record.uryear = GetXML(answer, QStringLiteral("YEAR")).left(4);
            // The first five characters of NAME and the first three of ID are dropped. An ID of
            // xyz42 thus becomes 42, and one with no number after the prefix becomes 0.
            m_record.urname = GetXML(answer, QStringLiteral("NAME")).mid(5);
            m_record.urindex = GetXML(answer, QStringLiteral("ID")).mid(3).toInt();
            m_record.msgshow = GetXML(answer, QStringLiteral("MSGSHOW"));
            openStart();
            return;
        }
        m_wbBg->show();
        m_wb->setBodyHtml(QStringLiteral("登录失败"));
        extras::msgPop(QStringLiteral("登录失败"),
                       QStringLiteral("请正确输入您的用户名及密码！<br />请注意：用户名为您的电子邮件地址。<br />如您尚未注册为《Velto测评》用户，"
                                      "则请先注册后，才能使用本迷宫测验！<div style='margin-top:20;'>现在想要注册新用户或找回密码吗？</div>"),
                       true, true, 25);
        m_wb->navigate(QUrl(extras::mazeSiteBase() + kSite + QStringLiteral("version_check.asp?ver=") + URLEnCode(versionText())));
    });
}

// Chooses the next page from grid size and stage. At size 10, calls count the stage up from 0: 1
// and 2 are the practice rounds, and 3 falls through to the first scored maze at size 15. Above 10
// the stage is 0, and each call takes the next grid size.
void FrmMaze::StartTipShow()
{
    m_stage = m_gridSize > 10 ? 0 : m_stage + 1;
    const QString startButton = QStringLiteral("<dd><input type='button' class='cmdsend' value='开始测试' id='cmdstart' /></dd>");
    const QString exampleButton = QStringLiteral("<dd><input type='button' class='cmdsend' value='我明白了' id='cmdstart_example' /></dd>");
    if (m_stage == 1 || m_stage == 2) {
        setCaption(QStringLiteral("迷宫专家 ") + versionText() + QStringLiteral(" 练习题"));
        if (m_stage == 1)
            WbInfoSet(QStringLiteral("<dd class='title'>初次使用，请别紧张，下面我们先来做一次练习！</dd>") + instructions() +
                      QStringLiteral("<div class='exp'>请注意仔细阅读以下文字：接下去将会出现一块黑色的屏幕，上面有一个迷宫。起点是一朵小花，"
                                     "出口是一座小房子，你是一张笑脸。请用方向键走出迷宫。遇到岔路时，《指条明路》可以帮你，但会降低得分；"
                                     "《回到起点》让你从头再走，也会扣分；超过时间限制，测试就会结束。</div>") + exampleButton);
        else
            WbInfoSet(QStringLiteral("<dd class='title'>下面我们再来一次更有点难度的练习！</dd>") + instructions() +
                      QStringLiteral("<div class='exp'>请注意仔细阅读以下文字：这一次，你只能看到迷宫图的一部分，只有笑脸周围的格子是亮的，"
                                     "其余部分都在黑暗之中。</div>") + exampleButton);
        return;
    }
    // Practice is over. The size becomes 15 here without GridAddOne, and stage 0 makes the coming
    // run a scored one.
    if (m_gridSize == 10) {
        m_gridSize = 15;
        m_stage = 0;
        WbInfoSet(QStringLiteral("<dd class='title'>好了，让我们正式开始第") + QString::number(maze::GetGradeNow(15)) +
                  QStringLiteral("关吧！</dd>") + instructions() +
                  QStringLiteral("<div class='exp'>请注意仔细阅读以下文字：你已经学会了如何使用迷宫。接下去是正式的迷宫，会计算得分；"
                                 "使用提示和回到起点都会扣分；请注意时间限制。</div>") + startButton);
        return;
    }
    // Advances the size before the level is worked out, so the caption and the text name the maze
    // about to start.
    m_gridSize = maze::GridAddOne(m_gridSize);
    const int level = maze::GetGradeNow(m_gridSize);
    setCaption(QStringLiteral("迷宫专家 ") + versionText() + QStringLiteral(" 第") + QString::number(level) + QStringLiteral("关"));
    WbInfoSet(QStringLiteral("<dd class='title'>准备进入：第") + QString::number(level) + QStringLiteral("关</dd>") + instructions() +
              QStringLiteral("<div class='exp'>你需要按键盘上的<b>上、下、左、右</b>方向键移动；岔路口可以请求提示，也可以回到起点，"
                             "但都会扣分；请注意最大的时间限制。</div>") + startButton);
}

// Builds a maze for the current size and stage, draws it and goes straight on to CmdStart_Click. A
// size that is not supported ends with a message, before anything is generated.
void FrmMaze::CmdLine_Click()
{
    trapped(objectName() + QStringLiteral("_CmdLine_Click"), {}, [&] {
        // A run still going is ended first, so its timer and fog do not carry over into the new
        // maze.
        if (m_run->running())
            CmdEnd_Click();
        if (!maze::gridSupported(m_gridSize)) {
            extras::msgPop(QStringLiteral("迷宫挑战赛"), QStringLiteral("您已完成全部关卡，没有更大的迷宫了。"), false, true, 20);
            return;
        }
        // The callback puts the generator's progress in the status line; a progress of 0 passes
        // empty text and so gives the resting caption.
        const maze::Maze made = maze::generate(m_rnd, m_gridSize, m_stage, {}, [this](int p) {
            SpeedShow(p, p ? QStringLiteral("正在准备") : QString());
        });
        // Hidden while it is redrawn; CmdStart_Click shows it again.
        m_picShow->hide();
        maze::drawMaze(*m_picShow, made);
        // Takes the image of the picture box, so the maze must have been drawn before.
        maze::fillRecord(m_record, made, m_picShow->image());
        m_run->setMaze(made, m_stage);
        // Centred inside the view box.
        m_picShow->move((m_picBg->width() - m_picShow->width()) / 2, (m_picBg->height() - m_picShow->height()) / 2);
        CmdStart_Click();
    });
}

// Starts the run for the maze just set. A scored level first announces itself in a message; a
// practice round begins without one.
void FrmMaze::CmdStart_Click()
{
    trapped(objectName() + QStringLiteral("_CmdStart_Click"), {}, [&] {
        // The run needs the size of the view box to work out where the picture goes, so it gets it
        // before the start.
        m_run->setViewSize(m_picBg->size());
        m_run->start();
        if (m_stage == 0) {
            const int level = maze::GetGradeNow(m_gridSize);
            auto row = [](const QString& label, const QString& value) {
                return QStringLiteral("<tr><td nowrap align=right>") + label + QStringLiteral("</td><td nowrap>") + value + QStringLiteral("</td></tr>");
            };
            // The limit is divided by 60 and rounded half to even for display: 150 gives 2.5 and
            // reads 2, while 210 gives 3.5 and reads 4.
            extras::msgPop(QStringLiteral("第") + QString::number(level) + QStringLiteral("关"),
                           QStringLiteral("<div style='text-align:center;margin-bottom:20px;'><table border=1 cellspacing=0 cellpadding=16>") +
                               row(QStringLiteral("当前迷宫："), QStringLiteral("第") + QString::number(level) + QStringLiteral("关")) +
                               row(QStringLiteral("难度值："), maze::realText(m_record.b)) +
                               row(QStringLiteral("顺利过关后，最高可获："), QStringLiteral("100分")) +
                               row(QStringLiteral("最大时间限制："),
                                   QString::number(roundHalfEven(m_run->timeLimit() / 60.0)) + QStringLiteral("分钟")) +
                               QStringLiteral("</table></div>"),
                           false, true, 30);
            // The time limit and the stopwatch start once the message has closed.
            m_run->restartClock();
        }
        m_picShow->show();
        m_picShow->setFocus();
        // Hint and return start out disabled; afterMove enables them when the run allows it.
        m_cmdMoveHack->setEnabled(false);
        m_cmdImgMoveReSet->setEnabled(false);
        m_imgMove->show();
        m_imgMove->raise();
        m_cmdMoveHack->show();
        m_cmdImgMoveReSet->show();
        // Starts the count by which TmrLeft_Timer keeps the focus on the maze for the first ticks.
        m_ticks = 0;
        placeView();
        m_tmrLeft->start();
    });
}

// Returns the window to its idle state. It serves loading, an interrupted run, a timeout and a
// finished level, so it must also work when no run has been started. The picture itself is not
// hidden here.
void FrmMaze::CmdEnd_Click()
{
    m_cmdMoveHack->hide();
    m_cmdImgMoveReSet->hide();
    m_cmdMoveHack->setEnabled(false);
    m_cmdImgMoveReSet->setEnabled(false);
    m_run->end();
    m_tmrLeft->stop();
    for (QWidget* f : m_fog)
        f->hide();
    m_imgMove->hide();
}

// Brings the widgets in line with the run; call it after each change of position or offset. The
// run may give fewer than four fog panels or none, and the unused ones are hidden.
void FrmMaze::placeView()
{
    m_picShow->move(m_run->pictureOffset());
    m_imgMove->move(m_run->moverTopLeft());
    const QList<QRect> fog = m_run->fogPanels();
    for (int i = 0; i < 4; ++i) {
        if (i < fog.size() && m_run->running()) {
            m_fog[i]->setGeometry(fog[i]);
            m_fog[i]->show();
            m_fog[i]->raise();
        } else {
            m_fog[i]->hide();
        }
    }
    // Comes last because each fog panel was raised above its siblings and would otherwise cover
    // the mover.
    m_imgMove->raise();
}

// The common step after a key, a hint or a return to the start: it moves the widgets, then lets
// the run decide which buttons are available.
void FrmMaze::afterMove()
{
    placeView();
    m_cmdImgMoveReSet->setEnabled(m_run->homeEnabled());
    m_cmdMoveHack->setEnabled(m_run->hintEnabled());
}

// Takes arrow keys only during a run. The code is passed by reference and set to 0 after the move,
// so the caller no longer sees an arrow key.
void FrmMaze::onKeyDown(int& keyCode, int shift)
{
    if (m_run->running() && keyCode >= maze::kKeyLeft && keyCode <= maze::kKeyDown) {
        Form_KeyDown(keyCode, shift);
        keyCode = 0;
    }
}

void FrmMaze::Form_KeyDown(int keyCode, int shift)
{
    // True means that this move reached the exit. The widgets are updated in either case, so the
    // mover stands on the exit before the message appears.
    const bool reached = m_run->key(keyCode, shift);
    afterMove();
    if (!reached) {
        m_picShow->setFocus();
        return;
    }
    levelReached();
}

void FrmMaze::levelReached()
{
    // Stopped before the message opens; otherwise the countdown could report a timeout while the
    // message is being read.
    m_tmrLeft->stop();
    extras::msgPop(QStringLiteral("任务已完成"), QStringLiteral("恭喜您及时地找到了出口！"), false, true, 20);
    CmdEnd_Click();
    if (m_stage == 0) {
        m_picShow->Cls();
        // Scoring precedes the upload, because the body that is sent comes from the run.
        m_run->scoreLevel();
        DataSaveToServer();
    } else {
        // A finished practice round is not scored or sent; the next call raises the stage from 1
        // to 2, or from 2 to the first scored level.
        StartTipShow();
    }
}

void FrmMaze::CmdMoveHack_Click()
{
    trapped(objectName() + QStringLiteral("_CmdMoveHack_Click"), {}, [&] {
        m_picShow->setFocus();
        const bool endedBefore = !m_run->running();
        if (endedBefore)
            return;
        // A hint's move is a key press: the same end-of-level steps follow it.
        const int movesBefore = m_run->movesMade();
        // False means that the hint did nothing, so there is nothing to redraw.
        if (!m_run->CmdMoveHack_Click())
            return;
        afterMove();
        // The move count must have grown as well: a run that already stood on the exit would
        // otherwise be completed a second time.
        if (m_run->reached() && m_run->movesMade() > movesBefore)
            levelReached();
    });
}

// The run resets its own state; the widgets and buttons follow through afterMove, and the focus
// goes back to the maze for the arrow keys.
void FrmMaze::CmdImgMoveReSet_Click()
{
    m_run->CmdImgMoveReSet_Click();
    afterMove();
    m_picShow->setFocus();
}

// Runs once a second. When the run reports that time is up, the maze is ended and a page offers to
// leave or to try again.
void FrmMaze::TmrLeft_Timer()
{
    if (!m_run->TmrLeft_Timer()) {
        m_tmrLeft->stop();
        CmdEnd_Click();
        WbInfoSet(QStringLiteral("<dl><dd class='info'>您未能在限定时间内完成测试！</dd></dl><dd class='raw'>超时将导致退出测试！</dd>"
                                 "<dd class='raw'>请注意最大的时间限制，请不要在测试期间做其他任何事情。</dd>"
                                 "<div style='margin:40px 0px 0px 40px;'><input type='button' class='cmdsend' value='退出测试' id='cmdexit' />"
                                 "<input type='button' class='cmdsend' value='重新测试' id='cmdrestart' /></div>"));
        return;
    }
    SpeedShow(m_run->countdownPercent(), m_run->countdownText());
    // The first five ticks after a start pull the focus back to the maze, so the arrow keys work
    // although a page or message had it before. Later ticks leave it alone.
    if (++m_ticks <= 5)
        m_picShow->setFocus();
}

// Sends the result of a scored level and shows the body part of the answer as the next page. The
// result is true only if the request succeeded.
bool FrmMaze::DataSaveToServer()
{
    bool saved = false;
    trapped(objectName() + QStringLiteral("_DataSaveToServer"), {}, [&] {
        WbInfoSet(QStringLiteral("<dd>正在处理您的结果，请稍候 ...</dd>"));
        SpeedShow(0, QStringLiteral("正在处理您的结果，请稍候 ..."));
        const QString body = m_run->uploadBody(versionText());
        QString answer;
        if (InetFunc(extras::mazeSiteBase() + kSite + QStringLiteral("data_save.asp"), answer, this, true, false, false,
                     QStringLiteral("POST"), 25, body)) {
            WbInfoSet(GetXML(answer, QStringLiteral("body")));
            saved = true;
        }
        SpeedShow(0, {});
    });
    return saved;
}

// Asks a known member for a comment the first time the window is to close. m_asked is set before
// the page is written, so the next attempt goes through; a member without an email is not asked.
void FrmMaze::onQueryUnload(bool& cancel, platform::UnloadMode)
{
    m_tmrLeft->stop();
    if (m_asked || m_record.uremail.isEmpty())
        return;
    m_asked = true;
    // The window stays for the question only when the page can show it.
    cancel = WbInfoSet(QStringLiteral("<dl><dd class='info'>诚挚邀请您对我们的服务提出意见及建议！</dd></dl><dd class='raw'>给我们写信，可获赠积分奖励！</dd>"
                             "<dd class='raw'>请您谈谈对本测试的感想，以及是否符合您对自己的预期？</dd><dd><textarea id='txtnote'></textarea></dd>"
                             "<dd><input type='button' class='cmdsend' value='递交建议' id='cmdnote' />"
                             "<input type='button' class='cmdsend' value='不想说什么' id='cmdexit' /></dd>"));
}

// Shows the main window again if the hook is set. Clearing the pointer here makes current() return
// null as soon as the window is unloaded, even if the object is destroyed later.
void FrmMaze::onUnload()
{
    m_tmrLeft->stop();
    if (extras::seams().showMain)
        extras::seams().showMain(true);
    if (g_current == this)
        g_current = nullptr;
}

} // namespace zub
