/*
 * Draws six unfolded nets of one marked cube, turns one mark on a randomly chosen net, and scores
 * whether the clicked net is that one. drawItem calls SetPic, which draws a random face code and
 * odd net, and then ShowPic, which turns the code into directions for each net and paints the
 * faces. m_faceCode and m_oddNet must stay as SetPic left them until the next item, because
 * recordAnswer and showFeedback judge the answer against them. Nets, faces and directions are
 * numbered from 1, while the arrays behind them start at 0.
 */
#include "tests/cognitive/FrmTest184.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QHash>
#include <QPointer>
#include <array>

QEM_TEST_WINDOW(FrmTest184, qemtest::FrmTest184)

namespace qemtest {

namespace {

constexpr double kShowWidth = 8895;
constexpr double kShowHeight = 6435;
// ShowPic places faces 540 apart although they are 555 wide, so neighbours overlap by 15 and share
// an edge line. With a margin of 60 on both sides, three columns need 60 + 2 * 540 + 555 + 60 =
// 1755 and four rows need 60 + 3 * 540 + 555 + 60 = 2295; change these sizes together.
constexpr double kNetWidth = 1755;
constexpr double kNetHeight = 2295;
constexpr double kFaceSize = 555;
const QColor kFaceBack(255, 224, 192);

// Column, row of faces 1 to 6 of each net.
constexpr int kPlaces[6][6][2] = {
    {{1, 1}, {0, 1}, {1, 2}, {2, 1}, {1, 3}, {1, 0}}, {{1, 1}, {1, 2}, {2, 2}, {1, 0}, {1, 3}, {0, 2}},
    {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {1, 3}}, {{1, 1}, {1, 0}, {0, 2}, {1, 2}, {1, 3}, {2, 2}},
    {{1, 3}, {1, 0}, {2, 1}, {1, 2}, {1, 1}, {0, 1}}, {{1, 3}, {0, 2}, {1, 0}, {2, 2}, {1, 1}, {1, 2}},
};
// The rotation codes of each net as stored: six right-aligned two-character fields.
const char* const kCodeTexts[6] = {" 0 1 0-1 0 2", "-1 0 0 3 1 3", " 0 0 0 0 0 0",
                                   " 1 3 0 0-1 3", "-1 0 1 3 1 1", " 2 3 0 3 0 0"};
// Left, top of the nets in PicShow.
constexpr double kNetPlaces[6][2] = {{840, 420}, {840, 3720}, {3600, 420}, {3600, 3720}, {6360, 420}, {6360, 3720}};

using Vec = std::array<int, 3>;
Vec neg(const Vec& v) { return {-v[0], -v[1], -v[2]}; }

struct FaceFrame {
    Vec right, down, normal; // the face's screen right and down, and its outward normal
};

} // namespace

QPoint unfoldedFacePlace(int net, int face)
{
    if (net < 1 || net > 6 || face < 1 || face > 6)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return QPoint(kPlaces[net - 1][face - 1][0], kPlaces[net - 1][face - 1][1]);
}

// The codes are relative to net 3, whose codes are all 0. There face 2 hangs beside face 3, and an
// up mark on it points at face 1. In net 1 face 2 lies to the left of face 1, so its code 1 turns
// up into right and the mark still points at face 1. A change to a face's place therefore needs a
// new code too.
int unfoldedRotationCode(int net, int face)
{
    if (net < 1 || net > 6 || face < 1 || face > 6)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return QString::fromLatin1(kCodeTexts[net - 1]).mid(2 * (face - 1), 2).trimmed().toInt();
}

int turnedDirection(int direction, int code)
{
    if (direction <= 0)
        return 0;
    // Directions run counter-clockwise from 1 to 4, so a clockwise turn subtracts one and wraps 1
    // to 4. The half turn avoids a zero result by adding 1 after the modulo: 2 gives 3 % 4 + 1 =
    // 4, and 3 gives 4 % 4 + 1 = 1.
    switch (code) {
    case 1:
        return direction == 1 ? 4 : direction - 1;
    case -1:
        return direction == 4 ? 1 : direction + 1;
    case 3:
        return (direction + 1) % 4 + 1;
    default:
        return direction;
    }
}

int unfoldedMarkCount(int item)
{
    if (item <= 5)
        return 2;
    if (item <= 10)
        return 3;
    if (item <= 15)
        return 4;
    if (item <= 20)
        return 5;
    return 6;
}

// The digit's position is the face number, not the order of drawing. With faces 3, 5, ... and
// directions 2, 4, ... and two marks, the result is "002040". The loop also stops at the end of
// the shorter list, so short input leaves zeros.
QString unfoldedFaceCode(const QVector<int>& faces, const QVector<int>& directions, int marks)
{
    QString code(6, QLatin1Char('0'));
    for (int k = 0; k < marks && k < faces.size() && k < directions.size(); ++k) {
        const int face = faces.at(k);
        if (face >= 1 && face <= 6)
            code[face - 1] = QChar(u'0' + directions.at(k));
    }
    return code;
}

QVector<int> unfoldedNetDirections(int net, const QString& faceCode, int oddNet)
{
    QVector<int> d(6, 0);
    for (int j = 1; j <= 6; ++j)
        d[j - 1] = turnedDirection(faceCode.mid(j - 1, 1).toInt(), unfoldedRotationCode(net, j));
    // The extra turn comes after the net's own rotation, and "first" means the lowest face number
    // with a mark. For "002040" in net 1, faces 3 and 5 get 2 and 4; if net 1 is the odd one, face
    // 3 becomes 3 and face 5 keeps 4. Stopping after one face leaves a single mark that differs
    // from the other nets.
    if (net == oddNet) {
        // The first marked face of the odd net turns a quarter turn counter-clockwise.
        for (int j = 0; j < 6; ++j) {
            if (d[j] > 0) {
                d[j] = d[j] == 4 ? 1 : d[j] + 1;
                break;
            }
        }
    }
    return d;
}

namespace {

// The frames of the six faces of net n folded into a cube: every face folded away from the
// viewer about the edge it shares with a folded neighbour.
QVector<FaceFrame> foldedFrames(int net)
{
    // Column and row are packed into one key. A step off the grid cannot hit a wrong face: column
    // -1 gives a negative key, and row -1 gives a key that ends in row 15, which no net uses.
    QHash<int, int> faceAt; // column * 16 + row -> face
    for (int j = 1; j <= 6; ++j) {
        const QPoint p = unfoldedFacePlace(net, j);
        faceAt.insert(p.x() * 16 + p.y(), j);
    }
    QVector<FaceFrame> frames(6);
    QVector<bool> done(6, false);
    // Face 1 stays flat as the front of the cube. The axes are x to the right, y down and z away
    // from the viewer, so its outward normal is (0, 0, -1). The other frames follow from it,
    // breadth first along shared edges, and a face that no chain of edges joins to face 1 would
    // keep an unset frame.
    frames[0] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    done[0] = true;
    QVector<int> queue{1};
    while (!queue.isEmpty()) {
        const int j = queue.takeFirst();
        const QPoint p = unfoldedFacePlace(net, j);
        const FaceFrame f = frames[j - 1];
        const struct {
            int dx, dy;
            FaceFrame next;
        } steps[4] = {
            {1, 0, {neg(f.normal), f.down, f.right}},
            {-1, 0, {f.normal, f.down, neg(f.right)}},
            {0, 1, {f.right, neg(f.normal), f.down}},
            {0, -1, {f.right, f.normal, neg(f.down)}},
        };
        for (const auto& step : steps) {
            const int k = faceAt.value((p.x() + step.dx) * 16 + p.y() + step.dy, 0);
            if (k == 0 || done[k - 1])
                continue;
            frames[k - 1] = step.next;
            done[k - 1] = true;
            queue.append(k);
        }
    }
    return frames;
}

} // namespace

QVector<int> foldedMarks(int net, const QVector<int>& directions)
{
    // The frames depend on the constant tables alone, so they are built once, on the first call.
    static const QVector<FaceFrame> nets[6] = {foldedFrames(1), foldedFrames(2), foldedFrames(3),
                                               foldedFrames(4), foldedFrames(5), foldedFrames(6)};
    if (net < 1 || net > 6)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const QVector<FaceFrame>& frames = nets[net - 1];
    QVector<int> marks(6, 0);
    for (int j = 1; j <= 6; ++j) {
        const FaceFrame& f = frames[j - 1];
        Vec towards;
        switch (directions.value(j - 1)) {
        case 1:
            towards = f.right;
            break;
        case 2:
            towards = neg(f.down);
            break;
        case 3:
            towards = neg(f.right);
            break;
        case 4:
            towards = f.down;
            break;
        default:
            continue;
        }
        // A mark points at the face whose outward normal equals the mark's direction in space. In
        // net 1, direction 1 on face 1 is (1, 0, 0), the normal of face 4, so the entry for face 1
        // is 4. Comparing these face numbers makes the result independent of how the net is laid
        // out.
        for (int k = 1; k <= 6; ++k) {
            if (frames[k - 1].normal == towards)
                marks[j - 1] = k;
        }
    }
    return marks;
}

double unfoldedDifficulty(int item, int itemCount, int answer, double ms)
{
    // The time counts for a right answer alone. Item 15 of 30 starts at 4 * 15 / 30 - 2 = 0;
    // answered rightly in 15000 ms it drops to -1, in 3000 ms it rises to 1. itemCount must not be
    // zero.
    const double e = answer == 1 ? (ms - 9000) / 6000 : 0;
    return (4.0 * item / itemCount - 2) - e;
}

FrmTest184::FrmTest184()
    : TestWindow(QStringLiteral("FrmTest184"))
{
}

void FrmTest184::loadWindow()
{
    platform::PictureBox* show = PicShow();
    show->Move(show->Left(), show->Top(), kShowWidth, kShowHeight);
    m_lblShow = new platform::Label(show, QStringLiteral("lblShow"));
    m_lblShow->hide();
    connect(show, &platform::Surface::mouseMove, this, [this](int, int, double, double) { clearFrame(); });
    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setPointSizeF(19);
    numberFont.setBold(true);
    for (int n = 1; n <= 6; ++n) {
        auto* net = new platform::PictureBox(show, QStringLiteral("PicBox(%1)").arg(n));
        net->setBackColor(Qt::white);
        net->setAutoRedraw(true);
        net->setDrawFont(numberFont);
        net->setCursor(Qt::PointingHandCursor);
        net->Move(kNetPlaces[n - 1][0], kNetPlaces[n - 1][1], kNetWidth, kNetHeight);
        net->hide();
        m_net[n - 1] = net;
        // The faces are child boxes that cover parts of their net, so each needs the same handlers
        // as the net itself. The frame is redrawn on a move only when another net, or none, is
        // framed; pressing the button redraws it in red regardless.
        auto forward = [this, n](platform::Surface* s) {
            connect(s, &platform::Surface::clicked, this, [this, n] { netClick(n); });
            connect(s, &platform::Surface::mouseMove, this, [this, n](int, int, double, double) {
                if (m_framed != n)
                    frameNet(n, Qt::black);
            });
            connect(s, &platform::Surface::mouseDown, this,
                    [this, n](int, int, double, double) { frameNet(n, QColor(180, 50, 50)); });
            connect(s, &platform::Surface::mouseUp, this, [this](int, int, double, double) { clearFrame(); });
        };
        forward(net);
        for (int j = 1; j <= 6; ++j) {
            auto* f = new platform::PictureBox(net, QStringLiteral("Pic%1(%2)").arg(n).arg(j));
            f->setAutoRedraw(true);
            f->setBackColor(kFaceBack);
            f->Move(0, 0, kFaceSize, kFaceSize);
            m_face[n - 1][j - 1] = f;
            forward(f);
        }
    }
}

void FrmTest184::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    const double a = common::num::roundHalfEven((platform::screenHeightTwips() - 9000) / 2);
    platform::PictureBox* show = PicShow();
    show->setBackColor(Qt::white);
    show->Move((sw - kShowWidth) / 2, a + 2000, kShowWidth, kShowHeight);
    const double bottom = show->Top() + show->Height();
    CmdPreface()->Move(show->Left() + 600, bottom + 900);
    CmdExample()->Move(CmdPreface()->Left() + CmdPreface()->Width() + 90, bottom + 900);
    CmdStart()->Move(CmdExample()->Left() + CmdExample()->Width() + 90, bottom + 900);
    CmdNext()->Move(show->Left() + show->Width() - 600 - CmdNext()->Width(), bottom + 900);
    Line(0, 460, Width(), bottom + 420, Qt::white, platform::LineKind::FilledBox);
}

QString FrmTest184::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul>"
                          "<li>众所周知，一只纸盒由六个面组成，将盒子拆开之后，可将之坦放在平面上。</li>"
                          "<li>测验开始以后，将会在屏幕中间呈现六只被拆开的纸盒。</li>"
                          "<li>请你在头脑中将它们重新包装成盒子，然后找出其中与其它所有盒子都不同的那只盒子。</li>"
                          "<li>最后请在这只盒子上用鼠标点击选定，每个问题只有一个答案。</li>"
                          "<li>请在规定时间内做出回答，超过时间限制后，会自动退出本测验。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

QVector<int> FrmTest184::drawnDirections(int net) const
{
    QVector<int> d;
    for (int j = 0; j < 6 && net >= 1 && net <= 6; ++j)
        d.append(m_drawn[net - 1][j]);
    return d;
}

bool FrmTest184::drawItem(const QString& text)
{
    Q_UNUSED(text)
    TestRunState& s = runState();
    if (isPractice()) {
        // The practice may end, or the window may be destroyed, during the wait. self has to be
        // tested first, since isPractice() is a call on this object.
        QPointer<FrmTest184> self(this);
        LoopTime(0.6);
        if (!self || !isPractice())
            return false;
    }
    try {
        // A practice item is built as position 1 and so marks two faces. If an error is caught
        // here it is reported, and the item still counts as drawn.
        SetPic(isPractice() ? 1 : s.CurrentItem);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SetPic"), e.number, e.description, QString::number(s.CurrentItem));
    }
    PicShow()->show();
    return true;
}

void FrmTest184::SetPic(int position)
{
    PicShow()->Cls();
    m_framed = -1;
    // Six faces in a random order and a direction for each.
    QVector<int> faces;
    QVector<int> directions;
    // Redrawing until the face is new makes faces a permutation of 1 to 6. All six directions are
    // drawn even when fewer marks are used; unfoldedFaceCode drops the surplus.
    for (int k = 0; k < 6; ++k) {
        int face = GetRndNum(5) + 1;
        while (faces.contains(face))
            face = GetRndNum(5) + 1;
        faces.append(face);
        directions.append(GetRndNum(3) + 1);
    }
    m_faceCode = unfoldedFaceCode(faces, directions, unfoldedMarkCount(position));
    m_oddNet = GetRndNum(5) + 1;
    ShowPic(m_faceCode, m_oddNet);
}

void FrmTest184::ShowPic(const QString& faceCode, int oddNet)
{
    try {
        for (int n = 1; n <= 6; ++n) {
            platform::PictureBox* net = m_net[n - 1];
            // All nets are hidden while they are repainted and shown together after the loop, so
            // the member never sees a half-drawn set.
            net->hide();
            net->Cls();
            net->setForeColor(QColor(220, 220, 220));
            net->setCurrentX(10);
            net->setCurrentY(30);
            net->Print(QString::number(n));
            const QVector<int> d = unfoldedNetDirections(n, faceCode, oddNet);
            for (int j = 1; j <= 6; ++j) {
                const QPoint at = unfoldedFacePlace(n, j);
                m_face[n - 1][j - 1]->Move(60 + 540 * at.x(), 60 + 540 * at.y());
                FaceDraw(m_face[n - 1][j - 1], d.at(j - 1));
                m_drawn[n - 1][j - 1] = d.at(j - 1);
            }
        }
        for (platform::PictureBox* net : m_net)
            net->show();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_ShowPic"), e.number, e.description, faceCode + QLatin1Char('.') + QString::number(oddNet));
    }
}

void FrmTest184::FaceDraw(platform::PictureBox* face, int direction)
{
    face->setBackColor(kFaceBack);
    face->Cls();
    face->setFillColor(QColor(200, 50, 0));
    face->setFillStyle(platform::FillStyle::Solid);
    const double w = face->ScaleWidth();
    const double h = face->ScaleHeight();
    const QColor border(150, 50, 0);
    // The filled box reaches beyond the face on three sides, so only its inner border is visible.
    // Direction 1, for example, starts at x = 180 and fills everything to the right of it.
    switch (direction) {
    case 1:
        face->Line(180, -60, 700, 700, border, platform::LineKind::Box);
        break;
    case 2:
        face->Line(-60, -60, 700, h - 210, border, platform::LineKind::Box);
        break;
    case 3:
        face->Line(-60, -60, w - 210, 700, border, platform::LineKind::Box);
        break;
    case 4:
        face->Line(-60, 180, 700, 700, border, platform::LineKind::Box);
        break;
    default:
        break;
    }
    // The face's sunken edge.
    face->setFillStyle(platform::FillStyle::Transparent);
    face->Line(0, 0, w - 15, h - 15, QColor(128, 128, 128), platform::LineKind::Box);
}

void FrmTest184::frameNet(int net, const QColor& color)
{
    platform::PictureBox* show = PicShow();
    platform::PictureBox* box = m_net[net - 1];
    if (!box->isVisible())
        return;
    // The frame is drawn on PicShow, around the net, so clearing PicShow first removes the
    // previous frame and leaves the nets, which are separate boxes.
    show->Cls();
    show->setFillStyle(platform::FillStyle::Transparent);
    show->Line(box->Left() - 150, box->Top() - 150, box->Left() + box->Width() + 150, box->Top() + box->Height() + 150,
               color, platform::LineKind::Box);
    m_framed = net;
}

void FrmTest184::clearFrame()
{
    if (m_framed < 0)
        return;
    PicShow()->Cls();
    m_framed = -1;
}

void FrmTest184::netClick(int net)
{
    if (!takesInputNow())
        return;
    SelDone(net);
}

void FrmTest184::clearItem()
{
    for (platform::PictureBox* net : m_net)
        net->hide();
}

void FrmTest184::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int position = s.CurrentItem;
    // The base class gets 1 or 0 in place of the net number, which is what abilityEstimate later
    // reads. The clicked net itself survives only in the log line, after the odd net.
    const int answer = answerCode == m_oddNet ? 1 : 0;
    TestWindow::recordAnswer(answer, ms);
    const QString text = position >= 1 && position < s.ItemTexts.size() ? s.ItemTexts.at(position) : QString();
    appendLog(QStringLiteral("$%1,%2,%3,%4,%5,%6,%7")
                  .arg(position)
                  .arg(text, m_faceCode)
                  .arg(m_oddNet)
                  .arg(answerCode)
                  .arg(answer)
                  .arg(ms));
}

void FrmTest184::showFeedback(int answerCode, qint64 ms)
{
    if (answerCode == timeoutCode()) {
        m_feedback = QStringLiteral("Time out. 超过时间了！");
    } else {
        m_feedback = (answerCode == m_oddNet ? QStringLiteral("您答对了！") : QStringLiteral("您答错了！"))
            + QStringLiteral("反应时间 ") + QString::number(ms / 1000) + QStringLiteral("秒(s)");
    }
    PicShow()->Cls();
    FeedbackShow(m_feedback, m_lblShow, PicShow());
}

bool FrmTest184::abilityEstimate(double& theta, double& information, double& standardError)
{
    const TestRunState& s = runState();
    try {
        QString responses;
        // Items count from 1, so each list starts with an unused element 0, while the responses
        // string has item 1 as its first character. That string needs one digit per item, which
        // the 0 and 1 scores give.
        QVector<double> a(1, 0), b(1, 0), c(1, 0);
        for (int i = 1; i <= s.ItemCount; ++i) {
            const int answer = s.ItemAnswers.value(i);
            responses += QString::number(answer);
            a.append(1);
            b.append(unfoldedDifficulty(i, s.ItemCount, answer, s.ItemTimes.value(i)));
            c.append(0.15);
        }
        return GetTheta(responses, a, b, c, theta, information, standardError);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TestFinished"), e.number, e.description, QString());
        return false;
    }
}

void FrmTest184::finishRun()
{
    // Each step of the finish goes on after a failure of the one before: the run ends "END."
    // whatever happens.
    try {
        clearItem();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TestFinished"), e.number, e.description, QString());
    }
    try {
        loggedEnd(true);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_TestFinished"), e.number, e.description, QString());
    }
    runState().StateText = state::End;
}

} // namespace qemtest
