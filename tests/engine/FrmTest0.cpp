/*
 * Runs a questionnaire in which an item is a text page beside a column of up to seven answer
 * buttons. loadWindow lays out the pane and the buttons and, for tests made of sections, passes on
 * the section sizes. For an item, drawItem looks up its two-digit code, turns it into captions,
 * shows the buttons that have one and stores the time step in m_tickMs, which tickIntervalMs then
 * reports. clearItem greys the buttons and empties the page between items. Position, codes and
 * hover state are shared through runState().
 */
#include "tests/engine/FrmTest0.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QUrl>
#include <QWebEngineView>
#include <cmath>

QEM_TEST_WINDOW(FrmTest0, qemtest::FrmTest0)

namespace qemtest {

namespace {

// Matches the longest scale, kind 3 with six captions plus the middle one. optionCaptions pads its
// result to this length.
constexpr int kButtons = 7;

// Captions by scale kind and label family (row = family - 1).
const char16_t* const kKind0[][5] = {
    {u"很不符合", u"不太符合", u"中间状态", u"有些符合", u"非常符合"},
    {u"很不同意", u"不太同意", u"中间状态", u"有些同意", u"非常同意"},
    {u"从不如此", u"很少如此", u"中间状态", u"常常如此", u"总是如此"},
    {u"很不喜欢", u"不太喜欢", u"中间状态", u"有点喜欢", u"非常喜欢"},
    {u"非常否定", u"基本否定", u"中间状态", u"基本肯定", u"非常肯定"},
    {u"毫无把握", u"把握不大", u"中间状态", u"有些把握", u"很有把握"},
    {u"从来没有", u"偶尔有过", u"有时如此", u"经常如此", u"总是如此"},
    {u"很不重要", u"不太重要", u"可有可无", u"比较重要", u"极其重要"},
};
// Five families here against eight in kKind0. The family limits in optionCaptions guard the
// indexing, so they must change together with the number of rows.
const char16_t* const kKind1[][4] = {
    {u"很不符合", u"不太符合", u"有些符合", u"非常符合"},
    {u"很不同意", u"不太同意", u"有些同意", u"非常同意"},
    {u"从不如此", u"很少如此", u"常常如此", u"总是如此"},
    {u"很不喜欢", u"不太喜欢", u"有点喜欢", u"非常喜欢"},
    {u"非常否定", u"基本否定", u"基本肯定", u"非常肯定"},
};
// Kind 2; kind 3 is the same with "中间状态" as its button 3.
const char16_t* const kKind2[][6] = {
    {u"极不符合", u"很不符合", u"不太符合", u"有些符合", u"比较符合", u"非常符合"},
    {u"极不同意", u"很不同意", u"不太同意", u"有些同意", u"比较同意", u"非常同意"},
    {u"从不如此", u"很少如此", u"不太如此", u"有时如此", u"常常如此", u"总是如此"},
    {u"极不喜欢", u"很不喜欢", u"不太喜欢", u"有点喜欢", u"比较喜欢", u"非常喜欢"},
    {u"完全否定", u"非常否定", u"基本否定", u"基本肯定", u"比较肯定", u"非常肯定"},
};
// Kind 4 takes the first two, kind 5 the last three.
const char16_t* const kKind45[][5] = {
    {u"不符合", u"符　合", u"不符合", u"不确定", u"符　合"},
    {u"不同意", u"同　意", u"不同意", u"不确定", u"同　意"},
    {u"从　不", u"总　是", u"从　不", u"不确定", u"总　是"},
    {u"不喜欢", u"喜　欢", u"不喜欢", u"不确定", u"喜　欢"},
    {u"否　定", u"肯　定", u"否　定", u"不确定", u"肯　定"},
};

const QString kMiddle = QStringLiteral("中间状态");

// The position counts from 1 across the whole test, not within a section.
struct SectionTip {
    qint32 test;
    qint32 position;
    QString text;
};

const QList<SectionTip>& sectionTips()
{
    // Positions must agree with sectionSizes: for test 210 the sizes 43 and 40 put the tips at 1,
    // 44 and 84.
    static const QList<SectionTip> tips = {
        {210, 1, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第一部分测验</b></font> / 总计三部分</p>"
             "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由43个陈述句组成，全部完成大约需要七分钟。<br>"
             "[2] 每句陈述分别描述了一些关于求职择业的态度。<br>"
             "[3] 然后仔细阅读每一句陈述，并判断符合你求职时的想法的程度。</p><p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {210, 44, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第二部分测验</b></font> / 总计三部分</p>"
             "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由40个陈述句组成，全部完成大约需要七分钟。<br>"
             "[2] 每句陈述分别描述了在求职择业过程中需要完成的一些事情或任务。<br>"
             "[3] 然后仔细阅读每一句陈述，并判断您在求职时对自己成功完成该项任务或事情有多大的把握。</p><p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {210, 84, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>最后部分测验</b></font> / 总计三部分</p>"
             "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由44个陈述句组成，全部完成大约需要七分钟。<br>"
             "[2] 每句陈述分别描述了人们在做决策时候的一些心理和行为表现。<br>"
             "[3] 然后仔细阅读每一句陈述，并判断符合你求职时的想法的程度。</p><p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {211, 1, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第一部分测验</b></font> / 总计两部分</p>"
             "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由90个陈述句组成，全部完成大约需要十分钟。<br>"
             "[2] 每句陈述分别描述了生理、心理或生活方面的表现。<br>"
             "[3] 请<font color=#CC0000>回顾你最近一个月内的心理感受和行为表现</font>。<br>"
             "[4] 请你尽快判断这些描述在多大程度上符合自己目前的实际状态？<br>"
             "[5] 请你务必照自己的真实想法选择相应的选项。</p><p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {211, 91, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第二部分测验</b></font> / 总计两部分</p>"
             "<p style=font-size:9pt;line-height:16pt>[1] 这一部分由120个陈述句组成，全部完成大约需要十五分钟。<br>"
             "[2] 每句陈述分别描述了你在日常生活中可能遇到或想过的事情。<br>"
             "[3] 请你仔细阅读每一句陈述，并判断这一描述在多大程度上符合你的实际情况，或你在多大程度上同意这句话所说的事情。<br>"
             "[4] 请你务必照自己的真实想法选择相应的选项。</p><p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {225, 1, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第一部分测验</b></font> / 总计四部分</p>"
             "<p style=font-size:10.5pt;font-color:#CC0000><b>您所喜欢的事情</b></p>"
             "<p style=font-size:9pt;line-height:16pt>"
             "[1] 这一部分将呈现给您六十种活动的描述，全部完成大约需要八分钟。<br>"
             "[2] 请<font color=#CC0000>您判断自己是否喜欢或者感兴趣去做这些事情</font>。<br>"
             "[3] 请您务必根据自己的是否真正喜欢的程度做出回答，而不是根据社会上大家的认识。</p>"
             "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {225, 61, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第二部分测验</b></font> / 总计四部分</p>"
             "<p style=font-size:10.5pt;font-color:#CC0000><b>您所擅长的事情</b></p>"
             "<p style=font-size:9pt;line-height:16pt>"
             "[1] 这一部分将呈现给您六十种行为的描述，全部完成大约需要八分钟。<br>"
             "[2] 请<font color=#CC0000>您判断自己是否擅长或者能完成这些事情</font>。<br>"
             "[3] 请您务必根据自己的是否能完成的程度做出回答，而不是根据社会上大家的认识。</p>"
             "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {225, 121, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>第三部分测验</b></font> / 总计四部分</p>"
             "<p style=font-size:10.5pt;font-color:#CC0000><b>您所感兴趣的职业</b></p>"
             "<p style=font-size:9pt;line-height:16pt>"
             "[1] 这一部分将呈现给您六十个职业名称，全部完成大约需要五分钟。<br>"
             "[2] 请<font color=#CC0000>您判断自己在多大程度上喜欢这些职业</font>。<br>"
             "[3] 请您务必根据自己的喜欢或关心的程度做出回答，而不是根据社会上大家的认识。</p>"
             "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
        {225, 181, QStringLiteral(
             "<p><font style=font-size:10.5pt><b>最后部分测验</b></font> / 总计四部分</p>"
             "<p style=font-size:10.5pt;font-color:#CC0000><b>您对工作的要求是什么？</b></p>"
             "<p style=font-size:9pt;line-height:16pt>"
             "[1] 这一部分由9个陈述句组成，全部完成大约需要一分钟。<br>"
             "[2] 每句陈述分别描述了诸如工资、待遇等等不同的工作条件。<br>"
             "[3] 请<font color=#CC0000>您思考一下自己对工作到底有何要求</font>。<br>"
             "[4] 然后仔细阅读每一句陈述，并判断称述在多大程度上符合您的要求。<br>"
             "[5] 请您务必根据自己的要求回答问题，而不是根据社会上大家的认识。</p>"
             "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>")},
    };
    return tips;
}

// N is deduced from the table's row, and the loop stops at N even if from + count goes past it.
// For example, from 2 and count 3 take the last three captions of a five-entry row.
template <size_t N>
QStringList row(const char16_t* const (&captions)[N], size_t from = 0, size_t count = N)
{
    QStringList out;
    for (size_t i = from; i < from + count && i < N; ++i)
        out.append(QString::fromUtf16(captions[i]));
    return out;
}

// Raises and does not return, so callers can index the tables straight after their check.
[[noreturn]] void noFamily(int code)
{
    common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range: item code %1").arg(code));
}

} // namespace

// Items count from 1 and take two characters each: with "0112", item 2 reads from offset 2 and
// gives 12. An item below 1, one past the end of the string or a non-numeric pair raises a type
// mismatch. "00" counts as code 1.
int itemCode(const QString& responseCodes, int n)
{
    const QString two = n >= 1 ? responseCodes.mid(2 * n - 2, 2) : QString();
    if (two.size() < 2 || !common::num::isNumeric(two))
        common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch: item %1 has no code").arg(n));
    const int code = common::num::cInt(common::num::toDouble(two));
    return code == 0 ? 1 : code;
}

// The tens digit is the scale kind and the units digit the label family. Code 12 gives the four
// captions of kind 1, family 2, followed by three empty ones. An empty caption means that the
// button is not shown, as with kinds 6 to 9.
QStringList optionCaptions(qint32 testIndex, int code)
{
    const int kind = code / 10;
    const int family = code % 10;
    QStringList captions;
    // Has to come before the switch: -5 / 10 is 0 in C++, so a negative code would otherwise be
    // taken for kind 0.
    if (code < 0 || kind > 9)
        noFamily(code);
    switch (kind) {
    case 0:
        if (family < 1 || family > 8)
            noFamily(code);
        captions = row(kKind0[family - 1]);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        if (family < 1 || family > 5)
            noFamily(code);
        if (kind == 1) {
            captions = row(kKind1[family - 1]);
        } else if (kind == 2 || kind == 3) {
            captions = row(kKind2[family - 1]);
            // Index 3 lies between the three negative and the three positive captions, which makes
            // the middle answer button 3, counted from 0.
            if (kind == 3)
                captions.insert(3, kMiddle);
        } else if (kind == 4) {
            captions = row(kKind45[family - 1], 0, 2);
        } else {
            captions = row(kKind45[family - 1], 2, 3);
        }
        break;
    default:
        break; // kinds 6 to 9: no button
    }
    // Padding gives each button index an entry, so drawItem can go through all seven.
    while (captions.size() < kButtons)
        captions.append(QString());
    // These two tests have fixed captions whatever the code says, but the replacement comes after
    // the checks, so an invalid code still raises.
    if (testIndex == 231)
        captions = {QStringLiteral("完全(1)"), QStringLiteral("偏(1)"), QStringLiteral("稍偏(1)"), QStringLiteral("(1)=(2)"),
                    QStringLiteral("稍偏(2)"), QStringLiteral("偏(2)"), QStringLiteral("完全(2)")};
    else if (testIndex == 262)
        captions = {QStringLiteral("选择(1)"), QStringLiteral("选择(2)"), QString(), QString(), QString(), QString(), QString()};
    return captions;
}

// Splits "Q#A#B" into the lead text Q and the numbered statements A and B. Fewer than two marks
// raise an error; a third mark stays in the second statement as ordinary text.
QString statementItemText(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('#'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('#'), first + 1);
    if (second < 0)
        common::raise(common::err::InvalidCall,
                      QStringLiteral("Invalid procedure call or argument: the item holds no two statements"));
    return text.left(first) + QStringLiteral("<div style=font-size:15pt;margin-top:20;line-height:23pt>(1)<b>")
        + text.mid(first + 1, second - first - 1) + QStringLiteral("</b><br>(2)<b>") + text.mid(second + 1)
        + QStringLiteral("</b></div>");
}

QString itemPageHtml(const QString& text, const QString& fontName)
{
    // The text goes in as HTML, which lets the markup added by statementItemText take effect.
    return QStringLiteral("<div align=center><table width=520><tr><td "
                          "style=font-size:24pt;line-height:36pt;letter-spacing:2pt;font-family:")
        + fontName + QStringLiteral("><b>") + text + QStringLiteral("</b></td></tr></table></div>");
}

// Time grows with the square root of the length: 9 characters give 2000 ms and 36 give 4000 ms, so
// four times the text gets twice the time. Negative lengths count as 0, because their square root
// would not be a number.
int itemTickMs(int length)
{
    return int(common::num::roundHalfEven(std::sqrt(double(qMax(0, length))) / 3.0 * 2000.0));
}

// Sizes are in running order. An empty list means that the test has no sections, and loadWindow
// then leaves the item order alone.
QVector<qint32> sectionSizes(qint32 testIndex)
{
    switch (testIndex) {
    case 210:
        return {43, 40, 44};
    case 211:
        return {90, 120};
    case 225:
        return {60, 60, 60, 9};
    default:
        return {};
    }
}

// Returns an empty string when no section starts at this position, which SectionTipShow takes as
// nothing to show.
QString sectionText(qint32 testIndex, qint32 position)
{
    for (const SectionTip& tip : sectionTips())
        if (tip.test == testIndex && tip.position == position)
            return tip.text;
    return {};
}

FrmTest0::FrmTest0()
    : TestWindow(QStringLiteral("FrmTest0"))
{
    // Movement on the window's own surface means that the pointer is off the buttons, so the hover
    // mark is dropped.
    connect(this, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
}

void FrmTest0::loadWindow()
{
    TestRunState& s = runState();
    s.CharsPerRow = 16;
    s.RowGap = 260;
    const double sw = platform::screenWidthTwips();
    const double sh = platform::screenHeightTwips();
    // The pane is the left part of a 12000-twip block centred on the screen. It is placed before
    // OptionBoxesLayout, which reads PicShow()'s top.
    placeItemPane(QRectF((sw - 12000) / 2, (sh - 6000) / 2, 8000, 6000), 560);
    OptionBoxesLayout();
    const QVector<qint32> sections = sectionSizes(s.TestIndex);
    // The leading 0 fills the unused index 0: test 210 passes {0, 43, 40, 44}.
    if (!sections.isEmpty())
        ItemRndReCreate(QVector<qint32>{0} + sections); // 1-based sizes
}

void FrmTest0::OptionBoxesLayout()
{
    // The same centred block as in loadWindow; 8400 leaves a gap of 400 twips beside the 8000-wide
    // pane. Change both places together.
    const double left = (platform::screenWidthTwips() - 12000) / 2 + 8400;
    const QString placeholder(4, QChar(0xE5E5));
    QFont f = languageFont();
    f.setBold(true);
    f.setPointSizeF(12);
    for (int i = 0; i < kButtons; ++i) {
        // The try sits inside the loop so that one failing button does not keep the later ones
        // from being created.
        try {
            // Buttons are 615 high at a pitch of 805, which leaves 190 between them. The last
            // starts 5250 below PicShow()'s top and ends at 5865, within the 6000 given to the
            // pane.
            addSelButton(i, placeholder, left, PicShow()->Top() + 450 + 805 * i - 30, 1935, 615, this);
            lblSel(i)->setFont(f);
            PicSel(i)->setDrawFont(f);
            PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), true);
            PicSel(i)->hide();
        } catch (...) {
        }
    }
}

QPointF FrmTest0::itemNumberPlace() const
{
    return QPointF((platform::screenWidthTwips() - 12000) / 2 + 870, PicShow()->Top() - 360);
}

void FrmTest0::SectionTipShow()
{
    TestRunState& s = runState();
    // Looks up the running position, not itemIndex(), so a tip belongs to the place in the run and
    // not to the item drawn there.
    const QString text = sectionText(s.TestIndex, s.CurrentItem);
    if (text.isEmpty())
        return;
    instructionTip(text);
}

bool FrmTest0::drawItem(const QString& text)
{
    TestRunState& s = runState();
    QString shown = text;
    // Test 225 items lose their last character before anything is measured or shown.
    if (s.TestIndex == 225)
        shown.chop(1);
    // Reset first, so an empty item reports 0 and not the step of the item before it.
    m_tickMs = 0;
    if (shown.isEmpty())
        return true; // no page and no buttons
    // Set before the lookups that can raise, so a failed item still has a usable step.
    m_tickMs = itemTickMs(int(shown.size()));
    try {
        // itemIndex() turns the running position into the item's own number, which is what the
        // code string is ordered by.
        const int code = itemCode(s.ResponseCodes, itemIndex(s.CurrentItem));
        if (s.TestIndex == 231 || s.TestIndex == 262) {
            shown = statementItemText(shown);
            // Measured again on the expanded text, so the added markup counts towards the length
            // and lengthens the step.
            m_tickMs = itemTickMs(int(shown.size()));
        }
        WBItem()->show();
        WBItemShow(itemPageHtml(shown, languageFontName()));
        PicShow()->show();
        const QStringList captions = optionCaptions(s.TestIndex, code);
        // Captions go into the labels first, because PicSelDraw below is given the label along
        // with the button.
        for (int i = 0; i < kButtons; ++i)
            lblSel(i)->setCaption(GBShow(captions.value(i)));
        for (int i = 0; i < kButtons; ++i) {
            platform::PictureBox* button = PicSel(i);
            if (!captions.value(i).isEmpty()) {
                PicSelDraw(i, look::Normal, button, lblSel(i), true);
                button->setEnabled(true);
                button->show();
            } else {
                button->hide();
            }
            platform::pump();
        }
        // -1 stands for no button, as 0 is a valid index.
        s.HoverOption = -1;
    } catch (const common::Error& e) {
        // The buttons stay disabled, but the countdown still runs: the item times out with
        // its code instead of holding the run until its budget is spent.
        ErrReport(name() + QStringLiteral("_ItemShow"), e.number, e.description, text);
    }
    return true;
}

// Ignores the text and returns what the last drawItem stored, since the text shown may have been
// cut or expanded there. It is therefore valid only after drawItem has run for the item.
int FrmTest0::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    return m_tickMs;
}

// Buttons are greyed but keep their place; the next drawItem decides which to show or hide.
void FrmTest0::clearItem()
{
    PicShow()->Cls();
    for (int i = 0; i < selCount(); ++i)
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), true);
    WBItemShow(QString());
}

void FrmTest0::finishRun()
{
    // Takes the item's browser pane off the screen before the base class carries out the rest of
    // the ending.
    WBItem()->hide();
    TestWindow::finishRun();
}

} // namespace qemtest
