/*
 * Runs a questionnaire whose 201 items become 168 screens in three parts with different answer
 * formats. ItemIniCreate checks the list and its format codes, then builds the screens and an
 * order shuffled only inside each part. Because of that, a step and the screen shown at it belong
 * to the same part, and the code can ask partOf about the step. prepareScreen adds the options and
 * opens a part with its instructions; recordScreen turns the answer into item records.
 */
#include "tests/selfreport/FrmTest212.h"

#include "common/ErrorReport.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest212, qemtest::FrmTest212)

namespace qemtest {

namespace threepart {

namespace {

const char* const kClosing = "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>";
// The option sets begin with '#' because they are appended straight to the text, where '#'
// separates the options.
const char* const kFitScale = "#很不符合#有点符合#比较符合";

} // namespace

int partOf(int step) { return step <= kPairScreens ? 1 : step <= kLastRatingScreen ? 2 : 3; }

QString ratingOptions(int code)
{
    switch (code) {
    case 1: return QString::fromUtf8(kFitScale);
    case 2: return QStringLiteral("#很不同意#有点同意#比较同意");
    case 3: return QStringLiteral("#很少如此#有时如此#常常如此");
    default: return QString();
    }
}

// Screen 34 reads the two characters at offset 66. Text that is no number also gives 0 and so 1,
// which is why ItemIniCreate checks the part-two codes beforehand.
int screenCode(const QString& codes, int screen)
{
    const int code = codes.mid(2 * screen - 2, 2).toInt();
    return code == 0 ? 1 : code;
}

// Only part two uses code; part three has the fixed scale for each phrase.
QString shownScreenText(const QString& text, int step, int code)
{
    switch (partOf(step)) {
    case 3: return text.left(text.size() - 1) + QString::fromUtf8(kFitScale);
    case 2: return text + ratingOptions(code);
    default: return text;
    }
}

// Pages belong to steps 1, 34 and 79, the first of each part. The pieces are joined without a
// separator, as they carry their own markup.
QString instructionPage(int step)
{
    QStringList texts;
    if (step == 1)
        texts = {QStringLiteral("<p><font style=font-size:10.5pt><b>第一部分测验</b></font> / 总计三部分</p>"),
                 QStringLiteral("<p style=font-size:9pt;line-height:16pt>[1] 这一部分由33个选择题组成，全部完成大约需要七分钟。<br>"),
                 QStringLiteral("[2] 每个题目由一个问题和两个选择A和B组成。<br>"),
                 QStringLiteral("[3] 这些问题分别描述了你在生活中的态度和行为表现。<br>"),
                 QStringLiteral("[4] 请你根据题目的意思，尽量从选项中选出最适合自己当前状态的选择。<br>"),
                 QStringLiteral("[5] 请用鼠标点击相应选择，也可以按键盘上的相关的AB按键完成选择。</p>")};
    else if (step == kPairScreens + 1)
        texts = {QStringLiteral("<p><font style=font-size:10.5pt><b>第二部分测验</b></font> / 总计三部分</p>"),
                 QStringLiteral("<p style=font-size:9pt;line-height:16pt>[1] 这一部分由45个陈述句组成，全部完成大约需要七分钟。<br>"),
                 QStringLiteral("[2] 每句陈述分别描述了你在生活中的一些想法和行为表现。<br>"),
                 QStringLiteral("[3] 请根据自己目前的状况，判断自己是否经常会有这些表现。<br>"),
                 QStringLiteral("[4] 请用鼠标点击相应选择，也可以按键盘上的相关的ABC按键完成选择。</p>")};
    else if (step == kLastRatingScreen + 1)
        texts = {QStringLiteral("<p><font style=font-size:10.5pt><b>最后部分测验</b></font> / 总计三部分</p>"),
                 QStringLiteral("<p style=font-size:9pt;line-height:16pt>[1] 这一部分由90个短语组成，全部完成大约需要10分钟。<br>"),
                 QStringLiteral("[2] 每个短语分别描述了人的某种性格特点或者行为表现。<br>"),
                 QStringLiteral("[3] 请你根据自己目前的状况，判断这些短语在多大程度上符合自己。<br>"),
                 QStringLiteral("[4] A选择=“很不符合”，B选择=“有点符合”，C选择=“比较符合”<br>"),
                 QStringLiteral("[5] 请用鼠标点击相应选择，也可以按键盘上的相关的ABC按键完成选择。</p>")};
    else
        return QString();
    return texts.join(QString()) + QString::fromUtf8(kClosing);
}

// Screen 5 with answer 0 gives item 9 code 0 and item 10 code 1. The test for 9 keeps a time-out
// from turning into 1 - 9 = -8. Screen 34 gives item 67 the full time.
QVector<ItemRecord> screenRecords(int screen, int answer, qint32 ms)
{
    if (screen <= kPairScreens) {
        const qint32 half = shareOfTime(ms, 2);
        return {{2 * screen - 1, answer, half}, {2 * screen, answer == 9 ? 9 : 1 - answer, half}};
    }
    return {{screen + kPairScreens, answer, ms}};
}

} // namespace threepart

FrmTest212::FrmTest212()
    : StemScreenWindow(QStringLiteral("FrmTest212"))
{
}

void FrmTest212::ItemIniCreate()
{
    using namespace threepart;
    const TestRunState& s = runState();
    // The parts stand at fixed items: a list of another length, or codes that do not reach the
    // last screen, cannot make the screens.
    if (s.ItemCount != kItems || s.ItemTexts.size() <= kItems)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("%1 items, not %2").arg(s.ItemCount).arg(kItems));
    if (s.ResponseCodes.size() < 2 * kItems)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("%1 format code characters").arg(s.ResponseCodes.size()));
    // Dropping 66 characters lines the codes up with the screens: screen 34 reads offset 66 here,
    // which is offset 132 of the full string, the code of item 67.
    m_codes = s.ResponseCodes.mid(2 * kPairScreens);
    // Part two offers the option set its code names; a code that names none would leave a
    // statement without options, which no member can answer.
    for (int g = kPairScreens + 1; g <= kLastRatingScreen; ++g) {
        const QString code = m_codes.mid(2 * g - 2, 2);
        // The flag tells a real "00", which counts as set 1, from text that toInt also turns into
        // 0.
        bool number = false;
        const int value = code.toInt(&number);
        if (!number || value < 0 || value > 3)
            common::raise(common::err::InvalidCall, QStringLiteral("item %1 has the format code \"%2\"").arg(g + kPairScreens).arg(code));
    }
    m_screens = groupScreens(s.ItemTexts, 1, 2 * kPairScreens);
    // screenRecords takes screen s to hold items 2s - 1 and 2s, and the screens appended below
    // must start at number 34, so part one has to give exactly 33.
    if (m_screens.size() != kPairScreens)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("%1 pairs in part one").arg(m_screens.size()));
    m_order = drawScreenOrder(kPairScreens);
    for (int g = kPairScreens + 1; g <= kScreens; ++g)
        m_screens.append(StemScreen{s.ItemTexts.at(g + kPairScreens), g + kPairScreens, 1});
    // Each part is drawn separately and shifted by the screens before it: a drawn 1 becomes screen
    // 34 here and 79 in the next loop. One draw over all the screens would mix the parts.
    for (int j : drawScreenOrder(kLastRatingScreen - kPairScreens))
        m_order << kPairScreens + j;
    for (int j : drawScreenOrder(kScreens - kLastRatingScreen))
        m_order << kLastRatingScreen + j;
}

// The text is completed before the instruction page is opened, so an error from the page is
// reported but leaves the screen with its options.
void FrmTest212::prepareScreen(QString& text, int screen)
{
    using namespace threepart;
    const int step = runState().CurrentItem;
    try {
        text = shownScreenText(text, step, screenCode(m_codes, screen));
        const QString page = instructionPage(step);
        if (!page.isEmpty())
            instructionTip(page);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_Test_Instruction"), e.number, e.description, text);
    }
}

// The stem alone sets the pace, so the length of the option texts adds no time.
int FrmTest212::screenTickMs(const QString& text, const QString& stem) const
{
    Q_UNUSED(text)
    return threePartTickMs(int(stem.size()));
}

void FrmTest212::recordScreen(int screen, int answer, qint32 ms)
{
    TestRunState& s = runState();
    for (const threepart::ItemRecord& r : threepart::screenRecords(screen, answer, ms)) {
        if (r.item >= s.ItemAnswers.size() || r.item >= s.ItemTimes.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        s.ItemAnswers[r.item] = r.code;
        s.ItemTimes[r.item] = r.ms;
    }
}

} // namespace qemtest
