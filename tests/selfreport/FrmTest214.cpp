/*
 * Runs a two-part reasoning test: text problems shown as HTML, then figure matrices cut from a
 * fetched picture pack, with one row of boxes taking the answers to both. Loading builds the pane,
 * the boxes and the problem bank; prepareRun then draws a random order and sizes the lists kept by
 * item number. startsWithPicturePack asks for the pictures, and GetPic cuts them and starts the
 * items. From then on itemIndex turns the position on screen into an item number before a problem,
 * picture or rating is looked up, and finishRun logs the results by item number.
 */
#include "tests/selfreport/FrmTest214.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QPointer>

QEM_TEST_WINDOW(FrmTest214, qemtest::FrmTest214)

namespace qemtest {

namespace {

constexpr double kShowWidth = 9855;
constexpr double kShowHeight = 8250;
constexpr double kTwipsPerPixel = 15;

// Holds only pointers to string literals, which live as long as the program; judgementProblems
// copies them into QStrings. Temporary buffers must not be put here.
struct Authored {
    const char16_t* stem;
    QList<const char16_t*> choices;
};

// The problems as written for this test: the structure of each (choice count, tables,
// coloured passage) is the test's; the wording is ours.
const QList<Authored>& authored()
{
    // The order here is the numbering: the first entry becomes problem 1. The bank must hold
    // kProblems entries, 26, since judgementOrder hands out numbers up to that and the figures
    // follow directly. An entry can have at most six choices, because judgementProblems labels
    // them from the six letters "abcdef".
    static const QList<Authored> bank = {
        {u"某校期末考试按总分划分等级，下表给出各等级的分数段和去年各等级的人数。小林今年的总分是 468 分。"
         u"<table border=1 cellspacing=0 cellpadding=5 style='border-collapse:collapse;border-color:#000'>"
         u"<tr><td>等级</td><td>最低分</td><td>最高分</td></tr><tr><td>优</td><td>540</td><td>600</td></tr>"
         u"<tr><td>良</td><td>480</td><td>539</td></tr><tr><td>中</td><td>420</td><td>479</td></tr>"
         u"<tr><td>及格</td><td>360</td><td>419</td></tr><tr><td>不及格</td><td>0</td><td>359</td></tr></table>"
         u"小林最可能得到哪个等级？",
         {u"优", u"良", u"中", u"及格"}},
        {u"一家公司已在一个新产品上投入了九成的预算，这时发现竞争对手刚推出了更好、更便宜的同类产品。"
         u"公司应当把剩下的一成预算也投进去吗？",
         {u"应当投入，前面的投入不能白费", u"不应投入，应按今后的得失来决定"}},
        {u"小周安静、细心，喜欢读书，做事讲究条理。下面哪一种说法最可能是真的？",
         {u"小周是图书管理员", u"小周是农民", u"小周是图书管理员，并且喜欢下棋", u"小周是销售员", u"无法判断"}},
        {u"一位年轻人热心公益，大学时常参加环保活动。下面哪一种说法最可能是真的？",
         {u"她在银行工作", u"她在银行工作，并且参加环保组织", u"她是一名教师", u"她在环保组织工作，并且是素食者", u"无法判断"}},
        {u"某城市连续三天都出现了交通事故的报道。下面哪一种说法最可能是真的？",
         {u"这个城市的交通事故比别处多", u"报道只说明这几天有事故", u"下周还会有事故报道", u"这个城市的司机更粗心", u"这个城市的道路最危险"}},
        {u"一家餐馆新换了厨师，之后两周的顾客人数比以前多。下面哪一种说法最可能是真的？",
         {u"新厨师做的菜更好吃", u"人数增加也可能有别的原因", u"顾客人数会一直增加", u"以前的厨师手艺很差", u"换厨师一定能增加顾客"}},
        {u"某病在人群中的患病率是百分之一。一种检查对患者有九成会呈阳性，对非患者也有一成会呈阳性。"
         u"某人检查呈阳性，他患病的可能性大约是多少？",
         {u"0-10%", u"11-30%", u"31-50%", u"51-70%", u"71-90%", u"91-100%"}},
        {u"一个班有七成男生、三成女生。随机抽到一名学生，他喜欢踢球、话不多。此人是女生的可能性大约是多少？",
         {u"0-10%", u"11-30%", u"31-50%", u"51-70%", u"71-90%", u"91-100%"}},
        {u"某地出租车中八成是绿色、两成是蓝色。一位目击者说肇事车是蓝色的，他辨认颜色的准确率是八成。"
         u"肇事车确是蓝色的可能性大约是多少？",
         {u"0-10%", u"11-30%", u"31-50%", u"51-70%", u"71-90%", u"91-100%"}},
        {u"投掷一枚均匀的硬币，已经连续出现了五次正面。下一次出现反面的可能性大约是多少？",
         {u"0-10%", u"11-30%", u"31-50%", u"51-70%", u"71-90%", u"91-100%"}},
        {u"研究者记录了两百人是否每天喝茶以及是否失眠，结果如下表："
         u"<table border=1 cellspacing=0 cellpadding=5 style='border-collapse:collapse;border-color:#000'>"
         u"<tr><td rowspan=2></td><td colspan=2>失眠</td></tr><tr><td>是</td><td>否</td></tr>"
         u"<tr><td>每天喝茶</td><td>30</td><td>70</td></tr><tr><td>不喝茶</td><td>30</td><td>70</td></tr></table>"
         u"喝茶与失眠有关系吗？",
         {u"有关系，喝茶的人更容易失眠", u"有关系，喝茶的人更少失眠", u"没有关系", u"无法判断"}},
        {u"有人说：我认识的三位长寿老人都爱吃辣。吃辣与长寿有关系吗？",
         {u"有关系，吃辣使人长寿", u"有关系，长寿的人才爱吃辣", u"三个例子不能说明有关系", u"肯定没有关系"}},
        {u"一份报告说：参加课外辅导的学生成绩比不参加的高。辅导与成绩有关系吗？",
         {u"有关系，辅导提高了成绩", u"可能有关系，但也可能是家庭条件等别的原因", u"没有关系", u"无法判断"}},
        {u"几份报告都说：雨天出门的人比晴天少，商场雨天的营业额也低。天气与营业额有关系吗？",
         {u"有关系，下雨使人少出门、少购物", u"有关系，营业额低导致下雨", u"没有关系", u"无法判断"}},
        {u"请阅读下面的一段话：<br><font color=#000080>某人认为：凡是周末开的会，都会开得很长。"
         u"他记得的几次长会都在周末。</font><br>要检验他的说法，最应当先了解下面哪一项？",
         {u"周末开过的长会有多少次", u"周末开过的短会有多少次", u"平日开过的长会有多少次"}},
        {u"桌上有四张卡片，每张一面是字母，一面是数字。规则是：元音字母的背面一定是偶数。"
         u"你能看到 E、K、4、7。要检验规则，除了翻 E 以外，最应当再翻哪一张？",
         {u"K", u"4", u"7"}},
        {u"医生想知道一种新药是否有效，最应当做下面哪一件事？",
         {u"询问服药后好转的病人", u"比较服药和未服药两组病人的结果", u"查看药品说明书"}},
        {u"你想知道一位新同事是否可靠，最应当了解下面哪一项？",
         {u"他自己怎么评价自己", u"他过去在工作中实际做过的事", u"他的穿着打扮"}},
        {u"甲和乙都在同一天买了同一只股票。甲一直持有，亏了一千元；乙本来持有别的股票，换成这只后也亏了一千元。"
         u"谁会更后悔？",
         {u"甲明显更后悔", u"甲稍多一些", u"两人一样", u"乙稍多一些", u"乙明显更后悔"}},
        {u"甲提前赶到车站，错过了火车五分钟；乙错过了火车半小时。谁更懊恼？",
         {u"甲明显更懊恼", u"甲稍多一些", u"两人一样", u"乙稍多一些", u"乙明显更懊恼"}},
        {u"甲平时总走同一条路回家，今天换了一条路，被车刮伤；乙平时总换路走，今天走老路也被刮伤。谁的运气更差？",
         {u"甲明显更差", u"甲稍差一些", u"两人一样", u"乙稍差一些", u"乙明显更差"}},
        {u"甲按医生建议做了手术，结果不理想；乙没按建议做手术，结果同样不理想。谁的决定更明智？",
         {u"甲明显更明智", u"甲稍明智一些", u"两人一样", u"乙稍明智一些", u"乙明显更明智"}},
        {u"你可以选择：直接得到八百元；或者有八成机会得到一千元、两成机会什么也得不到。你会选哪一个？",
         {u"直接得到八百元", u"八成机会得到一千元"}},
        {u"你可以选择：肯定损失八百元；或者有八成机会损失一千元、两成机会不损失。你会选哪一个？",
         {u"肯定损失八百元", u"八成机会损失一千元"}},
        {u"听了一位专家的意见后，你改变了原来的判断。下面哪一种说法最能解释你的改变？",
         {u"专家提供了我不知道的新事实", u"专家的名气让我不好意思坚持"}},
        {u"一个方案被说成有七成成功率时你赞成，被说成有三成失败率时你反对。下面哪一种说法更合适？",
         {u"两种说法意思一样，判断应当相同", u"两种说法意思不同，判断不同是合理的"}},
    };
    return bank;
}

// The number of questions is written out in words here and in the next text, twenty-six and
// eighteen, so both need editing when kProblems or kItems changes.
const QString kInstructionOne = QStringLiteral(
    "<p><font style=font-size:10.5pt><b>第一部分测验</b></font> / 总计两部分</p>"
    "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由二十六个选择题组成，全部完成大约需要二十分钟。<br>"
    "[2] 每个题目描述了一个难题情境描述，并提供有若干个选择。<br>"
    "[3] 请你首先仔细阅读问题的内容，切实了解需要你面对的难题到底是什么。<br>"
    "[4] 然后，请看选择，从中选出你认为最正确的答案。<br>"
    "[5] 请用鼠标点击屏幕右侧按钮选择相应的选择。</p>"
    "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>");
const QString kInstructionTwo = QStringLiteral(
    "<p><font style=font-size:10.5pt><b>第二部分测验</b></font> / 总计两部分</p>"
    "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由十八个图形测验题目构成，全部完成大约需要十分钟。<br>"
    "[2] 每个题目的上部都含有一组按照特定逻辑顺序排列的三排线条图形，但是在这组图形中缺失了最后一副图形。<br>"
    "[3] 请你从下部备选的八副图形中，选出最合适的图形，以此来将上部所缺的图形补充完整，使之符合完整的逻辑顺序。<br>"
    "[4] 请用鼠标点击屏幕右侧按钮选择相应的选择。</p>"
    "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>");

} // namespace

const QVector<JudgementProblem>& judgementProblems()
{
    static const QVector<JudgementProblem> problems = [] {
        // Starting with one empty element puts problem n at index n, the number judgementOrder
        // gives out.
        QVector<JudgementProblem> out(1);
        const QString letters = QStringLiteral("abcdef");
        for (const Authored& a : authored()) {
            JudgementProblem p;
            p.stem = QString::fromUtf16(a.stem);
            QStringList lines;
            // Choice k gets letter k and is closed by the full-width semicolon U+FF1B: the second
            // choice of the first problem becomes "b. 良；".
            for (int k = 0; k < a.choices.size(); ++k)
                lines << letters.at(k) + QStringLiteral(". ") + QString::fromUtf16(a.choices.at(k)) + QChar(0xFF1B);
            p.choices = lines.join(QStringLiteral("<br>"));
            p.count = int(a.choices.size());
            out.append(p);
        }
        return out;
    }();
    return problems;
}

QString judgementProblemHtml(int position, const JudgementProblem& problem)
{
    QString choices = problem.choices;
    // The closing semicolons belong to the stored list and are dropped only on the page. Each
    // U+FF1B goes, so one written inside a choice would vanish too; the stem is not touched.
    choices.remove(QChar(0xFF1B));
    return QStringLiteral("<div style=font-size:14px;letter-spacing:1px;line-height:21px;color:#000;><div style=font-weight:bold;"
                          "font-size:19pt;color:#808080;font-family:Aria;l>")
        + QString::number(position)
        + QStringLiteral("</font>.</div><div style='font-size:18px;line-height:25px;padding-top:20px;'>") + problem.stem
        + QStringLiteral("</b></div><div style=line-height:28pt><blockquote>") + choices
        + QStringLiteral("</blockquote></div></div>");
}

// Builds eleven links, for levels 0 to 10, whose addresses ratingLink later takes apart. The form
// of the address and that parser must change together.
QString ratingPageHtml(RatingPage page, int position)
{
    const bool difficulty = page == RatingPage::Difficulty;
    const QString question = difficulty ? QStringLiteral("请判断：对你而言，正确解答这个问题的难度有多大？")
                                        : QStringLiteral("请判断：你自信能够正确回答这个问题的程度有多大？");
    const QString prefix = difficulty ? QStringLiteral("困难度：[<a href=/a1/") : QStringLiteral("自信度：[<a href=/a2/");
    const QStringList labels = difficulty
        ? QStringList{QStringLiteral("<-- 没有任何难度"), QStringLiteral("<-- 中等难度"), QStringLiteral("<-- 极其困难")}
        : QStringList{QStringLiteral("<-- 对能答对这道题没有任何信心"), QStringLiteral("<-- 中等自信程度"),
                      QStringLiteral("<-- 能完全肯定自己答对了这道题")};
    QString html = QStringLiteral("<div style=font-size:10.5pt;line-height:15pt;letter-spacing:1pt><p><b><font style=font-size:19pt;"
                                  "color:#808080;font-family:Arial>")
        + QString::number(position) + QStringLiteral("</font>.<br><div align=center>") + question
        + QStringLiteral("</div></b></p><blockquote><p style=font-size:16pt;line-height:25pt>");
    for (int k = 0; k <= 10; ++k) {
        // Only the two ends and the middle of the scale carry a caption.
        const QString label = k == 0 ? labels.at(0) : k == 5 ? labels.at(1) : k == 10 ? labels.at(2) : QString();
        // The address holds the bare level and the visible text the percentage padded to three
        // digits: level 5 links to /a1/5.asp and reads 050%, level 10 reads 100%.
        html += prefix + QString::number(k) + QStringLiteral(".asp>") + QStringLiteral("%1").arg(k * 10, 3, 10, QLatin1Char('0'))
            + QStringLiteral("%</a>] <font style=font-size:9pt>") + label + QStringLiteral("</font><br>");
    }
    return html + QStringLiteral("</p></blockquote></div>");
}

// Works on the text of the tag alone. From href="about:blank/a1/7.asp" the value is cut out, loses
// its quotes and the about:blank prefix and becomes /a1/7.asp, which gives level 7. The level can
// be filled although valid is false, so callers must test valid first.
RatingLink ratingLink(const QString& outerHtml)
{
    RatingLink link;
    const QString marker = QStringLiteral(" href=");
    const qsizetype at = outerHtml.indexOf(marker);
    if (at < 0)
        return link;
    const QString rest = outerHtml.mid(at + marker.size());
    // The value runs to the nearer of the next blank and the next ">" from its second character.
    qsizetype end = rest.size();
    // Searching from index 1 keeps the value at least one character long even when a stop comes
    // first. If neither stop follows, the value runs to the end of the text.
    for (const QChar stop : {QLatin1Char(' '), QLatin1Char('>')}) {
        const qsizetype p = rest.indexOf(stop, 1);
        if (p >= 0)
            end = qMin(end, p);
    }
    QString value = rest.left(end);
    value.remove(QLatin1Char('"'));
    value.remove(QLatin1Char('\''));
    value.remove(QStringLiteral("about:blank"));
    const bool a1 = value.contains(QStringLiteral("/a1/"));
    const bool a2 = !a1 && value.contains(QStringLiteral("/a2/"));
    // Nine is the length of the shortest rating address: "/a1/", one digit and ".asp".
    if ((!a1 && !a2) || value.size() < 9)
        return link;
    // Four characters go from each end, so the ten of /a1/10.asp leave "10". The ending itself is
    // not compared; the number test below turns away letters and levels such as 12.
    link.level = value.mid(4, value.size() - 8);
    bool whole = false;
    const int level = link.level.toInt(&whole);
    link.valid = whole && level >= 0 && level <= 10;
    link.page = a1 ? RatingPage::Difficulty : RatingPage::Confidence;
    return link;
}

QVector<int> judgementOrder()
{
    QVector<int> order(FrmTest214::kItems + 1, 0);
    order[1] = 1;
    order[2] = 2;
    // The blanks around each number make the search exact: without them 1 would be found inside
    // 12. Listing 0, 1 and 2 from the start keeps the draw off the unused element and off the two
    // problems fixed in front.
    QString taken = QStringLiteral(" 0 1 2 ");
    for (int position = 3; position <= FrmTest214::kProblems; ++position) {
        int value = 0;
        // Draws again until the number is new, so later positions need more tries on average. The
        // loop can end only if GetRndNum is able to return each number from 3 to kProblems.
        do {
            value = GetRndNum(FrmTest214::kProblems);
        } while (taken.contains(QStringLiteral(" %1 ").arg(value)));
        taken += QStringLiteral(" %1 ").arg(value);
        order[position] = value;
    }
    // The figures need a fresh list because their draw counts from 1 again.
    taken = QStringLiteral(" 0 ");
    for (int position = FrmTest214::kProblems + 1; position <= FrmTest214::kItems; ++position) {
        int value = 0;
        do {
            value = GetRndNum(FrmTest214::kItems - FrmTest214::kProblems);
        } while (taken.contains(QStringLiteral(" %1 ").arg(value)));
        taken += QStringLiteral(" %1 ").arg(value);
        // Moves the draw behind the problems: 1 becomes item 27 and 18 becomes item 44.
        order[position] = value + FrmTest214::kProblems;
    }
    return order;
}

FrmTest214::FrmTest214()
    : TestWindow(QStringLiteral("FrmTest214"))
{
}

int FrmTest214::itemIndex(int position) const
{
    // Before the order is drawn, or for a position outside it, the position itself comes back. The
    // result need not be a valid item, so callers check the range before indexing.
    return position >= 1 && position < m_order.size() ? m_order.at(position) : position;
}

void FrmTest214::loadWindow()
{
    PicShow()->setBackColor(Qt::white);
    PicShow()->Move((platform::screenWidthTwips() - kShowWidth) / 2, 2100, kShowWidth, kShowHeight);
    PicShow()->show();
    addItemPane();
    WBItem()->setGeometry(0, 0, PicShow()->width(), PicShow()->height());
    // A link clicked in the pane is read here and never followed.
    connect(WBItem(), &platform::WebPane::linkClicked, this, [this](const QString& html) { mdocDocumentOnclick(html); });
    addPicturePackBar();
    PicPB()->Move(960, 6060, 6915, 315);
    PicSpeed()->setBackColor(QColor(128, 0, 0));
    m_picSels = new platform::PictureBox(this, QStringLiteral("PicSels"));
    m_picSels->setBackColor(Qt::white);
    m_picSels->hide();
    QFont f = languageFont();
    f.setBold(true);
    f.setPointSizeF(12);
    const double top = PicShow()->Top() + PicShow()->Height() + 300;
    // The boxes belong to the window and not to the panel: with a step of 1420 and a width of
    // 1300, eight of them span 7 x 1420 + 1300 = 11240 twips, more than the panel's 9855. They
    // stay hidden until drawItem has captions for them.
    for (int i = 0; i < kBoxes; ++i) {
        addSelButton(i, QString(4, QChar(0xE5E5)), PicShow()->Left() + i * 1420, top, 1300, 615, this);
        lblSel(i)->setFont(f);
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
        PicSel(i)->hide();
        lblSel(i)->hide();
    }
    // Called for its side effect alone: the bank is built while the window loads and not when the
    // first problem is drawn.
    judgementProblems();
}

bool FrmTest214::prepareRun()
{
    // Positions 1 to 26 are the problems and 27 to 44 the figures: another count never runs.
    if (!checkItemCount(kItems, kItems))
        return false;
    try {
        m_order = judgementOrder();
        m_ratings = QStringList();
        m_limits = QStringList();
        // Both lists get kItems + 1 entries, so that an item number is a direct index and entry 0
        // stays spare. An item without a rating keeps its empty string, also in the log.
        for (int i = 0; i <= kItems; ++i) {
            m_ratings << QString();
            m_limits << QStringLiteral("0");
        }
    } catch (const common::Error& e) {
        // A failure is only reported and the run goes on; while m_order is still empty, itemIndex
        // gives the items in their own order.
        ErrReport(name() + QStringLiteral("_ItemIniCreate"), e.number, e.description, QString());
    }
    return true;
}

// Sets up the waiting screen while the pictures are fetched: pausing is off, the close box is
// shown and the item number is blank. No item starts here; that is left to GetPic.
bool FrmTest214::startsWithPicturePack()
{
    m_picSels->Move(300, PicShow()->Top(), 6500, 4500);
    m_picSels->Cls();
    m_picSels->show();
    PicPause()->setEnabled(false);
    PicClose()->show();
    ItemNumShow(QStringLiteral(" "), PicItemNum(), LblItemNumber());
    WBItem()->hide();
    PicPB()->show();
    fetchPicturePackInto(PicShow());
    return true;
}

void FrmTest214::GetPic(QString& fileName)
{
    TestRunState& s = runState();
    // The cut is told to begin at kProblems + 1, 27, the first figure number in judgementOrder. An
    // error in it skips startItems and aborts the run.
    try {
        // The figure items are the picture items; the problems' texts stay as they are.
        cutPicturePack(this, fileName, kProblems + 1);
        // CmdStart_Click
        startItems();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_GetPic"), e.number, e.description, QString::number(s.TestIndex));
        s.StateText = state::Abort;
    }
}

BudgetRule FrmTest214::budgetRule() const
{
    // The interval of 10000 ms and the decrement of 10 s describe the same stretch of time;
    // changing one alone would make the budget run faster or slower than the clock.
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 10000;
    rule.decrementSeconds = 10;
    rule.overrunSeconds = 60;
    // Never more than 90 s for each item still to come, the one on screen included.
    rule.capByItemsLeft = true;
    return rule;
}

QPointF FrmTest214::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

void FrmTest214::Test_Instruction(int position)
{
    try {
        // Tests the position and not the item: the draw mixes items within each part, but the
        // parts themselves begin at 1 and 27. Other positions show nothing.
        if (position == 1)
            instructionTip(kInstructionOne);
        else if (position == kProblems + 1)
            instructionTip(kInstructionTwo);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Test_Instruction"), e.number, e.description, QString());
    }
}

// The text holds only the number of answer boxes, for example 4. What is asked comes from the bank
// or the picture pack, so that number has to agree with the choices shown there.
bool FrmTest214::drawItem(const QString& text)
{
    if (text.isEmpty())
        return false;
    const TestRunState& s = runState();
    const int position = s.CurrentItem;
    const int item = itemIndex(position);
    // The window may be destroyed while the instruction is up, and no member can be touched after
    // that.
    QPointer<FrmTest214> self(this);
    Test_Instruction(position);
    if (!self)
        return false;
    QString letters;
    if (item > kProblems) {
        // Figures have numbered choices where problems have lettered ones. The pane must be
        // hidden, as it covers the whole panel on which the picture is painted.
        letters = QStringLiteral("12345678");
        WBItem()->hide();
        // An item past the end of the picture list yields a null image, and the panel then stays
        // black.
        const QImage picture = item < Img().size() ? Img().at(item) : QImage();
        PicShow()->setBackColor(Qt::black);
        if (!picture.isNull())
            PicShow()->PaintPicture(picture, 600, -690);
    } else {
        letters = QStringLiteral("abcdefg");
        m_picSels->hide();
        PicShow()->setEnabled(true);
        PicShow()->setBackColor(Qt::white);
        WBItem()->setGeometry(0, 0, PicShow()->width(), PicShow()->height());
        WBItem()->show();
        // The heading shows the position while the text is looked up by item: with problem 9 drawn
        // for position 3, the page is headed 3.
        WBItemShow(judgementProblemHtml(position, judgementProblems().value(item)));
    }
    bool whole = false;
    const int n = text.trimmed().toInt(&whole);
    if (!whole || n < 1 || n > 8)
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
    // The boxes from n on are hidden each time because the item before may have had more of them.
    for (int i = 0; i < kBoxes; ++i) {
        if (i < n) {
            lblSel(i)->setCaption(GBShow(QStringLiteral("选择(") + letters.at(i) + QLatin1Char(')')));
            PicSelDraw(i, look::Normal, PicSel(i), lblSel(i), false);
            PicSel(i)->show();
            PicSel(i)->setEnabled(true);
        } else {
            PicSel(i)->hide();
        }
    }
    PicShow()->show();
    return true;
}

void FrmTest214::clearItem()
{
    m_picSels->Cls();
    m_picSels->setEnabled(false);
    PicShow()->Cls();
    // The boxes are greyed and disabled but not hidden; drawItem enables the ones the next item
    // needs.
    for (int i = 0; i < kBoxes; ++i) {
        PicSel(i)->setEnabled(false);
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
    }
}

void FrmTest214::RatingPageShow(RatingPage page)
{
    WBItem()->show();
    WBItemShow(ratingPageHtml(page, runState().CurrentItem));
}

bool FrmTest214::mdocDocumentOnclick(const QString& outerHtml)
{
    try {
        const RatingLink link = ratingLink(outerHtml);
        if (!link.valid)
            return false;
        const int item = itemIndex(runState().CurrentItem);
        // Also covers a click before prepareRun has filled the list, when its size is 0.
        if (item < 1 || item >= m_ratings.size())
            return false;
        // Difficulty replaces the entry and confidence is added behind a #: level 3 and then level
        // 7 give 3#7. A later difficulty click therefore drops the confidence noted before it.
        if (link.page == RatingPage::Difficulty)
            m_ratings[item] = link.level;
        else
            m_ratings[item] += QLatin1Char('#') + link.level;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_mdocDocument_onclick"), e.number, e.description, QString());
    }
    return false;
}

void FrmTest214::finishRun()
{
    TestRunState& s = runState();
    // Stopped first so that the budget cannot run out while the results are being saved.
    stopBudget();
    m_picSels->Cls();
    for (int i = 0; i < kBoxes; ++i)
        PicSel(i)->hide();
    s.QuitTries = 99;
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    ItemNumShow(QStringLiteral(" "), PicItemNum(), LblItemNumber());
    SaveMyData();
    // The window may be gone when SaveLog returns, so the guard is tested before the end state is
    // set.
    QPointer<FrmTest214> self(this);
    SaveLog(runLogCode());
    if (!self)
        return;
    s.StateText = state::End;
}

QString FrmTest214::runLogCode() const
{
    const TestRunState& s = runState();
    QStringList fields;
    // Fields follow the item number and not the order shown, so the logs of different runs line
    // up. Answer 2, time 5300, no rating and limit 0 give 2@5300@/0a. The 99 is used only where
    // the answer list is too short for the item.
    for (int item = 1; item <= kItems; ++item)
        fields << QStringLiteral("%1@%2@%3/%4a")
                      .arg(s.ItemAnswers.value(item, 99))
                      .arg(qint64(s.ItemTimes.value(item)))
                      .arg(m_ratings.value(item), m_limits.value(item, QStringLiteral("0")));
    return runLogCodeText(true, fields);
}

} // namespace qemtest
