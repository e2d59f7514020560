/*
 * Shows an HTML text in a modal box and takes the user's answer. MsgPop writes the request into
 * the shared Msg record and opens a box; onLoad reads the record back, writes the page and starts
 * the one-second timer. Clicks reach mdocDocument_onclick, which stores the answer in the same
 * record and unloads the window. The record therefore has to be filled before the box loads, and a
 * second MsgPop overwrites the first one's values.
 */
#include "secondline/frame/FrmMsg.h"

#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"
#include "secondline/frame/FrmMain.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QPointer>

namespace zub {

namespace {
QPointer<FrmMsg> g_msg;
} // namespace

// A box that is constructed but not loaded, or already unloaded, counts as none. The QPointer
// turns null by itself once the box is deleted.
FrmMsg* FrmMsg::current()
{
    FrmMsg* w = g_msg;
    return w && w->isLoaded() ? w : nullptr;
}

FrmMsg::FrmMsg() : platform::Form(QStringLiteral("FrmMsg"), QLatin1String(kOwner))
{
    g_msg = this;
    setWindowFlags(Qt::Window);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_wb->setInputRules({true, {}, false});
    // Queued, because the handler may unload this window; it runs only after the pane's signal has
    // returned.
    connect(m_wb, &platform::WebPane::inputClicked, this,
            [this](const QString& tag, const QString& id, const QString&, const QString&) { mdocDocument_onclick(tag, id, {}); },
            Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::linkClicked, this,
            [this](const QString& html) { mdocDocument_onclick(QStringLiteral("A"), {}, html); }, Qt::QueuedConnection);
    m_tmrClose = new platform::Timer(this);
    connect(m_tmrClose, &platform::Timer::timeout, this, &FrmMsg::TmrClose_Timer);
    // Centred, in twips: on a screen 28800 twips wide the left edge is (28800 - 7500) / 2 = 10650.
    Move((platform::screenWidthTwips() - 7500) / 2, (platform::screenHeightTwips() - 6030) / 2, 7500, 6030);
}

FrmMsg::~FrmMsg() = default;

// The body goes in as markup, so plain text must be escaped by the caller. okOnly wins over yesNo,
// and with both false the page has no buttons and only the timer or the window's own closing ends
// the box. The ids are the ones mdocDocument_onclick compares.
QString msgPage(const QString& body, bool yesNo, bool okOnly)
{
    QString html = QStringLiteral("<div style='padding:15px 10px 10px 10px;font-size:14px;font-family:微软雅黑;letter-spacing:1px;"
                                  "line-height:23px;margin-bottom:20px;'>") +
                   body + QStringLiteral("</div>");
    if (okOnly)
        html += QStringLiteral("<div style='text-align:center'><input type='button' style='font-size:14px;' id='cmdsure' value='确定' /></div>");
    else if (yesNo)
        html += QStringLiteral("<div style='text-align:center'><input type='button' style='font-size:14px;' id='cmdyes' value='确定' />"
                               "<input style='margin-left:20px;font-size:14px;' type='button' id='cmdno' value='取消' /></div>");
    return html;
}

void FrmMsg::onLoad()
{
    m_ticks = 0;
    const MsgInfo& info = mainState().Msg;
    setCaption(info.caption);
    m_wb->navigate(QUrl(QStringLiteral("about:blank")));
    // The body is written only when the blank page is in place; a load finishing later would
    // replace it.
    m_wb->waitForLoad();
    m_wb->setBodyHtml(msgPage(info.body, info.yesNo, info.okOnly));
    m_tmrClose->start(1000);
}

void FrmMsg::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    platform::moveControl(m_wb, 0, 0, std::max(0.0, ScaleWidth() - 210), std::max(0.0, ScaleHeight() - 540));
}

void FrmMsg::TmrClose_Timer()
{
    ++m_ticks;
    // With 120 seconds the box goes at the 120th tick; zero or a negative number closes it at the
    // first.
    if (m_ticks >= mainState().Msg.seconds) {
        m_tmrClose->stop();
        Unload();
    }
}

bool FrmMsg::mdocDocument_onclick(const QString& tag, const QString& id, const QString& outerHtml)
{
    MsgInfo& info = mainState().Msg;
    if (tag == QLatin1String("INPUT")) {
        if (id == QLatin1String("cmdsure") || id == QLatin1String("cmdyes")) {
            info.answer = 1;
            Unload();
        } else if (id == QLatin1String("cmdno")) {
            info.answer = 0;
            Unload();
        }
    } else if (tag == QLatin1String("A")) {
        const QString affiliate = bookstoreAffiliate();
        // The empty check is needed because contains() is true for an empty string, which would
        // open any link clicked.
        if ((!affiliate.isEmpty() && outerHtml.contains(affiliate)) ||
            outerHtml.contains(globals().ServiceUrl + QStringLiteral("/book/clickto.asp")))
            platform::shellOpen(platform::linkTarget(outerHtml));
    }
    return false;
}

void MsgPop(const QString& caption, const QString& body, bool yesNo, bool okOnly, int seconds)
{
    try {
        MsgInfo& info = mainState().Msg;
        info.caption = globals().WinTitle + QStringLiteral(" - ") + caption;
        info.body = body;
        info.yesNo = yesNo;
        info.okOnly = okOnly;
        // Kept in 16 bits, so the number of seconds must not exceed 32767.
        info.seconds = qint16(seconds);
        auto* box = new FrmMsg;
        box->Show(true);
    } catch (...) {
    }
}

void Show_AD_Book(qint32 testId)
{
    try {
        // For a test that isn't listed an empty row stands in, and t refers to it without a copy,
        // so `empty` has to live as long as t.
        const TestRow* row = listedTest(testId);
        const TestRow empty;
        const TestRow& t = row ? *row : empty;
        const QString link = globals().ServiceUrl + QStringLiteral("/book/clickto.asp?id=") + t.bookId;
        const QString picture = QStringLiteral("http://") + globals().ServiceHost + QStringLiteral("/dangdang/") + t.bookPicture;
        const QString title = t.bookTitle.toHtmlEscaped();
        const QString body =
            QStringLiteral("<div style=''><div class='out_title'>@推荐阅读</div><div style='text-align:left;padding:20px;'>"
                           "<div style='float:left;margin-right:5px;'><a href='") +
            link + QStringLiteral("' target=_blank><img src='") + picture + QStringLiteral("' alt='推荐阅读《") + title +
            QStringLiteral("》' border=0 width=133 /></a></div><div style='margin-bottom:10px;'><a href='") + link +
            QStringLiteral("' alt='") + title +
            QStringLiteral("' style='font-size:14px;font-weight:bold;color:#AA0000;text-decoration:none;' target=_blank>") + title +
            QStringLiteral("</a><div style='font-size:14px;margin-left:15px;font-family:Arial;'>") + t.bookAuthor.toHtmlEscaped() +
            QStringLiteral(" 著</div></div><div style='color:#333;font-size:14px;line-height:19px;letter-spacing:1px;'>") +
            t.bookNote.toHtmlEscaped() + QStringLiteral("<span class='ad_url'><a href='") + link +
            QStringLiteral("' target=_blank>查看详情</a> ...</span></div></div></div>");
        // The caption is plain text and takes the title unescaped; entities would show there
        // literally.
        MsgPop(QStringLiteral("推荐阅读：") + t.bookTitle, body, false, true, 120);
    } catch (...) {
    }
}

void UserCmd_Msg_NetFailed(const QString& action)
{
    platform::msgBox(QStringLiteral("您未能成功") + action + QStringLiteral("！\r\n\r\n可能是网络不通畅，建议您稍候再次递交，谢谢！"),
                     platform::mb::Critical, QStringLiteral("提示"));
}

} // namespace zub
