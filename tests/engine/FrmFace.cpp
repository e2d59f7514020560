#include "tests/engine/FrmFace.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmImg.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/frame/TestWindow.h"

#include <QIcon>

namespace qemtest {

namespace {

const QColor kFace(214, 211, 206);
const QString kDefaultTitle = QStringLiteral("Quorvel Evaluation Manager");
// The product-line title shown in place of a test's own name in the agent edition.
const char* kProductLineTitleKey = "Texts/ProductLineTitle";
const QString kProductLineTitle = QStringLiteral("Quorvel 专业心理测评");

} // namespace

// Some rows give each number a window of its own, others send a whole group to one window: 239
// gives FrmTest239, but 166 gives FrmTest167. A number found in no row gives FrmTest0.
QString TestFormTable(qint32 i)
{
    auto in = [i](std::initializer_list<qint32> list) {
        for (qint32 v : list)
            if (v == i)
                return true;
        return false;
    };
    // Tested in this order; the first row that matches decides.
    if (i >= 248 && i <= 256)
        return QStringLiteral("FrmTest248");
    if (in({244, 243, 242, 241, 240, 239, 238, 237}))
        return QStringLiteral("FrmTest%1").arg(i);
    if (in({233, 234}))
        return QStringLiteral("FrmTest233");
    if (in({227, 214, 212}))
        return QStringLiteral("FrmTest%1").arg(i);
    if (in({209, 259}))
        return QStringLiteral("FrmTest209");
    if (in({206, 201, 185, 184, 181}))
        return QStringLiteral("FrmTest%1").arg(i);
    if (in({175, 182}))
        return QStringLiteral("FrmTest175");
    if (in({168, 172}))
        return QStringLiteral("FrmTest168");
    if (in({165, 166, 167, 186, 188, 194, 195, 198, 204, 258}))
        return QStringLiteral("FrmTest167");
    if (in({162, 163}))
        return QStringLiteral("FrmTest162");
    if (in({157, 156}))
        return QStringLiteral("FrmTest%1").arg(i);
    if (in({155, 161}))
        return QStringLiteral("FrmTest155");
    if (in({139, 173, 176}))
        return QStringLiteral("FrmTest139");
    if (in({135, 136, 137, 146, 154}))
        return QStringLiteral("FrmTest135");
    if (in({125, 126, 130, 131, 147, 148, 159}))
        return QStringLiteral("FrmTest125");
    if (in({119, 120, 121}))
        return QStringLiteral("FrmTest119");
    // These numbers are padded to three digits, so 55 gives FrmTest055.
    if (in({55, 54, 31, 25, 22, 21}))
        return QStringLiteral("FrmTest%1").arg(i, 3, 10, QLatin1Char('0'));
    return QStringLiteral("FrmTest0");
}

// startTest needs this before it creates the window, because it passes on the name stored here.
void SetTestForm() { runState().CurrentTestFormName = testWindowName(runState().TestIndex); }

QString instructionLines(const QString& instructions)
{
    QString t = instructions;
    t.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    // Line breaks at either end would become empty list items, since instructionPageHtml starts a
    // new item at each CR LF. "<br>A<br>B<br>" comes out as A, CR LF, B.
    while (t.startsWith(QLatin1String("\r\n")))
        t.remove(0, 2);
    while (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    return t;
}

QString footerHtml(const QString& footer)
{
    QString t = footer;
    t.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("<br>"));
    // The entity is written without its semicolon because the next step turns every semicolon into
    // a line break; "[C]A;B" becomes "&copy A<br>B". Swapping the two steps or adding the
    // semicolon would change the result.
    t.replace(QStringLiteral("[C]"), QStringLiteral("&copy "));
    t.replace(QStringLiteral(";"), QStringLiteral("<br>"));
    return t;
}

QString instructionPageHtml(const QString& testName, const QString& instructions, const QString& footer)
{
    QString items = instructions;
    // The template around the items already holds the first opening and the last closing tag, so
    // only the breaks between lines are replaced. Two lines thus give two numbered items.
    items.replace(QStringLiteral("\r\n"), QStringLiteral("</li><li style=font-size:10.5pt>"));
    return QStringLiteral("<div align=center style=letter-spacing:1pt;line-height:19pt;font-size:10.5pt;color:#000000><br>"
                          "<table border=0 cellpadding=5 cellspacing=0><tr><td bgcolor=#FFFFFF "
                          "style=font-family:黑体;font-size:32pt;color:#CC0000 height=150><b>")
        + testName
        + QStringLiteral("</b></td></tr></table><table border=0 cellpadding=5 cellspacing=0><tr><td height=35 "
                         "style=font-size:10.5pt;letter-spacing:1pt>　　　<b>使用说明</b> <font "
                         "style=font-size:9pt;font-family:Verdana>Instruction</font></td></tr><tr><td "
                         "style=font-size:10.5pt;line-height:21pt;letter-spacing:1pt><ol "
                         "style=font-size:10.5pt;line-height:21pt><li style=font-size:10.5pt>")
        + items
        + QStringLiteral("</li></ol></td></tr><tr><td height=10 bgcolor=#EEEEEE></td></tr><tr><td align=center "
                         "style=font-family:Georgia;font-size:8pt;letter-spacing:0.5pt;line-height:17pt>")
        + footer + QStringLiteral("</td></tr></table></div>");
}

QString removeNumberMarkers(const QString& html)
{
    QString t = html;
    // Only the exact form with a following blank goes: "[3] Read" becomes "Read", while "[3]Read"
    // and "[21] Read" stay as they are.
    for (int n = 1; n <= 20; ++n)
        t.remove(QLatin1Char('[') + QString::number(n) + QStringLiteral("] "));
    return t;
}

QString statementPageHtml(const QString& testName, const QString& licensee, bool hasLicensee)
{
    QString html = QStringLiteral("<div align=center style=letter-spacing:1pt;line-height:19pt;font-size:10.5pt;color:#000000><br>"
                                  "<table border=0 cellpadding=5 cellspacing=0 width=90%><tr><td "
                                  "style=font-family:黑体;font-size:24pt;color:#CC0000 height=100 align=center><b>"
                                  "测验版权申明</b></td></tr><tr><td style=font-size:10.5pt;line-height:21pt;letter-spacing:1pt>"
                                  "《")
        + testName
        + QStringLiteral("》的题目、常模、计分方法与报告内容受著作权法保护，仅供本系统的会员在线使用。"
                         "未经书面许可，任何单位和个人不得复制、转载、传播或用于其他用途。</td></tr>");
    // The paragraph needs both the flag and a name, so an empty name never leaves a sentence
    // without its subject.
    if (hasLicensee && !licensee.isEmpty())
        html += QStringLiteral("<tr><td style=font-size:10.5pt;line-height:21pt;letter-spacing:1pt>本测验由 <b>") + licensee
            + QStringLiteral("</b> 获得授权并向其用户提供。</td></tr>");
    html += QStringLiteral("</table></div>");
    return html;
}

FrmFace::FrmFace()
    : platform::Form(QStringLiteral("FrmFace"), QString::fromLatin1(kOwner))
{
    m_picFace = new platform::PictureBox(this, QStringLiteral("PicFace"));
    m_picWB = new platform::PictureBox(m_picFace, QStringLiteral("PicWB"));
    m_wb = new platform::WebPane(m_picWB);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_picClose = new platform::PictureBox(this, QStringLiteral("PicClose"));
    // Index 0 is only a hidden placeholder. The working buttons, 1 to 4, are made in onLoad, where
    // their captions can be converted and measured.
    m_sub[0] = new platform::PictureBox(m_picFace, QStringLiteral("PicSubCmd(0)"));
    m_sub[0]->hide();
    m_lblSub[0] = new platform::Label(m_picFace, QStringLiteral("lblSubCmd(0)"));
    m_lblSub[0]->hide();
    m_lbltitle = new platform::Label(this, QStringLiteral("lbltitle"));
    QFont titleFont(QStringLiteral("Trebuchet MS"), 18);
    titleFont.setBold(true);
    m_lbltitle->setFont(titleFont);
    m_lbltitle->hide();
    m_tmrLeft = new platform::Timer(this);
    connect(m_tmrLeft, &platform::Timer::timeout, this, [this] { TmrLeftTick(); });

    // The page: no key acts in it, nothing is selected, dragged or opened from it.
    m_wb->setKeyRules({platform::KeyRule{-1, false, platform::KeyRule::Replace, 0, true}});
    m_wb->setSelectionAllowed(false);
    m_wb->setDragAllowed(false);
    connect(m_picFace, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
    connect(m_picWB, &platform::Surface::mouseDown, this, [](int, int, double, double) { SelHoverClear(); });
    // Pressing and releasing only change the picture; the screen is closed by the completed click.
    connect(m_picClose, &platform::Surface::mouseDown, this, [this](int, int, double, double) { paintClose(1); });
    connect(m_picClose, &platform::Surface::mouseUp, this, [this](int, int, double, double) { paintClose(0); });
    connect(m_picClose, &platform::Surface::clicked, this, [this] { Unload(platform::UnloadMode::UserClose); });
}

FrmFace::~FrmFace() = default;

platform::PictureBox* FrmFace::PicSubCmd(int index) const { return index >= 0 && index <= 4 ? m_sub[index] : nullptr; }

platform::Label* FrmFace::lblSubCmd(int index) const { return index >= 0 && index <= 4 ? m_lblSub[index] : nullptr; }

void FrmFace::paintClose(int state)
{
    const double s = runState().PixelScale;
    // Any state other than 0 picks the second picture. The last width and height follow PixelScale
    // while the first pair stays fixed: at a scale of 1.25 they are 245 and 243.75.
    m_picClose->PaintPicture(FrmImg().CmdCLose[state ? 1 : 0], 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
}

void FrmFace::onLoad()
{
    TestRunState& s = runState();
    s.Face = this;
    try {
        s.DownloadBase = s.WebBase + QStringLiteral("/qem/dll/dl/");
        SetFormFont(this);
        setBackColor(Qt::white);
        setKeyPreview(true);
        const double sw = platform::screenWidthTwips();
        const double sh = platform::screenHeightTwips();
        Move(0, 0, sw + 300, sh + 300);
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
        s.TimeLeftLabel = GBShow(QStringLiteral("总剩余时间"));
        if (s.TitleText.isEmpty())
            s.TitleText = kDefaultTitle;
        m_lbltitle->hide();
        m_lbltitle->setCaption(s.TitleText);
        // An agent run without the letter A in its options shows the product-line title in place
        // of the test name. This has to happen before the pages and the caption are built, as they
        // take the name from TestName.
        if (s.IsAgent && !s.OptionLetters.contains(QLatin1Char('A'))) {
            s.TitleText = kDefaultTitle;
            // The language wrapper converts it with the test name below.
            s.TestName = platform::setting(QString::fromLatin1(kProductLineTitleKey), kProductLineTitle).toString();
        }
        const QString lines = instructionLines(s.Instructions);
        s.Instructions = lines;
        const QString footer = footerHtml(s.FooterText);
        // Both pages are put together from the unconverted TestName and then converted as a whole.
        // TestName itself is converted a few lines further down, in time for the window caption
        // and the caption of button 2.
        s.InstructionPage = removeNumberMarkers(GBShow(instructionPageHtml(s.TestName, lines, footer)));
        s.StatementPage = GBShow(statementPageHtml(s.TestName, s.LicenseeName, s.HasLicensee));
        s.CaptionSuffix = GBShow(s.CaptionSuffix);
        s.TestName = GBShow(s.TestName);
        s.CurrentItem = 1;
        s.QuitTries = 0;

        Move(0, 0, sw, sh);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImg().Icon)));
        setCaption(s.TestName + QStringLiteral(" - ") + s.CaptionSuffix);
        // Minus one means that no button is highlighted; buttonMove repaints a former button only
        // for 1 to 4.
        s.HoverCommand = -1;
        s.HoverOption = -1;
        platform::RemoveTitleBar(this);
        // The size is set once more after the title bar is gone, because the picture box on the
        // next line takes its own size from ScaleWidth and ScaleHeight.
        Move(0, 0, sw, sh);
        m_picFace->Move(0, 0, ScaleWidth(), ScaleHeight());
        m_picFace->setBackColor(Qt::white);

        WBShow(s.InstructionPage);
        m_picFace->Cls();

        // The empty first entry lets the button number serve directly as the index.
        const QString captions[5] = {QString(), GBShow(QStringLiteral("放弃使用")),
                                     GBShow(QStringLiteral("《") + s.TestName + QStringLiteral("》用法说明")),
                                     GBShow(QStringLiteral("测验版权申明")), GBShow(QStringLiteral("开始测评"))};
        for (int i = 1; i <= 4; ++i) {
            auto* b = new platform::PictureBox(m_picFace, QStringLiteral("PicSubCmd(%1)").arg(i));
            auto* l = new platform::Label(m_picFace, QStringLiteral("lblSubCmd(%1)").arg(i));
            b->hide();
            l->hide();
            l->setFont(languageFont());
            l->setAutoSize(true);
            l->setCaption(captions[i]);
            l->Move(0, 0);
            b->setDrawFont(l->font());
            // The hidden label measures the caption, so its font, automatic size and text must be
            // set before this line. A caption 1200 twips wide gives a button 2080 wide.
            b->Move(0, 0, l->Width() + 880, l->Height() + 310);
            m_sub[i] = b;
            m_lblSub[i] = l;
            b->setEnabled(true);
            PicSubCmdDraw(i, 0, b, l);
            // The number is captured by value, so each button keeps its own after the loop has
            // moved on.
            connect(b, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { buttonMove(i); });
            connect(b, &platform::Surface::mouseDown, this,
                    [this, i](int, int, double, double) { PicSubCmdDraw(i, 3, m_sub[i], m_lblSub[i]); });
            connect(b, &platform::Surface::mouseUp, this,
                    [this, i](int, int, double, double) { PicSubCmdDraw(i, 0, m_sub[i], m_lblSub[i]); });
            connect(b, &platform::Surface::clicked, this, [this, i] { CmdStartClick(i); });
        }

        const double pw = m_picFace->ScaleWidth();
        const double ph = m_picFace->ScaleHeight();
        // Leaves 450 twips free on the left and right, and a strip below for the buttons.
        m_picWB->Move(450, 750, pw - 900, ph - 2500);
        // The pane reaches 30 twips beyond the box on every side, so its outer edge is clipped
        // away.
        platform::moveControl(m_wb, -30, -30, m_picWB->ScaleWidth() + 60, m_picWB->ScaleHeight() + 60);
        m_picWB->setBackColor(kFace);

        // The box starts at 750, so the buttons begin 300 twips below its lower edge. With a face
        // 10000 high the box is 7500 high and ends at 8250, and the buttons start at 8550.
        const double top = m_picWB->Height() + 1050;
        if (!s.IsAgent) {
            const double total = m_sub[1]->Width() + m_sub[2]->Width() + m_sub[3]->Width() + m_sub[4]->Width();
            // The 720 covers the three gaps of 240 between four buttons. On a face 15000 wide,
            // buttons of 8000 together start at 3140.
            double x = (pw - (total + 720)) / 2;
            // This is the order from left to right on the screen, which differs from the button
            // numbers.
            for (int i : {1, 3, 2, 4}) {
                m_sub[i]->Move(x, top);
                x += m_sub[i]->Width() + 240;
                m_sub[i]->show();
            }
        } else {
            // An agent run shows only the buttons for leaving and starting. Buttons 2 and 3 must
            // still exist, because the call of CmdStartClick below draws and switches both.
            const double left = (pw - (m_sub[1]->Width() + m_sub[4]->Width() + 1200)) / 2;
            m_sub[1]->Move(left, top);
            m_sub[4]->Move(left + m_sub[1]->Width() + 1240, top);
            m_sub[1]->show();
            m_sub[4]->show();
            m_sub[2]->hide();
            m_sub[3]->hide();
        }

        // Opens the instruction page by the same path as a click, which also leaves button 2
        // pressed and disabled. It has to follow the loop that makes the buttons.
        CmdStartClick(2);

        m_picWB->setBackColor(Qt::white);
        m_picWB->show();
        BackStripesDraw(m_picFace);
        m_picFace->show();
        m_picFace->raise();
        TestTitleDraw(m_lbltitle, m_picFace);

        paintClose(0);
        m_picClose->setEnabled(true);
        m_picClose->Move(Width() - 500, 180, 195, 195);
        m_picClose->show();
        m_picClose->raise();
        Show();

        // Asked last, when the screen is already showing, and only for these two tests.
        if (s.TestIndex == 55 || s.TestIndex == 157)
            DisplayScaleWarn();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmFace_From_Load"), e.number, e.description, QString());
        s.StateText = state::Error;
    }
}

void FrmFace::DisplayScaleWarn()
{
    // A scale of exactly 1 counts as the recommended setting and needs no question.
    if (runState().PixelScale == 1.0)
        return;
    const QString text = QStringLiteral(
        "<p style=font-size:10.5pt;color:#CC0000><b>郑重提示</b></p>"
        "<p style=font-size:9pt;line-height:16pt;letter-spacing:1pt>本测验建议的显示器DPI设置为96，您的显示器目前设置不符合要求，"
        "将对您的测验结果产生不良影响，强烈建议重新调整之后，再使用本测验！<br><font color=green>"
        "<b>是否需要退出本测验的使用？</b></font></p>");
    // The text asks whether to leave the test, so a yes is the answer that ends the run.
    if (askQuestion(GBShow(text)))
        runState().StateText = state::Abort;
}

void FrmFace::WBShow(const QString& html)
{
    try {
        if (!m_picWB->isVisible())
            m_picWB->show();
        // The text goes into the body of a page that is already there, so the blank page opened in
        // onLoad has to finish loading first.
        m_wb->waitForLoad(10000);
        LoopTime(0.2);
        // A refused text is raised as an error and caught just below, so it is reported and the
        // caller carries on.
        if (!m_wb->setBodyHtml(html))
            common::raise(common::err::Custom, QStringLiteral("the page did not take the text"));
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmFace_WBShow"), e.number, e.description, QString());
    }
}

void FrmFace::buttonMove(int index)
{
    TestRunState& s = runState();
    // Move events keep coming while the pointer stays on a button; without this check it would be
    // redrawn at each one.
    if (s.HoverCommand == index)
        return;
    // A disabled button belongs to the page now showing and is drawn pressed, so it must not be
    // put back to its normal look.
    if (s.HoverCommand > 0 && s.HoverCommand <= 4 && m_sub[s.HoverCommand]->isEnabled())
        PicSubCmdDraw(s.HoverCommand, 0, m_sub[s.HoverCommand], m_lblSub[s.HoverCommand]);
    PicSubCmdDraw(index, 2, m_sub[index], m_lblSub[index]);
    s.HoverCommand = index;
}

void FrmFace::CmdStartClick(int index)
{
    TestRunState& s = runState();
    try {
        switch (index) {
        case 2:
        case 3: {
            // Buttons 2 and 3 work as a pair: the chosen one stays pressed and disabled, and the
            // other is enabled again, so that just one page counts as open.
            const int other = index == 2 ? 3 : 2;
            PicSubCmdDraw(index, 3, m_sub[index], m_lblSub[index]);
            m_sub[index]->setEnabled(false);
            // Zero makes buttonMove treat the next move as entering a new button, with no former
            // one to restore.
            s.HoverCommand = 0;
            m_sub[other]->setEnabled(true);
            PicSubCmdDraw(other, 0, m_sub[other], m_lblSub[other]);
            WBShow(index == 2 ? s.InstructionPage : s.StatementPage);
            break;
        }
        case 1:
            Unload(platform::UnloadMode::Code);
            break;
        case 4:
            startTest();
            break;
        default:
            break;
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("CmdStartClick"), e.number, e.description, QString::number(index));
    }
}

void FrmFace::startTest()
{
    TestRunState& s = runState();
    SetTestForm();
    // Cleared before the window loads and read afterwards, so a window can set it during Load to
    // keep its background free of stripes.
    s.NoBackStripes = false;
    TestWindow* w = createTestWindow(s.CurrentTestFormName);
    if (!w) {
        // A window of a test that this library does not carry yet: the run cannot start.
        s.StateText = state::Error;
        common::raise(common::err::CannotCreateObject,
                      QStringLiteral("The test window %1 of test %2 is not part of this library")
                          .arg(s.CurrentTestFormName)
                          .arg(s.TestIndex));
    }
    // Stored before Load, so code that runs during loading already finds the window in the run
    // state.
    s.CurrentTestForm = w;
    w->Load();
    // The window may be closed again while it loads. The stored pointer is tested first, so w is
    // not touched once that pointer is empty.
    if (!s.CurrentTestForm || !w->isLoaded())
        return;
    w->setBackColor(Qt::white);
    w->setAutoRedraw(true);
    w->setFillColor(kFace);
    w->setFillStyle(platform::FillStyle::Solid);
    if (!s.NoBackStripes)
        BackStripesDraw(w);
    const double sw = platform::screenWidthTwips();
    w->PicPause()->Move(sw - 800, 180);
    w->PicPause()->show();
    w->PicPause()->setEnabled(false);
    w->PicClose()->Move(sw - 500, 180);
    w->PicClose()->show();
    w->PicShow()->show();
    w->PicTM()->Move(210, 500);
    w->PicTM()->setBackColor(w->backColor());
    w->PicTM()->show();
    TimeLeftShow(100);
    // Set before the timer is enabled, so that the first tick finds the starting value.
    s.StartCountdown = 6;
    w->TmrStart()->setInterval(10);
    w->TmrStart()->setEnabled(true);
    ItemWordsPlaceSet(s.CharsPerRow, s.RowGap);
}

// `cancel` is left alone and the mode makes no difference, so leaving by button 1 or by the close
// picture marks the run as aborted alike.
void FrmFace::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    Q_UNUSED(cancel)
    Q_UNUSED(mode)
    runState().StateText = state::Abort;
}

void FrmFace::onUnload() { m_tmrLeft->stop(); }

void FrmFace::TmrLeftTick()
{
    TestRunState& s = runState();
    try {
        // Once a test window is open it keeps the time by itself; the countdown below runs only
        // while there is none.
        if (TestWindow* w = s.CurrentTestForm.data()) {
            // The window counts its budget by its own rule.
            w->budgetTick(m_tmrLeft->interval());
            return;
        }
        if (s.Paused)
            return;
        // The budget is counted in whole seconds, and halves round to the even number: an interval
        // of 1000 ms takes 1 and 1500 ms takes 2, but 500 ms takes nothing.
        s.BudgetSeconds -= qint32(common::num::roundHalfEven(m_tmrLeft->interval() / 1000.0));
        if (s.BudgetSeconds < -30) {
            s.QuitTries = 99;
            if (TestWindow* w = s.CurrentTestForm.data())
                w->Unload();
            return;
        }
        const double whole = double(s.ItemCount) * s.SecondsPerItem;
        // Shows the percentage of the whole time that is left: 40 items of 15 seconds make 600, so
        // 150 seconds left show as 25. Without items or a time per item the division is skipped.
        if (whole != 0)
            TimeLeftShow(common::num::roundHalfEven(s.BudgetSeconds * 100.0 / whole));
    } catch (...) {
    }
}

} // namespace qemtest
