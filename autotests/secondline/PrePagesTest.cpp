// The test window's pages before the items: the questionnaire with the member's personal data,
// the self-evaluation sliders, the instruction and item-information pages; their texts, and the
// pages run in the real engine with the library's slider script, posting to the real service.
#include "TestRunFixture.h"

#include "platform/MessageBox.h"
#include "support/ReviewScreen.h"
#include "secondline/core/PrePageTexts.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/PageElements.h"
#include "secondline/frame/TestPrePages.h"

#include <QRegularExpression>

using namespace zub;

TEST(PrePageTexts, LineBreaksTrimsAndLetters)
{
    // A lone \r, a lone \n and a whole \r\n each become one \r\n; the pair must not be doubled.
    EXPECT_EQ(GetVbcrlf(QStringLiteral("a\rb\nc\r\nd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    // Repeated marks go from both ends, while the one between "ab" and "cd" stays. An empty mark,
    // as in the next check, gives the text back unchanged.
    EXPECT_EQ(TrimSome(QStringLiteral("\r\n\r\nab\r\ncd\r\n"), QStringLiteral("\r\n")), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(TrimSome(QStringLiteral("--x-"), QString()), QStringLiteral("--x-"));
    const struct {
        const char *digits, *letters;
    } cases[] = {{"0", "a"}, {"12", "bc"}, {"10", "ba"}, {"9", "j"}};
    // Each digit is turned into a letter by itself, 0 to a up to 9 to j. "10" is therefore "ba", 1
    // to b and 0 to a, and not the letter k.
    for (const auto& c : cases)
        EXPECT_EQ(Number2Char(QLatin1String(c.digits)), QLatin1String(c.letters)) << c.digits;
}

TEST(PrePageTexts, LinesBreakBeforeClosingMarksAndShowFullWidth)
{
    const QString crlf = QStringLiteral("\r\n");
    // 38 characters, then "。": the break moves back before the 38th.
    const QString text = QString(38, QChar(0x5FC3)) + QStringLiteral("。");
    EXPECT_EQ(GetLineSplit(text, 38), QString(37, QChar(0x5FC3)) + crlf + QString(1, QChar(0x5FC3)) + QStringLiteral("。") + crlf);
    // Half-width characters a button shows badly become full-width; paragraphs stay apart.
    EXPECT_EQ(GetLineSplit(QStringLiteral("a1 'x'.%=~\r\nB"), 38),
              QStringLiteral("ａ１　＇ｘ＇．％＝～") + crlf + QStringLiteral("Ｂ") + crlf);
    // The third argument comes out first, followed by a line break and left in half width. The
    // three characters then split into two and one, and the last line is closed by a break as
    // well.
    EXPECT_EQ(GetLineSplit(QStringLiteral("心心心"), 2, QStringLiteral("> ")), QStringLiteral("> ") + crlf + QStringLiteral("心心") + crlf + QStringLiteral("心") + crlf);
    // A run of nothing but closing marks is cut where it must be, not looped on.
    EXPECT_EQ(GetLineSplit(QStringLiteral("。。。。"), 2), QStringLiteral("。。") + crlf + QStringLiteral("。。") + crlf);
}

TEST(PrePageTexts, QuestionFormsAndNumbers)
{
    // One line for each form: @low#steps@high is a scale, # starts the options of a single choice,
    // $ those of a several-choice question, /input is a text field and /text a text area. A line
    // with none of these marks is a statement to agree or disagree with.
    const QStringList lines{
        QStringLiteral("1.睡眠质量@很差#一#二#三@很好"),
        QStringLiteral("2.常去的地方#甲#乙##丙"),
        QStringLiteral("3.喜欢的运动$跑步$游泳"),
        QStringLiteral("4.你的专业/input"),
        QStringLiteral("5.最近的目标/text"),
        QStringLiteral("6.我在10.30前入睡"),
    };
    int count = 0;
    const QString h = UserinfoFormShow(lines.join(QStringLiteral("\r\n")), QStringLiteral("调查"), &count);
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(h.startsWith(QStringLiteral("<div><input type='button' class='btt' style='color:#880000;background:#EEE;margin-bottom:20px;' value='调查' ></div>")));
    // The click handlers get the question, the option and the number of options, so (2,2,3) is
    // option 2 of 3 in question 2. The "##" before the third option becomes a <br> and does not
    // count as an option. In the statement, 10.30 turns into full-width digits with a slash
    // between them.
    const char* const parts[] = {
        "<input type='button' value='1.' class='cmdno' />",
        "<input type='button' class='cmdevaopt3' id='urinfo_1_3'onclick='javascript:UrInfoClick(1,3,3);return false;' value='三' />",
        "<input type='button' class='cmdeva2' value='很好' /><input id='txtques1' type='hidden' name='urinfo_value_1' value='' /></p>",
        "<a href='#' id='urinfo_2_2' onclick='javascript:UrInfoClick(2,2,3);return false;'>b.乙</a><br><a href='#' id='urinfo_2_3' ",
        "喜欢的运动（可多选）",
        "onclick='javascript:UrInfoClickMulti(3,2,2);return false;'>b.游泳</a>",
        "<p><input type='text' id='txtques4' name='urinfo_value_4' class='iput' value='' /></p>",
        "<p><textarea id='txtques5' name='urinfo_value_5' class='textpart' style='height:90px;'></textarea></p>",
        "id='item_6' value='我在１０/３０前入睡\r\n'",
        ">a.同意</a><a href='#' id='urinfo_6_2' onclick='javascript:UrInfoClick(6,2,2);return false;'>b.不同意</a>",
    };
    for (const char* p : parts)
        EXPECT_TRUE(h.contains(QString::fromUtf8(p))) << p;

    // Ten lines read 01 to 10; an empty line is left out but keeps its number's place.
    QStringList ten;
    // The fourth line is empty, and the others carry their own number in the text.
    for (int i = 1; i <= 10; ++i)
        ten << (i == 4 ? QString() : QStringLiteral("%1.第%1题").arg(i));
    const QString t = UserinfoFormShow(ten.join(QStringLiteral("\r\n")), {}, &count);
    // The count covers the questions shown, so it is 9 although the last button reads "10.". It
    // can't be used as the highest question number when a line is empty.
    EXPECT_EQ(count, 9);
    EXPECT_TRUE(t.contains(QStringLiteral("value='01.'")));
    EXPECT_TRUE(t.contains(QStringLiteral("value='10.'")));
    EXPECT_FALSE(t.contains(QStringLiteral("value='04.'")));
}

TEST(PrePageTexts, PersonalTableStartValuesAndInstruction)
{
    PersonalInfo p;
    p.sex = 2;
    p.birthDate = QStringLiteral("1995-3-8");
    p.edu = 5;
    // The name holds a quote and tags. The value attribute is delimited by single quotes, so
    // without escaping the first character would end it and the rest would become markup.
    p.jobName = QStringLiteral("'><b>x</b>");
    const QString h = CreateUserInfo(p);
    EXPECT_TRUE(h.contains(QStringLiteral("<option value='2' selected>女性</option>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<option value='1995' selected>1995</option>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<option value='8' selected>8</option><option value='9'>9</option>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<option value='1'> 初小</option>")));
    EXPECT_TRUE(h.contains(QStringLiteral("value='&#39;&gt;&lt;b&gt;x&lt;/b&gt;' style='width:240px;' />")));
    // Five lists have a chosen entry: sex, year, month, day and education. The other lists were
    // given no value and have none.
    EXPECT_EQ(h.count(QStringLiteral(" selected")), 5);
    // Job, job name and level start the second row; satisfaction the third.
    EXPECT_LT(h.indexOf(QStringLiteral("</tr></table><table><tr><td><select id='txturjob'")), h.indexOf(QStringLiteral("txturjobname")));
    EXPECT_TRUE(h.contains(QStringLiteral("</select></td></tr></table><table><tr><td><select id='txturhappy'")));

    // Text that is no date leaves year, month and day without a choice, so the five selections
    // above drop to two, sex and education.
    p.birthDate = QStringLiteral("unbekannt");
    p.jobName.clear();
    const QString blank = CreateUserInfo(p);
    EXPECT_EQ(blank.count(QStringLiteral(" selected")), 2);
    // An empty job name puts a prompt into the field as its value, in other colours. Whoever reads
    // the field back has to tell this prompt from a real answer.
    EXPECT_TRUE(blank.contains(QStringLiteral("value='请填写您的工作岗位的具体名称' style='width:240px;color:#AA0000;background:#EEDDDD;'")));

    // Nine start values are expected in each case, and the first is empty even when the run's list
    // has 260 there, because that slider belongs to a single test. The run's comma list wins over
    // the profile. The profile is cut into eight groups of three digits: a text of 5 characters
    // gives nothing, while one bad group such as "x00" empties just its own slider.
    const struct {
        const char *eva, *prefer;
        QStringList starts;
    } cases[] = {
        {"", "100200300400010020030040", {"", "100", "200", "300", "400", "010", "020", "030", "040"}},
        {"260,50,1,2,3,4,5,6,7,", "100200300400010020030040", {"", "50", "1", "2", "3", "4", "5", "6", "7"}},
        {"", "12345", {"", "", "", "", "", "", "", "", ""}},
        {"", "100200x00400010020030040", {"", "100", "200", "", "400", "010", "020", "030", "040"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaStartValues(QLatin1String(c.eva), QLatin1String(c.prefer)), c.starts) << c.eva << c.prefer;
    // An empty start value puts the slider at 200px with the plain dot. A value of 100 puts it at
    // 100px with the active dot, so the picture tells an unset slider from one set to 200.
    const QString sliders = GetEVAShow(QStringLiteral("<TT>专注</TT><MIN>分散</MIN><MAX>集中</MAX>"), cases[0].starts);
    EXPECT_TRUE(sliders.contains(QStringLiteral("style=\"left:200px;background:url('slider_dot.png') no-repeat;\" id='slider_eva1'")));
    EXPECT_TRUE(sliders.contains(QStringLiteral("style=\"left:100px;background:url('slider_dot_act.png') no-repeat;\" id='slider_eva2'")));
    EXPECT_TRUE(sliders.contains(QStringLiteral("value='1.专注' /></div><table><tr><td><input type='button' class='bt' value='分散' />")));
    EXPECT_LT(sliders.indexOf(QStringLiteral("3. 请设置您对以下活动的兴趣偏好")), sliders.indexOf(QStringLiteral("id='eva8_value'")));
    // The padding keeps each value three digits wide, which the profile string needs because it
    // has no separators.
    EXPECT_EQ(threeDigits(7), QStringLiteral("007"));
    // The posted values are not padded, and their names count from 0, while the sliders' ids on
    // the page count from 1.
    EXPECT_EQ(evaPostBody(7, {260, 5, 0}), QStringLiteral("id=7&txteva0=260&txteva1=5&txteva2=0"));

    // A break goes in before each number that continues the sequence. After 02 the next would be
    // 03, so 04 stays on the same line. Text that already has a break before "01." gets no second
    // one.
    EXPECT_EQ(howToUseLines(QStringLiteral("请作答。01. 读题。02. 选择。04. 不会到这里。")),
              QStringLiteral("请作答。\r\n01. 读题。\r\n02. 选择。04. 不会到这里。"));
    EXPECT_EQ(howToUseLines(QStringLiteral("\r\n01. 第一步")), QStringLiteral("\r\n01. 第一步"));
    const QString twenty(20, QChar(0x5B57));
    // Item information of 20 characters still leads to the start button itself. The 21 characters
    // used below bring the button for the information page instead, and false as the last argument
    // makes the block start hidden.
    EXPECT_TRUE(instructionHtml(QStringLiteral("x"), 600, twenty, true).contains(QStringLiteral("id='cmdteststart' class='send'")));
    const QString later = instructionHtml(QStringLiteral("x"), 600, twenty + QStringLiteral("字"), false);
    EXPECT_TRUE(later.contains(QStringLiteral("id='cmdteststart_iteminfo'")));
    EXPECT_TRUE(later.startsWith(QStringLiteral("<div id='instruction' style='display:none;'>")));
    EXPECT_TRUE(later.contains(QStringLiteral("注意：本测验限时600秒")));
}

namespace {

const char kQuesPage[] = "/test/quesdone.asp";
const char kEvaPage[] = "/test/zub_evadone.asp";

// A pane that builds the test page as the test window does: the blank page, the slider script
// and the style sheet of the page folder, then the questionnaire, the self-evaluation page and
// the instruction page, with the three buttons routed to the pre-pages.
class PrePagePane {
public:
    PrePagePane()
    {
        m_pane.resize(1100, 900);
        m_pane.setInputRules({true, {}, false});
        // The queued connection runs the step from the event loop, after the pane's signal has
        // returned, because the steps call back into the same pane. A test that clicks must
        // therefore wait for the effect. Passing m_pane as context ends the connection together
        // with the pane.
        QObject::connect(&m_pane, &platform::WebPane::inputClicked, &m_pane,
                         [this](const QString&, const QString& id, const QString&, const QString&) {
                             if (id == QLatin1String("cmdnext_ques"))
                                 QuesNext(&m_pane);
                             else if (id == QLatin1String("cmdeva_next"))
                                 EvaNext(&m_pane);
                             else if (id == QLatin1String("cmdteststart_iteminfo"))
                                 WebTestInfoShow(&m_pane);
                         },
                         Qt::QueuedConnection);
        m_pane.show();
    }
    // Builds the page from the current test and user records, so both have to be filled before the
    // call. It returns false when the page or the slider script does not arrive or the insertion
    // fails.
    bool build()
    {
        const QString eva = CreateEvaHtml();
        const QString ques = CreateQuesHtml();
        const QString instruction = CreateInstructionHtml();
        m_pane.navigate(pageFileUrl(globals().BlankPage));
        if (!m_pane.waitForLoad())
            return false;
        LoadJsCssFile(&m_pane, globals().ImgFolder + QStringLiteral("slider.js"), QStringLiteral("js"));
        LoadJsCssFile(&m_pane, globals().ImgFolder + QStringLiteral("test.css"), QStringLiteral("css"));
        // The script is loaded by the page in its own time, and tests call SliderListen right
        // after build(), so the function has to exist first. The style sheet is not waited for.
        if (!platform::waitUntil([this] { return m_pane.evaluate(QStringLiteral("typeof SliderListen")).toString() == QLatin1String("function"); }, 20000))
            return false;
        // The four parts go in together, in the order the member meets them. The testshow block
        // starts hidden with one paragraph, above which the item information is put later.
        return m_pane.insertAdjacentHtml(QStringLiteral("beforeEnd"),
                                         ques + eva + instruction + QStringLiteral("<div id='testshow' style='display:none;'><p>items</p></div>"));
    }
    platform::WebPane* operator->() { return &m_pane; }
    platform::WebPane* get() { return &m_pane; }

private:
    platform::WebPane m_pane;
};

class PrePages : public TestRunFixture {
protected:
    void SetUp() override
    {
        TestRunFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the records are filled.
        if (HasFatalFailure())
            return;
        CurrentTestRecord& t = currentTest();
        t.id = 7;
        t.title = QStringLiteral("专注力");
        t.quesTitle = QStringLiteral("个人情况调查");
        // Ten questions are needed to reach two-digit numbers, and the second has eleven options
        // to reach two-letter labels. The "##" stands before its third option.
        t.questions = {
            QStringLiteral("1.睡眠质量@很差#一#二#三#四#五@很好"),
            QStringLiteral("2.常去学习的地方#图书馆#宿舍##教室#咖啡馆#家里#公园#地铁#办公室#车上#操场#阳台"),
            QStringLiteral("3.喜欢的运动$跑步$游泳$球类"),
            QStringLiteral("4.你的专业/input"),
            QStringLiteral("5.最近的目标/text"),
            QStringLiteral("6.我通常在10.30前入睡"),
            QStringLiteral("7.我喜欢安静"),
            QStringLiteral("8.我常做计划"),
            QStringLiteral("9.我容易分心"),
            QStringLiteral("10.我按时吃饭"),
        };
        t.evalText = QStringLiteral("<TT>你的专注程度</TT><MIN>很分散</MIN><MAX>很集中</MAX>");
        t.howToUse = QStringLiteral("请按顺序作答。01. 先读题。02. 再选择。03. 不要回头。");
        t.timeLimit = 600;
        // One character more than the 20 that go straight to the start button, so the instruction
        // page gets the button cmdteststart_iteminfo.
        t.itemInfo = QStringLiteral("下面每道题都与一段短文有关，请记住短文内容"); // 21 characters
        // LEADER and JOBNAME are not set here. The questionnaire test relies on this: the position
        // level stands at its label and blocks the page, and the job name shows its prompt.
        CurrentUserRecord& u = currentUser();
        u.SEX = 2;
        u.YEAR = QStringLiteral("1995-3-8");
        u.EDU = 5;
        u.MARRY = 1;
        u.JOB = 3;
        u.HAPPY = 2;
        u.COMPETENCY = 3;
        // Eight groups of three digits for sliders 2 to 9: 100, 200, 300, 400, 10, 20, 30 and 40.
        u.PREFER = QStringLiteral("100200300400010020030040");
    }
    // Looks at the element's own display value, so an element inside a hidden block still counts
    // as shown. Ask it about the blocks themselves.
    bool shown(const QString& id) { return m_pane->elementStyle(id, QStringLiteral("display")) != QLatin1String("none"); }

    PrePagePane m_pane;
};

} // namespace

TEST_F(PrePages, QuestionnaireBlocksUntilCompleteThenPostsEveryField)
{
    ASSERT_EQ(currentTest().itemInfo.size(), 21);
    ASSERT_TRUE(m_pane.build());
    EXPECT_EQ(currentTest().questionCount, 10);
    EXPECT_TRUE(shown(QStringLiteral("QUES")));
    EXPECT_FALSE(shown(QStringLiteral("EVA")));
    EXPECT_FALSE(shown(QStringLiteral("instruction")));
    EXPECT_EQ(m_pane->evaluate(QStringLiteral("document.getElementsByClassName('cmdno')[9].value")).toString(), QStringLiteral("10."));
    // Option 11 has the index 10, which is labelled digit by digit as "ba".
    EXPECT_EQ(m_pane->elementText(QStringLiteral("urinfo_2_11")), QStringLiteral("ba.阳台"));
    EXPECT_EQ(m_pane->evaluate(QStringLiteral("document.getElementById('urinfo_2_3').previousSibling.tagName")).toString(), QStringLiteral("BR"));
    EXPECT_TRUE(m_pane->elementValue(QStringLiteral("item_6")).startsWith(QStringLiteral("我通常在１０/３０前入睡")));
    EXPECT_EQ(m_pane->elementText(QStringLiteral("urinfo_7_2")), QStringLiteral("b.不同意"));
    EXPECT_EQ(m_pane->elementValue(QStringLiteral("txturjobname")), QStringLiteral("请填写您的工作岗位的具体名称"));

    // The member answers with the mouse; a second click on a several-choice option takes it back.
    for (const char* id : {"urinfo_1_4", "urinfo_2_11", "urinfo_3_1", "urinfo_3_2", "urinfo_3_3", "urinfo_3_2", "urinfo_6_1", "urinfo_7_2",
                           "urinfo_8_1", "urinfo_9_2", "urinfo_10_1"})
        click(m_pane.get(), QLatin1String(id));
    // The clicks reach the page in order, so once the last one has set question 10, the values of
    // the earlier ones can be read without further waiting.
    ASSERT_TRUE(platform::waitUntil([&] { return m_pane->elementValue(QStringLiteral("txtques10")) == QLatin1String("1"); }, 20000));
    EXPECT_EQ(m_pane->elementValue(QStringLiteral("txtques1")), QStringLiteral("4"));
    m_pane->scrollIntoView(QStringLiteral("item_1"));
    // Gives the page time to scroll and paint before the picture is taken.
    platform::pumpFor(300);
    EXPECT_FALSE(saveReviewScreen(m_pane.get(), QStringLiteral("secondline-questionnaire")).isEmpty());
    EXPECT_EQ(m_pane->elementValue(QStringLiteral("txtques2")), QStringLiteral("11"));
    // Option 2 was clicked twice and is out again. The remaining choices are joined with a slash
    // before each, which gives "/1/3".
    EXPECT_EQ(m_pane->elementValue(QStringLiteral("txtques3")), QStringLiteral("/1/3"));
    // The chosen option is red, and another option of the same question is grey.
    EXPECT_EQ(m_pane->elementStyle(QStringLiteral("urinfo_2_11"), QStringLiteral("color")), QStringLiteral("rgb(204, 0, 0)"));
    EXPECT_EQ(m_pane->elementStyle(QStringLiteral("urinfo_2_1"), QStringLiteral("color")), QStringLiteral("rgb(153, 153, 153)"));
    m_pane->setElementValue(QStringLiteral("txtques4"), QStringLiteral("心理学"));
    m_pane->setElementValue(QStringLiteral("txtques5"), QStringLiteral("每天读书"));

    // The position level is left at its label: the page stays and nothing is posted.
    m_boxes.answer(platform::mb::Ok, QStringLiteral("请您完成所有项目的选择，然后开始进入测评！"));
    click(m_pane.get(), QStringLiteral("cmdnext_ques"));
    ASSERT_TRUE(platform::waitUntil([&] { return m_boxes.pendingAnswers() == 0; }, 20000));
    // The wait above ends as soon as the box is answered. This short run of the event loop gives a
    // post sent by mistake the time to show up before the log is checked.
    platform::pumpFor(50);
    EXPECT_TRUE(m_service.requestsTo(QLatin1String(kQuesPage)).isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("QUES")));

    ASSERT_TRUE(m_pane->setElementValue(QStringLiteral("txturleader"), QStringLiteral("2")));
    // Setting a value in the page and reading it back are separate steps, so the test waits until
    // the new level can be read before it clicks.
    ASSERT_TRUE(platform::waitUntil([&] { return m_pane->elementValue(QStringLiteral("txturleader")) == QLatin1String("2"); }, 20000));
    click(m_pane.get(), QStringLiteral("cmdnext_ques"));
    ASSERT_TRUE(platform::waitUntil([&] { return shown(QStringLiteral("EVA")); }, 20000));
    EXPECT_FALSE(shown(QStringLiteral("QUES")));
    const QList<service::LogEntry> posts = m_service.requestsTo(QLatin1String(kQuesPage));
    // Exactly one post also confirms that the blocked click before sent nothing.
    ASSERT_EQ(posts.size(), 1);
    // The test's id and the question count come first, then the ten answers, then the personal
    // data. The birth date is split into year, month and day, and the job name goes out empty
    // because the field still held its prompt.
    EXPECT_EQ(posts[0].body, QStringLiteral("id=7&qlen=10&urinfo_value_1=4&urinfo_value_2=11&urinfo_value_3=/1/3&urinfo_value_4=心理学"
                                            "&urinfo_value_5=每天读书&urinfo_value_6=1&urinfo_value_7=2&urinfo_value_8=1&urinfo_value_9=2"
                                            "&urinfo_value_10=1&txtsex=2&txtyear=1995&txtmonth=3&txtday=8&txtedu=5&txtjob=3&txtmarry=1"
                                            "&txtleader=2&txthappy=2&txtcompetency=3&txtjobname="));
    EXPECT_EQ(currentUser().LEADER, 2);
    // The record keeps the date as one string without leading zeros, though the form posts it in
    // three fields.
    EXPECT_EQ(currentUser().YEAR, QStringLiteral("1995-3-8"));
    EXPECT_EQ(currentUser().JOBNAME, QString());
    // The button has turned grey once the step is done.
    EXPECT_EQ(m_pane->elementStyle(QStringLiteral("cmdnext_ques"), QStringLiteral("background-color")), QStringLiteral("rgb(204, 204, 204)"));

    // A refused post leaves the member's record as it was; the run goes on.
    m_service.answerNext(QLatin1String(kQuesPage), 1, QStringLiteral("False"));
    m_pane->setElementValue(QStringLiteral("txturleader"), QStringLiteral("3"));
    // Called directly and not by a click, so the post has been made when it returns and the log
    // can be read at once.
    QuesNext(m_pane.get());
    EXPECT_EQ(m_service.requestsTo(QLatin1String(kQuesPage)).size(), 2);
    // The form's new level is already in the test's record, while the user's record keeps the 2
    // from the accepted post. The user's record changes on a good reply.
    EXPECT_EQ(currentTest().personal[7], 3);
    EXPECT_EQ(currentUser().LEADER, 2);
    EXPECT_TRUE(shown(QStringLiteral("EVA")));
}

TEST_F(PrePages, SlidersStartFromTheRunThenTheProfileAndPostNineValues)
{
    ASSERT_TRUE(m_pane.build());
    // The questionnaire is passed over, so the test does by script what QuesNext would lead to: it
    // swaps the two blocks and starts SliderListen once the sliders are visible.
    m_pane->runScript(QStringLiteral("document.getElementById('QUES').style.display='none';document.getElementById('EVA').style.display='block';SliderListen();"));
    ASSERT_TRUE(platform::waitUntil([&] { return shown(QStringLiteral("EVA")); }, 20000));
    // The evaluation text holds one group of title, low end and high end, which makes one slider
    // for the test in front of the eight from the profile.
    EXPECT_EQ(currentTest().extraEvalCount, 1);
    // The unset slider stands in the middle of 0..400, but its hidden input is empty. The check
    // for a complete page has to go by the input, because the position looks like an answer of
    // 200.
    EXPECT_EQ(m_pane->elementStyle(QStringLiteral("slider_eva1"), QStringLiteral("left")), QStringLiteral("200px"));
    EXPECT_TRUE(m_pane->elementAttribute(QStringLiteral("slider_eva1"), QStringLiteral("style")).contains(QStringLiteral("slider_dot.png")));
    EXPECT_EQ(m_pane->elementValue(QStringLiteral("eva1_value")), QString());
    EXPECT_EQ(m_pane->elementStyle(QStringLiteral("slider_eva2"), QStringLiteral("left")), QStringLiteral("100px"));
    // An untouched slider keeps the profile's text with its leading zero. The post further down
    // sends it as 40.
    EXPECT_EQ(m_pane->elementValue(QStringLiteral("eva9_value")), QStringLiteral("040"));

    // The test's own slider is still unset: the page stays.
    m_boxes.answer(platform::mb::Ok, QStringLiteral("请您完成所有方面的自评，然后开始进入测评！"));
    click(m_pane.get(), QStringLiteral("cmdeva_next"));
    ASSERT_TRUE(platform::waitUntil([&] { return m_boxes.pendingAnswers() == 0; }, 20000));
    EXPECT_TRUE(m_service.requestsTo(QLatin1String(kEvaPage)).isEmpty());

    // Dragged with the mouse: 200 + 60 and 100 - 50; the position is held within 0..400.
    ASSERT_TRUE(drag(m_pane.get(), QStringLiteral("slider_eva1"), 60, QStringLiteral("eva1_value"), QStringLiteral("260")));
    ASSERT_TRUE(drag(m_pane.get(), QStringLiteral("slider_eva2"), -50, QStringLiteral("eva2_value"), QStringLiteral("50")));
    // Slider 4 starts at 300, the third group of the profile. Moving it by 150 would give 450, and
    // it is held at 400.
    ASSERT_TRUE(drag(m_pane.get(), QStringLiteral("slider_eva4"), 150, QStringLiteral("eva4_value"), QStringLiteral("400")));
    // The first drag also changed the dot to the active picture, which marks the slider as set.
    EXPECT_TRUE(m_pane->elementAttribute(QStringLiteral("slider_eva1"), QStringLiteral("style")).contains(QStringLiteral("slider_dot_act.png")));
    click(m_pane.get(), QStringLiteral("cmdeva_next"));
    ASSERT_TRUE(platform::waitUntil([&] { return shown(QStringLiteral("instruction")); }, 20000));
    EXPECT_FALSE(shown(QStringLiteral("EVA")));
    const QList<service::LogEntry> posts = m_service.requestsTo(QLatin1String(kEvaPage));
    ASSERT_EQ(posts.size(), 1);
    // Slider 2 is txteva1, and so on up to slider 9 as txteva8. Sliders 3 and 5 to 9 were not
    // moved and are sent with their start values.
    EXPECT_EQ(posts[0].body, QStringLiteral("id=7&txteva0=260&txteva1=50&txteva2=200&txteva3=400&txteva4=400&txteva5=10&txteva6=20&txteva7=30&txteva8=40"));
    // The profile gets the eight shared values, each three digits wide, so 50 is stored as "050".
    // The test's own 260 is left out.
    EXPECT_EQ(currentUser().PREFER, QStringLiteral("050200400400010020030040"));
    // The run's list does include the 260 and ends in a comma, the same form evaStartValues reads.
    EXPECT_EQ(evaValues(), QStringLiteral("260,50,200,400,400,10,20,30,40,"));
    EXPECT_EQ(currentTest().evalValues, (QList<int>{260, 50, 200, 400, 400, 10, 20, 30, 40}));

    // The next test of this run starts sliders 2-9 where this one left them, the first unset.
    currentUser().PREFER = QStringLiteral("999999999999999999999999");
    const QString again = CreateEvaHtml();
    EXPECT_TRUE(again.contains(QStringLiteral("id='eva1_value' type='hidden' value='' />")));
    EXPECT_TRUE(again.contains(QStringLiteral("id='eva2_value' type='hidden' value='50' />")));
    EXPECT_TRUE(again.contains(QStringLiteral("left:400px;background:url('slider_dot_act.png') no-repeat;\" id='slider_eva4'")));
}

TEST_F(PrePages, InstructionStepsAndTheItemInformationPage)
{
    ASSERT_TRUE(m_pane.build());
    // Goes straight to the instruction page by script, without a questionnaire or sliders to fill
    // in.
    m_pane->runScript(QStringLiteral("document.getElementById('QUES').style.display='none';document.getElementById('instruction').style.display='block';"));
    ASSERT_TRUE(platform::waitUntil([&] { return shown(QStringLiteral("instruction")); }, 20000));
    const QString steps = m_pane->evaluate(QStringLiteral("document.getElementsByClassName('howtouse')[0].firstChild.value")).toString();
    // The page gives each line break back as a single \n, although howToUseLines writes \r\n.
    EXPECT_EQ(steps, QStringLiteral("请按顺序作答。\n01. 先读题。\n02. 再选择。\n03. 不要回头。"));
    // The item information is too long for the direct way, so the member can't start before having
    // opened it.
    EXPECT_FALSE(m_pane->hasElement(QStringLiteral("cmdteststart")));

    click(m_pane.get(), QStringLiteral("cmdteststart_iteminfo"));
    ASSERT_TRUE(platform::waitUntil([&] { return m_pane->hasElement(QStringLiteral("iteminfoshow")); }, 20000));
    EXPECT_TRUE(m_pane->elementText(QStringLiteral("iteminfoshow")).contains(currentTest().itemInfo));
    EXPECT_TRUE(m_pane->hasElement(QStringLiteral("cmdteststart")));
    // The two buttons change places: the start button comes with the information, and the one that
    // opened it is gone, so it can't be added twice by another click.
    EXPECT_FALSE(m_pane->hasElement(QStringLiteral("cmdteststart_iteminfo")));
    // The information stays above the items.
    EXPECT_TRUE(m_pane->elementText(QStringLiteral("testshow")).startsWith(QStringLiteral("请先认真阅读以下文字")));
    EXPECT_TRUE(m_pane->elementText(QStringLiteral("testshow")).contains(currentTest().itemInfo));
}
