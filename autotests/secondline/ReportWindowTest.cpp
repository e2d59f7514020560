// The report window opened by the main window's "ShowReport" on the current test: the report
// computed from the definition's norm groups and the member's record, the summary first, the
// details, the comment form's questions and post, test 92's extra block, and closing.
#include "TestRunFixture.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "support/ReviewScreen.h"
#include "secondline/core/Actions.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/FrmExp.h"

using namespace zub;

namespace {

constexpr const char* kNotePage = "/test/note/noteadd.asp";

// A norm group element of a definition: every slice holds 28 per mille.
QString normElement(int n, const QString& code, double mean, double sd)
{
    return QStringLiteral("<div id='n%1' t='%2'><S>400</S><M>%3</M><SE>%4</SE><A>100</A><I>30</I><D>%5</D><P>0</P></div>")
        .arg(n)
        .arg(code)
        .arg(mean)
        .arg(sd)
        .arg(QStringLiteral("028.").repeated(35));
}

class SecondLineReport : public TestRunFixture {
protected:
    // Test `id` taken and done with the score, its definition written with these groups.
    void takeTest(qint32 id, int score, const QString& groups, const QString& description)
    {
        TestRow& row = mainState().TestEntry[id];
        row.done = 1;
        row.doneDate = QStringLiteral("2025-05-28 10:20:00");
        row.doneValue = score;
        row.points = -8;
        row.title = QStringLiteral("专注力测验");
        currentTest().id = id;
        currentTest().title = row.title;
        CurrentUserRecord& u = currentUser();
        u.NAME = QStringLiteral("林晓");
        u.EMAIL = QStringLiteral("lin@example.org");
        u.SEX = 2;
        u.YEAR = QStringLiteral("2002-03-04");
        u.EDU = 5;
        u.SCORE = 100;
        frmWb().setBody(QStringLiteral("<div id='TIME'>2024-12</div><div id='TESTINFO'><TYPE>1</TYPE></div>"
                                       "<div id='EXPS'><COUNT>2</COUNT><DES_H>%1</DES_H><SUG_H>多安排需要专注的任务。</SUG_H></div>")
                            .arg(description) +
                        groups);
    }
    FrmExp* open(qint32 id)
    {
        EXPECT_TRUE(runAction(QStringLiteral("ShowReport"), QString::number(id)));
        FrmExp* w = FrmExp::current();
        if (w)
            EXPECT_TRUE(platform::waitUntil([&] { return w->WB()->hasElement(QStringLiteral("cmdexpsshow")); }, 20000));
        return w;
    }
    bool shown(FrmExp* w, const QString& id) { return w->WB()->elementStyle(id, QStringLiteral("display")) != QLatin1String("none"); }
    // Waits until every scripted answer was given.
    bool answered() { return platform::waitUntil([&] { return m_boxes.pendingAnswers() == 0; }, 20000); }
};

} // namespace

TEST_F(SecondLineReport, SummaryThenDetailsCommentAndCloseAskingOnce)
{
    // Five sentences of 60 characters: the first three are shown.
    const QString sentence = QString(59, QChar(0x9759)) + QStringLiteral("。");
    takeTest(7, 60,
             normElement(1, QStringLiteral("normal"), 50, 10) + normElement(2, QStringLiteral("sex2year3edu5"), 55, 5) +
                 normElement(3, QStringLiteral("sex1"), 40, 10),
             sentence.repeated(5));
    mainState().TestEntry[7].bookId = QStringLiteral("12");
    mainState().TestEntry[7].bookTitle = QStringLiteral("静心");
    FrmExp* w = open(7);
    ASSERT_NE(w, nullptr);
    platform::WebPane* wb = w->WB();
    EXPECT_FALSE(FrmMain::current()->isVisible());
    EXPECT_EQ(w->caption(), QStringLiteral("专注力测验 - ") + globals().WinTitle);

    // The summary: who, when and the rank; the details wait.
    EXPECT_TRUE(shown(w, QStringLiteral("cmdexpsshow")));
    EXPECT_FALSE(shown(w, QStringLiteral("expshow")));
    const QString summary = wb->elementText(QStringLiteral("cmdexpsshow"));
    EXPECT_TRUE(summary.contains(QStringLiteral("林晓 （女性，23岁）"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("2025年05月28日")));
    EXPECT_TRUE(summary.contains(QStringLiteral("要高于 84.1% 的人的得分！")));
    EXPECT_EQ(currentTest().normTime, QStringLiteral("2024-12"));
    EXPECT_EQ(mainState().TestEntry[7].reportLevels, 2);
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("secondline-report-summary")).isEmpty());

    ASSERT_TRUE(platform::waitUntil([&] { return wb->evaluate(QStringLiteral("typeof SliderListen")).toString() == QLatin1String("function"); }, 20000));
    click(wb, QStringLiteral("cmdreportshow"));
    ASSERT_TRUE(platform::waitUntil([&] { return shown(w, QStringLiteral("expshow")); }, 20000));
    EXPECT_FALSE(shown(w, QStringLiteral("cmdexpsshow")));
    EXPECT_TRUE(reportDetailShown());
    const QString details = wb->elementText(QStringLiteral("expshow"));
    EXPECT_TRUE(details.contains(QStringLiteral("Report Updated 2024-12")));
    EXPECT_TRUE(details.contains(QStringLiteral("结果分数最终排名 84.1%")));
    EXPECT_TRUE(details.contains(QStringLiteral("更可获赠8个积分奖励")));
    EXPECT_TRUE(wb->elementText(QStringLiteral("exp_next")).contains(sentence.repeated(3).chopped(1) + QStringLiteral("……")));
    EXPECT_FALSE(wb->elementText(QStringLiteral("exp_next")).contains(sentence.repeated(4).chopped(1)));
    EXPECT_FALSE(saveReviewScreen(w, QStringLiteral("secondline-report-details")).isEmpty());

    // The book link goes to the member's browser.
    {
        platform::ShellRecorder shell;
        ASSERT_TRUE(platform::waitUntil([&] { return wb->evaluate(QStringLiteral("document.links.length")).toInt() >= 3; }, 20000));
        wb->runScript(QStringLiteral("document.links[1].click()"));
        ASSERT_TRUE(platform::waitUntil([&] { return !shell.opened().isEmpty(); }, 20000));
        EXPECT_EQ(shell.opened().value(0), globals().ServiceUrl + QStringLiteral("/book/clickto.asp?id=12"));
    }

    // A rating left unset stops the post.
    m_boxes.answer(platform::mb::Ok, QStringLiteral("请您检查完成所有方面的评价和设定，然后再次递交！"));
    click(wb, QStringLiteral("cmdnoteadd"));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(drag(wb, QStringLiteral("slider_eva1"), 80, QStringLiteral("eva1_value"), QStringLiteral("280")));
    ASSERT_TRUE(drag(wb, QStringLiteral("slider_eva2"), -40, QStringLiteral("eva2_value"), QStringLiteral("160")));
    ASSERT_TRUE(drag(wb, QStringLiteral("slider_eva3"), 20, QStringLiteral("eva3_value"), QStringLiteral("220")));

    // Five characters: more is asked for (Yes: the member writes on).
    wb->setElementValue(QStringLiteral("txtnote"), QString(5, QChar(0x597D)));
    m_boxes.answer(platform::mb::Yes, QStringLiteral("您的评论内容不足10个字"));
    click(wb, QStringLiteral("cmdnoteadd"));
    ASSERT_TRUE(answered());
    // Twenty characters with an expert's reply asked for: thirty are needed (Yes: writes on).
    wb->setElementValue(QStringLiteral("txtnote"), QString(20, QChar(0x597D)));
    click(wb, QStringLiteral("cmdneedre"));
    ASSERT_TRUE(platform::waitUntil([&] { return wb->evaluate(QStringLiteral("document.getElementById('txtNeedRe').checked")).toBool(); }, 20000));
    m_boxes.answer(platform::mb::Yes, QStringLiteral("请至少写30个字以上"));
    click(wb, QStringLiteral("cmdnoteadd"));
    ASSERT_TRUE(answered());
    platform::pumpFor(50);
    EXPECT_TRUE(m_service.requestsTo(QLatin1String(kNotePage)).isEmpty());

    // Forty characters: the question is confirmed, the comment goes and earns 3 points.
    const QString note = QString(39, QChar(0x597D)) + QStringLiteral("？");
    wb->setElementValue(QStringLiteral("txtnote"), note);
    m_boxes.answer(platform::mb::Yes, QStringLiteral("您是否确认已经在您的上述评论中提出了具体的提问？"));
    m_boxes.answer(platform::mb::Ok, QStringLiteral("已经顺利递交留言，谢谢您的支持！"));
    click(wb, QStringLiteral("cmdnoteadd"));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(platform::waitUntil([&] { return !shown(w, QStringLiteral("note_text")); }, 20000));
    const QList<service::LogEntry> notes = m_service.requestsTo(QLatin1String(kNotePage));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].body, QStringLiteral("ID=7&txtNote=%1&txteva0=280&txteva1=160&txteva2=220&txtreply=1").arg(note));
    EXPECT_EQ(currentUser().SCORE, 103);
    EXPECT_EQ(wb->elementValue(QStringLiteral("txtnote")), QString());

    // Closing brings the main window back, which asks for feedback once.
    m_boxes.answer(platform::mb::No, QStringLiteral("您能否给我们提点建议"));
    w->Unload();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(FrmMain::current()->isVisible());
    EXPECT_EQ(FrmExp::current(), nullptr);

    w = open(7);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(reportDetailShown());
    click(w->WB(), QStringLiteral("cmdreportshow"));
    ASSERT_TRUE(platform::waitUntil([&] { return reportDetailShown(); }, 20000));
    w->Unload();
    EXPECT_TRUE(FrmMain::current()->isVisible());
}

TEST_F(SecondLineReport, WithoutNormsNoRankAndTest92FillsItsExtraBlock)
{
    // An earlier test's groups are not carried over to a definition without any.
    takeTest(7, 60, normElement(1, QStringLiteral("normal"), 50, 10), QStringLiteral("短句。"));
    FrmExp* w = open(7);
    ASSERT_NE(w, nullptr);
    w->Unload();
    takeTest(92, 60, {}, QStringLiteral("没有句号的描述"));
    w = open(92);
    ASSERT_NE(w, nullptr);
    platform::WebPane* wb = w->WB();
    EXPECT_TRUE(wb->elementText(QStringLiteral("cmdexpsshow")).contains(QStringLiteral("本测验暂无常模数据，暂不能给出你的得分排名。")));
    EXPECT_FALSE(wb->hasElement(QStringLiteral("out_simple")));
    EXPECT_TRUE(wb->elementHtml(QStringLiteral("moreinfo")).startsWith(QStringLiteral("<div class=\"out_saylist\">")));
    EXPECT_TRUE(wb->elementText(QStringLiteral("moreinfo")).contains(QStringLiteral("你的情绪节律")));
    EXPECT_EQ(m_service.requestsTo(QStringLiteral("/test/2008/0092_more.asp")).size(), 1);

    // The score-place rating needs a value; with one it goes to the service and the report goes on.
    m_boxes.answer(platform::mb::Ok, QStringLiteral("请先设定您的评价，然后继续查看！"));
    EXPECT_FALSE(w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdmyscoreset")));
    ASSERT_TRUE(answered());
    wb->setElementValue(QStringLiteral("txtmyscoreset"), QStringLiteral("260"));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdmyscoreset"));
    const QList<service::LogEntry> rated = m_service.requestsTo(QStringLiteral("/test/myscoreset.asp"));
    ASSERT_EQ(rated.size(), 1);
    EXPECT_EQ(rated[0].body, QStringLiteral("txtindex=92&txtvalue=260"));
    EXPECT_EQ(wb->elementValue(QStringLiteral("eva2_value")), QStringLiteral("260"));
    EXPECT_EQ(wb->elementStyle(QStringLiteral("slider_eva2"), QStringLiteral("left")), QStringLiteral("260px"));
    EXPECT_FALSE(shown(w, QStringLiteral("myscore")));

    // A refused comment keeps the form and the points.
    for (const char* id : {"eva1_value", "eva3_value"})
        wb->setElementValue(QLatin1String(id), QStringLiteral("100"));
    wb->setElementValue(QStringLiteral("txtnote"), QString(12, QChar(0x597D)));
    m_service.answerNext(QLatin1String(kNotePage), 1, QStringLiteral("<info>0</info>"));
    m_boxes.answer(platform::mb::Ok, QStringLiteral("抱歉！未能成功递交您的留言！"));
    w->mdocDocument_onclick(QStringLiteral("INPUT"), QStringLiteral("cmdnoteadd"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(m_boxes.boxes().last().flags & platform::mb::Information, platform::mb::Information);
    EXPECT_EQ(currentUser().SCORE, 100);
    EXPECT_TRUE(shown(w, QStringLiteral("note_text")));
    EXPECT_TRUE(shown(w, QStringLiteral("cmdnoteadd")));

    // A test not done, or not the current one, shows nothing.
    w->Unload();
    mainState().TestEntry[92].done = 0;
    EXPECT_TRUE(runAction(QStringLiteral("ShowReport"), QStringLiteral("92")));
    EXPECT_EQ(FrmExp::current(), nullptr);
    EXPECT_TRUE(runAction(QStringLiteral("ShowReport"), QStringLiteral("7")));
    EXPECT_EQ(FrmExp::current(), nullptr);
}
