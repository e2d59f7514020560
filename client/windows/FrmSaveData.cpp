/*
 * Uploads a finished test's record to the service behind a progress window. The free SaveToMDB
 * fetches the shared window, runs its upload and then discards it. upload has sendRecord send the
 * text in pieces and commit it, repeats this for as long as the member agrees, and takes a numeric
 * answer as acceptance. After that the agent edition just closes with a message, while the user
 * edition marks the test as used, fills in the report request and moves on to the report or back
 * to the other windows.
 */
#include "client/windows/FrmSaveData.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/ResultRec.h"
#include "client/core/TestTable.h"
#include "client/windows/FrmTip.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QPointer>
#include <QUrl>

namespace qemm {

namespace {

const QColor kWindowColour(214, 211, 206);
const QColor kBarColour(132, 130, 132);
constexpr int kPieceChars = 1000;
// Refusals are counted over the whole record, not for each piece, and the fifth one ends the
// attempt.
constexpr int kMostRefusals = 5;
constexpr int kCommitRequests = 3;
constexpr double kWidth = 7500, kHeight = 5900;

// The one window of this kind. The QPointer becomes null if the window is destroyed, and
// instance() then makes a new one.
QPointer<FrmSaveData> g_window;
bool g_sending = false;

const QString kUserPage = QStringLiteral("/qem/pri/qem_savetomdb.asp");
const QString kAgentPage = QStringLiteral("/qem/adv/agent_savetomdb.asp");

QString failureQuestion()
{
    return QStringLiteral("测验结果分析失败，可能因为以下原因：\r\n"
                          "1. 您现在没有连接到网络上。<br>"
                          "2. 暂时无法访问远程KorvaneOrlith服务主机。\r\n"
                          "在选择重新请求结果分析之前，请先使自己的网络顺利连接。<br>\r\n"
                          "如果选择放弃，将可能丢失本次测验的结果。<br>"
                          "但是，您可以重新使用本测验，以便获得结果。\r\n"
                          "是否确定要重新递交测验结果？");
}

// An address of a page link as the window opens it: completed, the assistant host taken out.
QString completeAddress(QString address)
{
    const auto complete = [](const QString& a) {
        if (a.startsWith(QLatin1Char('/')))
            return QStringLiteral("http://") + state().AssistantHost + a;
        if (a.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("about:") + a; // the page is the blank page: nothing to complete it with
        return a;
    };
    address = complete(address);
    const QString host = state().AssistantHost;
    // If a full address follows the host, removing the host leaves that address alone. A plain
    // path on the host becomes "/a.asp" and is completed to the same address again.
    if (!host.isEmpty() && address.contains(host, Qt::CaseInsensitive)) {
        QString inner = address;
        inner.replace(QStringLiteral("http://") + host, QString(), Qt::CaseInsensitive);
        inner.replace(host, QString(), Qt::CaseInsensitive);
        address = complete(inner);
    }
    address.replace(QStringLiteral("/popchat.asp?id="), QStringLiteral("/info.asp?id="));
    return address;
}

// The destructor clears the flag however the upload ends, by return or by exception. It is a flag
// and not a count, so two scopes must not overlap.
struct SendingScope {
    SendingScope() { g_sending = true; }
    ~SendingScope() { g_sending = false; }
};

} // namespace

FrmSaveData::FrmSaveData() : platform::Form(QStringLiteral("FrmSaveData"), QLatin1String(kOwner))
{
    // The upload outlives a click on the close picture: the window only hides then.
    setDeleteOnUnload(false);
    setBackColor(kWindowColour);
    m_picTitle = new platform::PictureBox(this, QStringLiteral("PicTitle"));
    m_picTitle->setBackColor(kWindowColour);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_picWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_picWaiting->setBackColor(Qt::white);
    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_picSB->setBackColor(kWindowColour);
    m_picPB = new platform::PictureBox(m_picSB, QStringLiteral("PicPB"));
    m_picPB->setBackColor(kWindowColour);
    m_imgClose = new platform::PictureBox(this, QStringLiteral("ImgClose"));
    m_imgClose->setBackColor(kWindowColour);

    // Every key in the page is neutralised, typing too; links are the window's to open.
    m_wb->setKeyRules({platform::KeyRule{-1, false, platform::KeyRule::Replace, 67, true}});
    m_wb->setTypingAllowed(false);
    // Connected directly, unlike a queued connection: linkClicked runs inside the browser's
    // signal. This window is not deleted on unload, so closing it there leaves the browser alive.
    connect(m_wb, &platform::WebPane::linkClicked, this, &FrmSaveData::linkClicked);
    connect(m_wb, &platform::WebPane::navigateComplete, this, [this](const QUrl&) {
        m_wb->show();
        m_wb->raise();
    });
    connect(m_imgClose, &platform::Surface::mouseDown, this, [this](int, int, double, double) {
        m_imgClose->setPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 1));
    });
    connect(m_imgClose, &platform::Surface::mouseUp, this, [this](int, int, double, double) {
        m_imgClose->setPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 0));
    });
    // waitForAnalysis disables the picture for its duration, and a click in that time must not
    // close the window.
    connect(m_imgClose, &platform::Surface::clicked, this, [this] {
        if (m_imgClose->isEnabled())
            Unload();
    });
    // 460 is the height that layoutControls gives the title strip.
    const auto drag = [this](int button, int, double, double y) {
        if (button == platform::button::Left && y < 460)
            platform::ObjectDragMove(this);
    };
    connect(this, &platform::Surface::mouseDown, this, drag);
    connect(m_picTitle, &platform::Surface::mouseDown, this, drag);
}

FrmSaveData::~FrmSaveData() = default;

// Returns a window that has been shown: one hidden by an earlier close is brought back. Use
// existing() to look without creating or showing anything; it may return null.
FrmSaveData* FrmSaveData::instance()
{
    if (!g_window)
        g_window = new FrmSaveData;
    if (!g_window->isVisible())
        g_window->Show(false);
    return g_window;
}

FrmSaveData* FrmSaveData::existing() { return g_window; }

bool FrmSaveData::isSending() { return g_sending; }

bool isSendingResult() { return FrmSaveData::isSending(); }

void FrmSaveData::onLoad()
{
    try {
        setBorderStyle(platform::BorderStyle::FixedSingle);
        SetFormFont(this);
        PBs(0);
        m_wb->show();
        // The blank page supplies the document that IniForm later adds its message to.
        m_wb->navigate(QUrl(QStringLiteral("about:blank")));
        setCaption(GBShow(QStringLiteral("QEM测评数据管理器")));
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco")))));
        m_picWaiting->raise();
        // A quarter of the spare height goes above the window: on a screen 16200 twips high that
        // is (16200 - 5900) / 4 = 2575.
        Move((platform::screenWidthTwips() - kWidth) / 2, (platform::screenHeightTwips() - kHeight) / 4, kWidth, kHeight);
        layoutControls();
        platform::SetFormTopmost(this, true);
        const QString font = ClientFontRec().Name;
        QString message;
        if (state().AgentEdition) {
            message = QStringLiteral("<p style=font-size:10.5pt;letter-spacing:1pt;line-height:19pt;font-family:") + font +
                      QStringLiteral(">正在保存您的测评结果数据，请稍侯 ...<BR>请不要关闭本窗口，数据处理完成后会自动退出！</p>"
                                     "<p style=font-size:10.5pt;letter-spacing:1pt;color:green;font-family:") +
                      font +
                      QStringLiteral("><b>小提示</b> 如需查询您的测评结果分析报告，请稍等大约五分钟左右，"
                                     "以便本专业测评服务系统为您准备以及制作相关的内容！");
        } else {
            message = QStringLiteral("<p style=font-size:10.5pt;letter-spacing:1pt;line-height:19pt;font-family:") + font +
                      QStringLiteral("><font color=green>正在为您制作测验结果分析报告，请稍侯 ...</font><BR>"
                                     "请不要关闭本窗口，数据处理完成后会自动退出！</p>");
        }
        // Last, because IniForm pumps events and waits for the page; by now the window is placed
        // and laid out.
        IniForm(GBShow(message));
    } catch (const common::Error& e) {
        ErrRecord(QStringLiteral("FrmSaveData_Form_Load"), e.number, e.description);
    }
}

void FrmSaveData::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    layoutControls();
}

void FrmSaveData::layoutControls()
{
    // A fixed size: the title strip above, the page, the status bar with the progress frame.
    const double w = Width(), h = Height();
    m_picTitle->Move(0, 0, w - 600, 460);
    DrawTitle(m_picTitle, GBShow(QStringLiteral("数据分析")), 0);
    m_wb->setGeometry(platform::twipsToPixels(60), platform::twipsToPixels(520), platform::twipsToPixels(w - 270),
                      platform::twipsToPixels(h - 1280));
    // The waiting picture covers exactly the page's area, so raising or lowering it hides or shows
    // the page.
    m_picWaiting->setGeometry(m_wb->geometry());
    m_imgClose->Move(w - 480, 150, 195, 195);
    m_imgClose->setPicture(FrmImgs::picture(QStringLiteral("CmdCLose"), 0));
    // The status bar starts 60 below the page. At a height of 5900 the page runs from 520 to 5140
    // and the bar starts at 5200.
    const double sbTop = 520 + (h - 1280) + 60;
    m_picSB->Move(60, sbTop, w - 270, 360);
    DrawSBFrame(m_picSB, true);
    m_picPB->Move(m_picSB->ScaleWidth() - 30 - 2400, 30, 2400, 300);
    // Draws the stored progress again, since the frame may have changed its size.
    PBs(m_progress);
}

// The value is capped at 100 and stored before the width test, so a call made while the frame is
// still too narrow is not lost: layoutControls draws it later.
void FrmSaveData::PBs(double percent)
{
    m_progress = std::min(percent, 100.0);
    platform::PictureBox* pb = m_picPB;
    const double fw = pb->ScaleWidth(), fh = pb->ScaleHeight();
    if (fw <= 60)
        return;
    const QString label = QStringLiteral("Loading ") + QString::number(m_progress) + QStringLiteral("% ...");
    pb->Cls();
    pb->Line(20, 0, 20, fh, QColor(132, 130, 132));
    pb->Line(30, 0, 30, fh, Qt::white);
    // The first 60 twips of the frame belong to the divider lines and a gap. With a scale width of
    // 2400, 40 percent gives (2400 - 60) * 0.4 = 936, a bar from 60 to 996.
    const double barWidth = (fw - 60) * m_progress / 100.0;
    if (barWidth > 0)
        pb->Line(60, 30, 60 + barWidth, fh - 30, kBarColour, platform::LineKind::FilledBox);
    QFont font = ClientFont();
    font.setPointSizeF(8);
    pb->setDrawFont(font);
    // The label is centred in the bar's area and printed twice, first in grey 10 twips lower and
    // to the right, then in white, which gives it a shadow.
    const double x = 60 + (fw - 60 - pb->TextWidth(label)) / 2, y = (fh - pb->TextHeight(label)) / 2;
    pb->setForeColor(QColor(132, 120, 132));
    pb->setCurrentX(x + 10);
    pb->setCurrentY(y + 10);
    pb->Print(label);
    pb->setForeColor(Qt::white);
    pb->setCurrentX(x);
    pb->setCurrentY(y);
    pb->Print(label);
    pb->Refresh();
}

// The refresh empties the blank page, so messages do not pile up. The text goes in after the
// reload has had time to finish, at most about 5 seconds; text added earlier would vanish with the
// old document.
void FrmSaveData::IniForm(const QString& message)
{
    try {
        m_wb->show();
        m_wb->execCommand(QStringLiteral("Refresh"));
        platform::pumpFor(200);
        m_wb->waitForLoad(5000);
        m_wb->insertAdjacentHtml(QStringLiteral("beforeEnd"), GBShow(message));
        m_wb->raise();
        m_picWaiting->lower();
    } catch (const common::Error& e) {
        ErrRecord(name() + QStringLiteral("_IniForm"), e.number, e.description);
    }
}

// Closes the window after any click, even on a link without a target. The window just hides, so an
// upload that is under way goes on.
void FrmSaveData::linkClicked(const QString& outerHtml)
{
    try {
        const QString target = platform::linkTarget(outerHtml);
        if (!target.isEmpty()) {
            const QString address = completeAddress(target);
            const bool servicePage = address.contains(QLatin1String(".asp"), Qt::CaseInsensitive) &&
                                     (address.contains(state().AssistantHost, Qt::CaseInsensitive) ||
                                      address.contains(mainHostName(), Qt::CaseInsensitive));
            // The window's own pages are not opened; anything else goes to the member's
            // browser, which takes web addresses only.
            if (!servicePage)
                platform::shellOpen(address);
        }
        Unload();
    } catch (const common::Error& e) {
        ErrRecord(name() + QStringLiteral("_mdocDocument_onclick"), e.number, e.description);
    }
}

// Pieces are sent as l=1, 2, 3 and so on, and a final l=0 commits the record. Returns the answer
// to the commit, or "FAIL.", which upload rejects because it is not a number. m_lastAnswer keeps
// the latest answer for the error report.
QString FrmSaveData::sendRecord(const QString& page, const QString& text)
{
    m_lastAnswer.clear();
    const QStringList pieces = cutLines(text, kPieceChars);
    // The loop header has no increment: l moves on after an "OK", so a refused piece is sent again
    // under the same number.
    for (int l = 1; l <= pieces.size();) {
        QString answer;
        const QString url = state().MainSite + page + QStringLiteral("?l=") + QString::number(l) + QStringLiteral("&code=") +
                            pieces.at(l - 1);
        if (!InetFunc(url, answer, this, true, false, false, true, false, QStringLiteral("GET"), 25)) {
            // A piece that never arrived leaves the record cut short: it is not committed.
            m_lastAnswer = answer;
            return QStringLiteral("FAIL.");
        }
        m_lastAnswer = answer;
        if (answer == QLatin1String("OK")) {
            ++l;
            continue;
        }
        // The count goes up before the test, so refusals one to four lead to another try and the
        // fifth gives up.
        if (++m_refusals >= kMostRefusals)
            return QStringLiteral("FAIL.");
    }
    m_refusals = 0;
    // Another try is made only when the request itself fails. An answer that arrives is returned
    // at once, whatever it says, and upload judges it.
    for (int request = 1; request <= kCommitRequests; ++request) {
        QString answer;
        if (InetFunc(state().MainSite + page + QStringLiteral("?l=0"), answer, this, true, false, false, true, false,
                     QStringLiteral("GET"), 25)) {
            m_lastAnswer = answer;
            return answer;
        }
    }
    return QStringLiteral("FAIL.");
}

// Holds the window open while the service prepares the analysis. The wait is 100 ms per item,
// counting at least 100 items: 60 items give 10000 ms and 180 give 18000 ms.
void FrmSaveData::waitForAnalysis(int itemCount)
{
    const qint64 span = qint64(std::max(itemCount, 100)) * 100;
    m_imgClose->setEnabled(false);
    const qint64 start = platform::clock().monotonicMs();
    // Events are handled during the wait and could destroy the window, so self is checked before
    // members are used.
    QPointer<FrmSaveData> self(this);
    int shown = -1;
    platform::waitUntil(
        [&] {
            // The bar runs from 60 to 100 over the span, carrying on from the 40 that upload drew;
            // halfway through it shows 80.
            const qint64 elapsed = platform::clock().monotonicMs() - start;
            // Drawn only when the whole percent moves: a redraw is an event, and a wait that
            // keeps seeing events never lets a manual clock move on.
            const int percent = int(60 + 40 * std::clamp(double(elapsed) / double(span), 0.0, 1.0));
            if (self && percent != shown) {
                shown = percent;
                PBs(percent);
            }
            return elapsed > span;
        },
        span + 1);
    // The window is gone, so none of its members may be touched.
    if (!self)
        return;
    PBs(0);
    MousePointerSet(true, this);
    m_imgClose->setEnabled(true);
}

bool FrmSaveData::SaveToMDB(int row, const QString& text, bool show)
{
    const SendingScope sending;
    return upload(row, text, show);
}

// Returns true once the service has accepted the record and the follow-up is done. When the member
// gives up or an error is caught, it closes this window, brings the others back and returns false.
bool FrmSaveData::upload(int row, const QString& text, bool show)
{
    const bool agent = state().AgentEdition;
    try {
        m_refusals = 0;
        for (;;) {
            PBs(40);
            const QString result = sendRecord(agent ? kAgentPage : kUserPage, text);
            // Acceptance is a number. An empty answer, "FAIL." or a page of text all lead to the
            // question below.
            if (!result.isEmpty() && common::num::isNumeric(result))
                break;
            MousePointerSet(true, this);
            Hide();
            // The window is hidden while the question is up and shown again for a new attempt.
            // That attempt starts from the first piece, because sendRecord does not remember which
            // ones were accepted.
            if (askQuestion(GBShow(failureQuestion()), 30)) {
                Show(false);
                m_refusals = 0;
                continue;
            }
            // The report carries the full record text along with the last answer, so the result is
            // not lost without trace.
            ErrReport(QStringLiteral("SaveToMdb_Fail"), 0, m_lastAnswer, text);
            Unload();
            ReShowForms();
            return false;
        }

        // Rows count from 1: a table of size 5 accepts rows 1 to 4. For any other row a default
        // record stands in and the table is not changed.
        const bool validRow = row >= 1 && row < testTable().size();
        // A copy, so changes made to the table row below do not alter it.
        const TestRec rec = validRow ? testTable()[row] : TestRec();
        if (member().AssignedTests == 0 || agent)
            waitForAnalysis(rec.ItemCount);

        if (agent) {
            Unload();
            ReShowForms();
            FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;line-height:21pt><font color=#CC0000>谢谢！本专业测评顺利结束！"
                                             "</font><br>正在等待分析您的测评结果 ...</p>")),
                       false, true, 30, {}, {}, {}, true, true);
            return true;
        }

        if (validRow) {
            TestRec& r = testTable()[row];
            // A payment covers one use: taking a test already marked as used clears the paid
            // amount, while a first use keeps it.
            if (r.UsedState == 1)
                r.PaidAmount = 0;
            r.UsedState = 1;
            r.DoneDate = platform::clock().now().toString(QStringLiteral("yy-MM-dd"));
        }
        if (member().AssignedTests != 0)
            ShowMyTests();
        else
            SelectedItemRefresh();
        // The report window works from this shared request, so it is filled in before that window
        // can open.
        ReportRequest& request = reportRequest();
        request.TestIdText = QString::number(rec.TestId);
        request.TestName = rec.TestName;
        request.Price = rec.Price;
        request.Paid = false;
        request.NoteWritten = false;

        // With no assigned tests, or just one, the report follows if show is set. With two or more
        // there are tests left to take, so the other windows come back instead.
        if (member().AssignedTests <= 1) {
            if (show) {
                FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;line-height:21pt><font color=green>谢谢！本专业测评顺利结束！"
                                                 "</font><br>欢迎您查看结果分析报告 ...</p>")),
                           false, true, 30, {}, {}, {}, true, true);
                // The report window opens on the selected row: the test just taken.
                if (validRow) {
                    selection().SelectedTest = row;
                    selection().SelectedTestId = rec.TestId;
                }
                ShowReportWindow();
            }
            Unload();
        } else {
            FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:green>谢谢！本测评顺利结束！</p>")), false, true, 10,
                       {}, {}, {}, true, true);
            Unload();
            ReShowForms();
        }
        return true;
    } catch (const common::Error& e) {
        // The window is put away and the others restored before the error is reported.
        Unload();
        ReShowForms();
        ErrReport(QStringLiteral("SaveToMdb"), e.number, e.description, text + QStringLiteral("/code=") + m_lastAnswer);
        return false;
    }
}

bool SaveToMDB(int row, const QString& text, bool show)
{
    // A QPointer, because the upload handles events while it runs and the window may be gone when
    // it returns.
    QPointer<FrmSaveData> window = FrmSaveData::instance();
    const bool accepted = window->SaveToMDB(row, text, show);
    if (window) {
        if (window->isLoaded())
            window->Unload();
        // The next upload gets a window of its own.
        if (g_window == window)
            g_window = nullptr;
        // Deferred deletion lets events still being handled for the window finish first.
        window->deleteLater();
    }
    return accepted;
}

} // namespace qemm
