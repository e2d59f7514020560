/*
 * Shows the report of a finished test in its own window and handles the member's clicks on it.
 * ShowReport collects the test's row, norm groups and member data, builds the page, and inserts it
 * once the window's blank page has loaded. Clicks come back from the web pane as queued signals to
 * one handler, which reveals details, records a rating or posts a note. The main window is hidden
 * while the report is up and returns when the report unloads; a flag outside the window remembers
 * whether the details were opened.
 */
#include "secondline/frame/FrmExp.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/Actions.h"
#include "secondline/core/Catalogue.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/MDL_Test_Out.h"
#include "secondline/core/MainPages.h"
#include "secondline/core/MainState.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmMain.h"
#include "secondline/frame/PageElements.h"

#include <QFile>
#include <QMouseEvent>
#include <QPointer>

namespace zub {

namespace {

// A QPointer becomes null by itself when the window is destroyed, so current() never returns a
// dangling pointer.
QPointer<FrmExp> g_exp;
// Kept outside the window so that it can be read when no report window exists; each load of the
// window resets it.
bool g_detailShown = false;

bool ask(const QString& text)
{
    return platform::msgBox(text, platform::mb::YesNo + platform::mb::Question, QStringLiteral("提示")) == platform::mb::Yes;
}

QString questionText(NoteQuestion q)
{
    switch (q) {
    case NoteQuestion::WriteSomething:
        return QStringLiteral("您尚未填写内容，是否想要写点测评感想？\r\n\r\n注意：不填写感想内容只能获得1个积分；\r\n填写内容，则可获得3-15个积分！");
    case NoteQuestion::WriteMore:
        return QStringLiteral("您的评论内容不足10个字，\r\n是否想要再说两句呢？");
    case NoteQuestion::ConfirmQuestion:
        return QStringLiteral("您选择了要求专家解答您的结果评论，\r\n您是否确认已经在您的上述评论中提出了具体的提问？\r\n\r\n注意：\r\n"
                              "1.如果您没有提出具体的问题，专家将无法为您提供解答。\r\n2.专家给您的解答会发送到您的电子邮箱中，请在24-48小时后查询！");
    case NoteQuestion::WriteThirty:
        return QStringLiteral("请至少写30个字以上，才能选择了要求专家解答您的评论！\r\n您想要再写点内容吗？");
    }
    // Reached only with a value that none of the cases lists.
    return {};
}

} // namespace

// Returns a reference, so a caller can change the flag as well as read it.
bool& reportDetailShown() { return g_detailShown; }

FrmExp* FrmExp::current()
{
    FrmExp* w = g_exp;
    // A window that still exists but has been unloaded counts as none, and ShowReport then creates
    // a new one.
    return w && w->isLoaded() ? w : nullptr;
}

FrmExp::FrmExp() : platform::Form(QStringLiteral("FrmExp"), QLatin1String(kOwner))
{
    g_exp = this;
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    // Every INPUT click is the window's; the reply box is ticked by its button (a button inside
    // a label never ticks the label's box in this engine).
    programPageRules(m_wb);
    // Queued, so the handler runs from the event loop after the pane's signal has returned. It may
    // open message boxes or unload this window, which should not happen inside the pane's own
    // callback.
    connect(m_wb, &platform::WebPane::inputClicked, this,
            [this](const QString& tag, const QString& id, const QString&, const QString&) { mdocDocument_onclick(tag, id); },
            Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::linkClicked, this,
            [this](const QString& html) { mdocDocument_onclick(QStringLiteral("A"), {}, html); }, Qt::QueuedConnection);
    connect(m_wb, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool ok) {
        // A failed load, or any page other than the blank one, must not mark the window as ready.
        if (!ok || url != pageFileUrl(globals().BlankPage))
            return;
        const QString img = globals().ImgFolder;
        LoadJsCssFile(m_wb, img + QStringLiteral("slider.js"), QStringLiteral("js"));
        LoadJsCssFile(m_wb, img + QStringLiteral("test.css"), QStringLiteral("css"));
        // Set last, after the script and style sheet have been asked for, because ShowReport
        // inserts the report as soon as the window is ready.
        m_ready = true;
    });

    setBackColor(kFrameBackground);
    m_logo = makeLogo(this);
    m_caption = makeCaptionButtons(this);
    connectCaptionButtons(this, m_caption, [this] { paintFrame(); }, [this] {
        hide();
        Unload();
    });
    // The two status strips: framed and empty.
    m_picSB = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_picPB = new platform::PictureBox(m_picSB, QStringLiteral("PicPB"));
    m_picInfo = new platform::PictureBox(this, QStringLiteral("PicInfo"));
}

FrmExp::~FrmExp() = default;

void FrmExp::onLoad()
{
    g_detailShown = false;
    // Cleared before the navigation starts, so readiness from an earlier load cannot let a report
    // in too soon.
    m_ready = false;
    const ZubGlobals& g = globals();
    setCaption(currentTest().title + QStringLiteral(" - ") + g.WinTitle);
    setLogo(m_logo, g.ClassIndex);
    const double w = 15000, h = 9600;
    // Centred across, but with only a quarter of the spare height above. On a screen of 19200 by
    // 12000 twips the window lands at 2100, 600.
    Move((platform::screenWidthTwips() - w) / 2, (platform::screenHeightTwips() - h) / 4, w, h);
    m_wb->navigate(pageFileUrl(g.BlankPage));
    platform::pump();
    show();
}

void FrmExp::onUnload()
{
    FrmMain* main = FrmMain::current();
    if (!main)
        return;
    main->Show();
    // The follow-up is offered only to a member who opened the details, and only after the main
    // window is visible again.
    if (g_detailShown)
        main->AskMoreShow();
}

void FrmExp::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    // A minimised window has no useful size to lay out; the controls keep their places until it is
    // restored.
    if (isMinimized())
        return;
    const double W = ScaleWidth(), H = ScaleHeight();
    // Held at zero because a window smaller than the margins would give a negative size: a width
    // of 200 would make -40.
    platform::moveControl(m_wb, 120, 530, std::max(0.0, W - 240), std::max(0.0, H - 1100));
    placeCaptionButtons(m_caption, W);
    m_picSB->Move(120, H - 480, 3000, 360);
    // Placed in the coordinates of m_picSB, its parent, leaving a rim of 15 on each side: 2970 by
    // 330 inside a strip of 3000 by 360.
    m_picPB->Move(15, 15, m_picSB->Width() - 30, m_picSB->Height() - 30);
    // Fills the rest of the row up to the same right margin as the web pane. With W at 15000 it
    // starts at 3180, is 11700 wide and ends at 14880.
    m_picInfo->Move(m_picSB->Left() + m_picSB->Width() + 60, H - 480, std::max(0.0, W - 240 - 3060), 360);
    for (platform::PictureBox* strip : {m_picSB, m_picInfo}) {
        Draw_PicBG(strip);
        strip->show();
    }
    paintFrame();
}

void FrmExp::paintFrame() { paintWindowFrame(*this, m_caption); }

void FrmExp::mousePressEvent(QMouseEvent* event)
{
    platform::Form::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !isMaximized())
        platform::ObjectDragMove(this);
}

void FrmExp::mouseDoubleClickEvent(QMouseEvent* event)
{
    platform::Form::mouseDoubleClickEvent(event);
    toggleMaximised(this);
}

void FrmExp::WBAddHtml(const QString& html, const QString& styleSheet)
{
    if (!styleSheet.isEmpty())
        LoadJsCssFile(m_wb, styleSheet, QStringLiteral("css"));
    // Adds to the end of what the page already holds and replaces nothing, so it needs the blank
    // page to be loaded first.
    m_wb->insertAdjacentHtml(QStringLiteral("beforeEnd"), html);
    raise();
    activateWindow();
}

void FrmExp::InfoAdd(const QString& id, const QString& html)
{
    // The element is optional: on a page without it the text is dropped silently.
    if (m_wb->hasElement(id))
        SetByIDValue(m_wb, id, html);
}

bool FrmExp::mdocDocument_onclick(const QString& tag, const QString& id, const QString& outerHtml)
{
    // Exceptions stop here because the handler runs from Qt's event loop, which they must not pass
    // through. The result is true only for an INPUT whose id is not handled below; handled
    // buttons, links, other tags and errors give false.
    try {
        if (tag == QLatin1String("A")) {
            const QString book = globals().ServiceUrl + QStringLiteral("/book/clickto.asp");
            const QString shop = bookstoreAffiliate();
            // Only links to the service's book redirect or to the bookstore are opened, and in the
            // shell, not in this pane. The test for an empty shop is needed because contains() is
            // true for an empty text, which would let every link through.
            if (outerHtml.contains(book) || (!shop.isEmpty() && outerHtml.contains(shop)))
                platform::shellOpen(platform::linkTarget(outerHtml));
            return false;
        }
        if (tag != QLatin1String("INPUT"))
            return false;
        if (id == QLatin1String("cmdreportshow")) {
            DisplaySet(m_wb, QStringLiteral("expshow"), true);
            DisplaySet(m_wb, QStringLiteral("cmdexpsshow"), false);
            // onUnload reads this to decide whether the main window offers its follow-up.
            g_detailShown = true;
        } else if (id == QLatin1String("cmdmyscoreset")) {
            myScoreSet();
        } else if (id == QLatin1String("cmdneedre")) {
            // One script flips the box and returns its new state, so the button's colour cannot
            // disagree with the tick. Without the box it returns false and the colour is cleared.
            const bool on = m_wb->evaluate(QStringLiteral("(function(){var b=document.getElementById('txtNeedRe');if(!b)return false;"
                                                          "b.checked=!b.checked;return b.checked;})()"))
                                .toBool();
            m_wb->setElementStyle(id, QStringLiteral("color"), on ? QStringLiteral("#CC0000") : QString());
        } else if (id == QLatin1String("cmdnoteadd")) {
            noteAdd();
        } else if (id == QLatin1String("cmdcancel")) {
            Unload();
        } else {
            return true;
        }
    } catch (const std::exception& e) {
        common::errReport(QStringLiteral("FrmExp_WB_mdocDocument_onclick"), common::err::Custom, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void FrmExp::myScoreSet()
{
    const QString value = m_wb->elementValue(QStringLiteral("txtmyscoreset"));
    if (value.isEmpty()) {
        platform::msgBox(QStringLiteral("请先设定您的评价，然后继续查看！"), platform::mb::Information, QStringLiteral("提示"));
        return;
    }
    DisplaySet(m_wb, QStringLiteral("myscore"), false);
    DisplaySet(m_wb, QStringLiteral("exp_next"), true);
    // The chosen value is carried over to the second slider, where it serves both as the value and
    // as the position in pixels: 60 puts the handle at left 60px.
    m_wb->setElementValue(QStringLiteral("eva2_value"), value);
    m_wb->setElementStyle(QStringLiteral("slider_eva2"), QStringLiteral("left"), value + QStringLiteral("px"));
    // Posted after the page has moved on, and the result is not looked at, so the member's reading
    // does not depend on the request.
    postMyScore(currentTest().id, value, this);
}

void FrmExp::noteAdd()
{
    const QString note = m_wb->elementValue(QStringLiteral("txtnote"));
    QStringList ratings;
    // Collected in the order 1 to 3; the same list is used for the check and for the post, so the
    // positions must not change.
    for (int k = 1; k <= 3; ++k)
        ratings << m_wb->elementValue(QStringLiteral("txteva%1").arg(k));
    const bool reply = m_wb->evaluate(QStringLiteral("(function(){var b=document.getElementsByName('txtreply')[0];return !!(b&&b.checked);})()")).toBool();
    // The rules for a note live in decideNotePost. The questions are passed in as a callback, so
    // it can ask the member without knowing this window.
    const NotePost post = decideNotePost(note, ratings, reply, [](NoteQuestion q) { return ask(questionText(q)); });
    if (post.outcome == NoteOutcome::MissingRating) {
        platform::msgBox(QStringLiteral("请您检查完成所有方面的评价和设定，然后再次递交！"), platform::mb::Information, QStringLiteral("提示"));
        return;
    }
    // Any remaining outcome leaves the text and the button as they are, and nothing is sent.
    if (post.outcome != NoteOutcome::Post)
        return;
    // Hidden during the request so the note cannot be sent twice, and shown again below for each
    // of the three results. After a success the surrounding note_text is hidden as well.
    DisplaySet(m_wb, QStringLiteral("cmdnoteadd"), false);
    switch (postNote(currentTest().id, post, ratings, this)) {
    case NoteResult::Taken:
        platform::msgBox(QStringLiteral("已经顺利递交留言，谢谢您的支持！"), platform::mb::Information, QStringLiteral("提示"));
        m_wb->setElementValue(QStringLiteral("txtnote"), QString());
        currentUser().SCORE += 3;
        DisplaySet(m_wb, QStringLiteral("note_text"), false);
        break;
    case NoteResult::Refused:
        platform::msgBox(QStringLiteral("抱歉！未能成功递交您的留言！"), platform::mb::Information, QStringLiteral("提示"));
        break;
    // Same words as a refusal; only the icon tells the two apart.
    case NoteResult::Failed:
        platform::msgBox(QStringLiteral("抱歉！未能成功递交您的留言！"), platform::mb::Critical, QStringLiteral("提示"));
        break;
    }
    DisplaySet(m_wb, QStringLiteral("cmdnoteadd"), true);
}

// --- The report ---

namespace {

// The norm date and groups of the current definition: groups n1, n2, ... up to the first one
// missing; none when the definition has none (never the groups of an earlier test).
QList<NormGroup> TestNowNorSet(const FrmWb& wb, QString& normTime)
{
    normTime = wb.GetValue(QStringLiteral("TIME"), {});
    QList<NormGroup> groups;
    for (int i = 1; i <= 9999; ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        if (!wb.hasElement(id))
            break;
        groups << normGroupOf(wb.attribute(id, QStringLiteral("t")), wb.GetValue(id, {}));
    }
    return groups;
}

} // namespace

void ShowReport(qint32 testId)
{
    // The id is used directly as an index into TestEntry, hence both bounds. It must also be the
    // current test, because the definition read from frmWb() below is not chosen by id.
    if (testId <= 0 || testId != currentTest().id || testId >= mainState().TestEntry.size())
        return;
    TestRow& row = mainState().TestEntry[testId];
    if (!row.done)
        return;
    const bool ran = trapped(QStringLiteral("ShowReport"), QString::number(testId), [&] {
        const FrmWb& wb = frmWb();
        CurrentTestRecord& t = currentTest();
        ReportInput in;
        // Also fills t.normTime, which is copied into the input further down, so this call has to
        // come before that.
        in.groups = TestNowNorSet(wb, t.normTime);
        row.type = int(common::num::val(wb.GetValue(QStringLiteral("TESTINFO"), QStringLiteral("TYPE"))));
        row.reportLevels = int(common::num::val(wb.GetValue(QStringLiteral("EXPS"), QStringLiteral("COUNT"))));
        in.score = row.doneValue;
        in.levels = row.reportLevels;
        in.exps = wb.GetValue(QStringLiteral("EXPS"), {});
        in.testName = row.title;
        in.testTime = row.doneDate;
        in.normTime = t.normTime;
        const CurrentUserRecord& u = currentUser();
        in.member = {u.NAME, u.EMAIL, u.SEX, u.YEAR, u.EDU, u.JOB, u.MARRY};
        in.currentYear = platform::clock().now().date().year();

        const ZubGlobals& g = globals();
        ReportPageContext c;
        c.testId = testId;
        c.currentYear = in.currentYear;
        c.doneDate = row.doneDate;
        c.points = row.points;
        c.book = {row.bookId, row.bookPicture, row.bookTitle, row.bookAuthor, row.bookNote};
        c.serviceUrl = g.ServiceUrl;
        c.serviceHost = g.ServiceHost;
        c.imgFolder = g.ImgFolder;
        c.titlePicture = QFile::exists(g.ImgFolder + fourDigits(testId) + QStringLiteral("_title.gif"));
        // The page is complete before a window is created or reused, so an error while building it
        // leaves no empty report window behind.
        const QString page = GetExpHtmlPage(buildReportRecord(in), c);

        FrmExp* w = FrmExp::current();
        if (!w) {
            w = new FrmExp;
            w->Show();
        } else {
            w->Load();
            w->show();
        }
        // The page goes in once the blank page is there, however long that takes.
        QPointer<FrmExp> guard(w);
        // Events are handled during the wait, so the member can close the window meanwhile. The
        // guard then turns null, which ends the wait and makes the next test leave before w is
        // touched.
        platform::waitUntil([&] { return !guard || guard->pageReady(); }, 30000);
        if (!guard)
            return;
        w->WBAddHtml(page);
        // Hidden only once the report is in place; onUnload of the report window brings it back.
        if (FrmMain* main = FrmMain::current())
            main->hide();
        if (testId == 92) {
            const QString more = fetchMoreInfo(w);
            // The guard is tested again because the window may have gone while the text was being
            // fetched.
            if (guard && !more.isEmpty())
                guard->InfoAdd(QStringLiteral("moreinfo"), more);
        }
    });
    // After an error the main window may already be hidden with no report to return from, so it is
    // shown here.
    if (!ran)
        if (FrmMain* main = FrmMain::current())
            main->Show();
}

void installReportWindow()
{
    // Text that is not a number becomes 0, which ShowReport turns away at its first check.
    setAction(QStringLiteral("ShowReport"), [](const QString& id) { ShowReport(id.trimmed().toInt()); });
}

} // namespace zub
