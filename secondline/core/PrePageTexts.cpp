/*
 * Builds the HTML of the pages a member passes before a test's items, and the bodies of the two
 * posts that carry the answers. Texts and values come in as parameters and finished strings go
 * out; nothing is kept between calls. GetVbcrlf, TrimSome and GetLineSplit prepare the question
 * texts for UserinfoFormShow, whose block quesPageHtml joins with the table of CreateUserInfo.
 * evaStartValues gives GetEVAShow its start positions, and evaPageHtml wraps the sliders. The
 * personal lists are tied together by position: the table, its values, the ids and quesPostBody
 * must keep to the same order.
 */
#include "secondline/core/PrePageTexts.h"

#include "common/Numeric.h"
#include "secondline/core/Routines.h"

#include <QDate>
#include <QRegularExpression>

namespace zub {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A text written into a quoted attribute value as text, never as markup.
QString attributeText(const QString& text)
{
    // toHtmlEscaped leaves the apostrophe alone, but the attributes here are quoted with it, so a
    // name with an apostrophe would end the value early. The replacement comes last, or its own
    // "&" would be escaped again.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// The characters a line must not begin with: the break moves back before them.
const QString kNoLineStart = QStringLiteral("．。？！，：’、…—～)）（(");

} // namespace

QString GetVbcrlf(const QString& text)
{
    QString s = text;
    // The CR LF pairs must go first: if lone CRs were changed before them, one pair would turn
    // into two breaks. After the second step each break is a single LF, so the last step cannot
    // double an old CR.
    s.replace(kCrLf, QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), kCrLf);
    return s;
}

QString TrimSome(const QString& text, const QString& piece)
{
    QString s = text;
    // Every string starts with the empty string and removing it takes nothing away, so without
    // this return the loops below would not end.
    if (piece.isEmpty())
        return s;
    while (s.startsWith(piece))
        s.remove(0, piece.size());
    while (s.endsWith(piece))
        s.chop(piece.size());
    return s;
}

// Works digit by digit, not as a count in letters. UserinfoFormShow passes an option index that
// starts at 0, so the first option is "a", the tenth "j" and the eleventh (index 10) "ba". The
// input must hold digits only, as any other character is shifted in the same way.
QString Number2Char(const QString& digits)
{
    QString s;
    for (QChar c : digits)
        s += QChar(u'a' + (c.unicode() - u'0'));
    return s;
}

QString GetLineSplit(const QString& text, int lineLength, const QString& prefix, bool)
{
    QString s = GetVbcrlf(text);
    // The doubling here and the halving at the end cancel out: with no prefix, "a", break, "b"
    // comes back as "a", break, "b", break. A blank line between them makes four breaks in the
    // output and two after the halving, so it survives. A prefix is also put before the empty
    // pieces that the split yields.
    s.replace(kCrLf, kCrLf + kCrLf);
    for (QChar& c : s) {
        // The last case uses the fixed distance between ASCII and its full-width row: "A" 0x41
        // becomes 0xFF21 and "0" 0x30 becomes 0xFF10. The space needs its own case, as its wide
        // form 0x3000 lies outside that row. This runs before the cutting, so a "." already counts
        // there as the full-width mark in kNoLineStart.
        const char16_t u = c.unicode();
        // Both quote marks become the same full-width apostrophe, so neither can end the quoted
        // value attribute in which UserinfoFormShow puts the text.
        if (u == u'"' || u == u'\'')
            c = QChar(u'＇');
        else if (u == u'.')
            c = QChar(u'．');
        else if (u == u'~')
            c = QChar(u'～');
        else if (u == u'%')
            c = QChar(u'％');
        else if (u == u' ')
            c = QChar(u'　');
        else if (u == u'=')
            c = QChar(u'＝');
        else if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            c = QChar(char16_t(u - 0x20 + 0xFF00));
    }
    QString out;
    // A length of 0 would cut off empty pieces for ever; with at least 1, each round takes one or
    // more characters from the rest.
    const int length = std::max(1, lineLength);
    for (const QString& paragraph : s.split(kCrLf)) {
        QString rest = prefix + paragraph;
        while (rest.size() > length) {
            // The index of the character that would open the next line; it exists because rest is
            // longer than length. With length 38 and a "，" at index 38 the break moves to 37, so
            // the character before the mark goes down with it.
            qsizetype at = length;
            while (at > 0 && kNoLineStart.contains(rest.at(at)))
                --at;
            // A line of nothing but such marks is cut where it must be.
            if (at == 0)
                at = length;
            out += rest.left(at) + kCrLf;
            rest = rest.mid(at);
        }
        out += rest + kCrLf;
    }
    out.replace(kCrLf + kCrLf, kCrLf);
    return out;
}

// --- The questionnaire ---

QString UserinfoFormShow(const QString& lines, const QString& title, int* count)
{
    // Blank lines at both ends go first, so that they neither widen the question numbers nor shift
    // them. Blank lines in the middle are skipped in the loop but keep their place in the
    // numbering.
    QString s = TrimSome(GetVbcrlf(lines), kCrLf);
    // Turns "3.Name.input" into "3/Name/input", so a line may use either sign. The change reaches
    // each point in the line, those in texts and options included.
    s.replace(QLatin1Char('.'), QLatin1Char('/'));
    const QStringList all = GetVbcrlf(s).split(kCrLf);
    // The width of the highest line number, for the zero padding: with 12 lines the first question
    // is "01.". The printed number is the line's position, while `shown` counts only the questions
    // drawn.
    const int digits = int(QString::number(all.size()).size());
    QString h = QStringLiteral("<div><input type='button' class='btt' style='color:#880000;background:#EEE;margin-bottom:20px;' value='") +
                title + QStringLiteral("' ></div>");
    int shown = 0;
    for (int i = 0; i < all.size(); ++i) {
        QString line = all.at(i);
        if (line.isEmpty())
            continue;
        ++shown;
        const QString number = QStringLiteral("%1").arg(i + 1, digits, 10, QLatin1Char('0'));
        // The first mark that fits decides the control: "@" a scale, "#" one choice, "$" several
        // choices, "/input" a text box, "/text" a text area. A line with none of them gets two
        // options appended, agree and disagree, and then takes the one-choice path. The marks are
        // looked for in the whole line, so a "#" without "@" makes a choice even when the line
        // ends in "/input".
        const bool scale = line.contains(QLatin1Char('@'));
        const bool single = !scale && line.contains(QLatin1Char('#'));
        const bool dollar = line.contains(QLatin1Char('$'));
        const bool box = !scale && !single && !dollar && line.contains(QLatin1String("/input"));
        const bool area = !scale && !single && !dollar && !box && line.contains(QLatin1String("/text"));
        const bool multi = !scale && !single && !box && !area && dollar;
        bool agree = false;
        if (!scale && !single && !box && !area && !multi) {
            line += QStringLiteral("#同意#不同意");
            agree = true;
        }
        // Only the first slash splits off the name, which leaves a later "/input" or "/text" in
        // rest for the branches below. Without a slash the name is empty and the whole line is the
        // text.
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        const QString name = slash < 0 ? QString() : line.left(slash);
        QString rest = slash < 0 ? line : line.mid(slash + 1);

        QString text;
        QString form;
        // An empty field under the same urinfo_value_ name that the text box and the text area
        // use, so each kind of question has one such field. It also closes the paragraph that the
        // branches open.
        const QString hidden = QStringLiteral("<input id='txtques") + name + QStringLiteral("' type='hidden' name='urinfo_value_") + name +
                               QStringLiteral("' value='' /></p>");
        if (scale) {
            // A scale line reads "4/Mood@low#1#2#3@high": the parts are "Mood", "low#1#2#3" and
            // "high", and the middle one gives the left label and n = 3 steps. If the right end is
            // missing, value() returns an empty string and the label is blank.
            const QStringList parts = rest.split(QLatin1Char('@'));
            text = parts.value(0);
            const QStringList middle = parts.value(1).split(QLatin1Char('#'));
            const QString left = middle.value(0);
            const QString right = parts.value(2);
            const int n = int(middle.size()) - 1;
            form = QStringLiteral("<p><input type='button' class='cmdeva2' value='") + left + QStringLiteral("' />");
            for (int j = 1; j <= n; ++j)
                form += QStringLiteral("<input type='button' class='cmdevaopt3' id='urinfo_") + name + QLatin1Char('_') + QString::number(j) +
                        QStringLiteral("'onclick='javascript:UrInfoClick(") + name + QLatin1Char(',') + QString::number(j) + QLatin1Char(',') +
                        QString::number(n) + QStringLiteral(");return false;' value='") + middle.at(j) + QStringLiteral("' />");
            form += QStringLiteral("<input type='button' class='cmdeva2' value='") + right + QStringLiteral("' />") + hidden;
        } else if (single || agree || multi) {
            const QStringList parts = rest.split(multi ? QLatin1Char('$') : QLatin1Char('#'));
            text = parts.value(0);
            if (multi)
                text += QStringLiteral("（可多选）");
            const QStringList options = parts.mid(1);
            // Two separators in a row leave an empty option, which draws a line break and takes no
            // number. For "2/Colour#red#blue##green" m is 3, and the links are a, b, a break, then
            // c, with the ids urinfo_2_1 to urinfo_2_3. The count is needed beforehand because
            // each link's onclick carries it.
            const int m = int(std::count_if(options.begin(), options.end(), [](const QString& o) { return !o.isEmpty(); }));
            const QString call = multi ? QStringLiteral("UrInfoClickMulti(") : QStringLiteral("UrInfoClick(");
            form = QStringLiteral("<p>");
            int k = 0;
            for (const QString& option : options) {
                if (option.isEmpty()) {
                    form += QStringLiteral("<br>");
                    continue;
                }
                // The ids and the click arguments count from 1, while the visible letter is made
                // from k, which counts from 0.
                const QString j = QString::number(k + 1);
                form += QStringLiteral("<a href='#' id='urinfo_") + name + QLatin1Char('_') + j + QStringLiteral("' ") +
                        QStringLiteral("onclick='javascript:") + call + name + QLatin1Char(',') + j + QLatin1Char(',') + QString::number(m) +
                        QStringLiteral(");return false;'>") + Number2Char(QString::number(k)) + QLatin1Char('.') + option + QStringLiteral("</a>");
                ++k;
            }
            form += hidden;
        } else if (box) {
            text = rest.left(rest.indexOf(QLatin1String("/input")));
            form = QStringLiteral("<p><input type='text' id='txtques") + name + QStringLiteral("' name='urinfo_value_") + name +
                   QStringLiteral("' class='iput' value='' /></p>");
        } else {
            text = rest.left(rest.indexOf(QLatin1String("/text")));
            form = QStringLiteral("<p><textarea id='txtques") + name + QStringLiteral("' name='urinfo_value_") + name +
                   QStringLiteral("' class='textpart' style='height:90px;'></textarea></p>");
        }
        h += QStringLiteral("<div><input type='button' value='") + number + QStringLiteral(".' class='cmdno' />") +
             QStringLiteral("<input type='button' class='cmditem' id='item_") + name + QStringLiteral("' value='") + GetLineSplit(text, 38) +
             QStringLiteral("' /></div>") + form;
    }
    if (count)
        *count = shown;
    return h;
}

namespace {

// One drop-down of the personal table. The key forms the element's id and name, and CreateUserInfo
// also compares it to place the row breaks, so a renamed key has to be changed there too.
struct PersonalList {
    const char* key;
    const char* label;
    QStringList options; // empty: numbers from `first` to `last`
    int first = 0, last = 0;
};

// The order of the entries is a contract: CreateUserInfo pairs them by index with its own array,
// and quesPostBody picks its values by the same index. In a word list the value is the position
// from 1, so a word inserted in the middle would change the meaning of the values after it.
QList<PersonalList> personalLists()
{
    auto words = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char('|')); };
    return {
        {"sex", "性别", words("男性|女性")},
        {"year", "出生年份", {}, 1950, 2006},
        {"month", "月份", {}, 1, 12},
        {"day", "日期", {}, 1, 31},
        {"edu", "教育程度", words(" 初小|高中|中专|大专|本科|双学士|硕士|博士")},
        {"marry", "婚姻情况", words("未婚|已婚|离异|丧偶|再婚")},
        {"job", "职业类型", words(" 学生在读|教师培训|科学研究|技术设计|政府服务|市场销售|社会服务|编辑传媒|影视广告|信息网络|工程制造|操作驾驶|医务保健|军事国防|农林养殖|财会金融")},
        {"leader", "职务等级", words("普通员工（含学生）|基层管理者|中层管理者|高层管理者")},
        {"happy", "您对现在的工作感到满意吗？", words("极其满意|比较满意|还算满意|有点不满意|不太满意|很不满意|极不满意")},
        {"competency", "你觉得自己能否胜任当前的工作岗位？", words("完美地胜任|比较能胜任|基本能胜任|有点不能胜任|不太能胜任|完全不能胜任")},
    };
}

// The label has the value 0 and stands first, so a current value of 0 selects no option and the
// browser shows the label. A value outside the list, such as the year 1940, ends the same way.
QString selectList(const PersonalList& list, int current)
{
    QString h = QStringLiteral("<td><select id='txtur") + QLatin1String(list.key) + QStringLiteral("' size='1' name='txt") +
                QLatin1String(list.key) + QStringLiteral("' class='ques_sel' style='font-size:14px;'>") +
                QStringLiteral("<option value='0' style='background:#EEDDDD;color:#AA0000;'>") + QString::fromUtf8(list.label) +
                QStringLiteral("</option>");
    auto option = [&](int value, const QString& text) {
        h += QStringLiteral("<option value='") + QString::number(value) + QLatin1Char('\'') +
             (value == current ? QStringLiteral(" selected") : QString()) + QLatin1Char('>') + text + QStringLiteral("</option>");
    };
    // Number lists carry the number itself, so 1985 selects 1985; word lists carry the position,
    // so 2 selects the second word.
    if (list.options.isEmpty()) {
        for (int v = list.first; v <= list.last; ++v)
            option(v, QString::number(v));
    } else {
        for (int v = 1; v <= list.options.size(); ++v)
            option(v, list.options.at(v - 1));
    }
    return h + QStringLiteral("</select></td>");
}

} // namespace

QString jobNamePlaceholder() { return QStringLiteral("请填写您的工作岗位的具体名称"); }

// The ids come from the same table as the drop-downs, so values collected in this order have the
// indexes that quesPostBody expects.
QStringList personalListIds()
{
    QStringList ids;
    for (const PersonalList& l : personalLists())
        ids << QStringLiteral("txtur") + QLatin1String(l.key);
    return ids;
}

QString CreateUserInfo(const PersonalInfo& info)
{
    // "1985-3-7" gives 1985, 3 and 7. A text that does not parse, an empty one included, gives an
    // invalid date and so three zeros, which selectList shows as bare labels.
    const QDate born = QDate::fromString(info.birthDate.trimmed(), QStringLiteral("yyyy-M-d"));
    // One value for each entry of personalLists(), in its order. The loop reads both with one
    // index, so an entry added there needs its value here.
    const int values[] = {info.sex,  born.isValid() ? born.year() : 0, born.isValid() ? born.month() : 0, born.isValid() ? born.day() : 0,
                          info.edu,  info.marry, info.job, info.leader, info.happy, info.competency};
    const QList<PersonalList> lists = personalLists();
    const QString newRow = QStringLiteral("</tr></table><table><tr>");
    QString h = QStringLiteral("<tr><Td><input type='button' class='btt' style='background:#EEE;color:#880000;' "
                               "value='请认真确认您的以下基本信息，以便得到准确的测评结果：' /></td></tr><tr><td colspan=2><table><tr>");
    for (int i = 0; i < lists.size(); ++i) {
        const QLatin1String key(lists.at(i).key);
        // Starting a new table before the job list and again after the leader list leaves three
        // rows: the first six lists, then job, job name and leader, then happy and competency.
        if (key == QLatin1String("job"))
            h += newRow;
        h += selectList(lists.at(i), values[i]);
        if (key == QLatin1String("job")) {
            // A stored job name is free text and goes through attributeText; the placeholder is a
            // fixed text and gets the red colours instead.
            const bool none = info.jobName.isEmpty();
            h += QStringLiteral("<td><input type='text' id='txturjobname' value='") + (none ? jobNamePlaceholder() : attributeText(info.jobName)) +
                 QStringLiteral("' style='width:240px;") + (none ? QStringLiteral("color:#AA0000;background:#EEDDDD;") : QString()) +
                 QStringLiteral("' /></td>");
        }
        if (key == QLatin1String("leader"))
            h += newRow;
    }
    return h + QStringLiteral("</tr></table></td></tr>");
}

// The lines are joined with CR LF because UserinfoFormShow splits them there, and it is also the
// one that fills `count`. The form cancels its own submit, so the browser does not send it;
// quesPostBody makes the text of the request.
QString quesPageHtml(const QStringList& questions, const QString& title, const PersonalInfo& info, bool hidden, int* count)
{
    QString h = QStringLiteral("<div id='QUES'") + (hidden ? QStringLiteral(" style='display:none;'") : QString()) + QLatin1Char('>');
    h += QStringLiteral("<div align=center><div style='text-align:center;background:#F6F6F6;width:800px;padding-top:40px;margin-top:20px;'>");
    h += QStringLiteral("<div id='FrmTestStart'><form action='' method='POST' onsubmit='javascript:return false;' id='frminfo'>");
    h += QStringLiteral("<table><tr><td class='ques_sels'>") + UserinfoFormShow(questions.join(kCrLf), title, count) +
         QStringLiteral("</td></tr><tr><td>") + CreateUserInfo(info) + QStringLiteral("</td></tr></table>");
    h += QStringLiteral("<div class='about_bar' style='margin-top:35px;'><input type='button' class='send' value='放弃使用' id='cmdcancel' />"
                        "<input type='button' class='send' style='margin-left:90px;' value='继续 >>>' "
                        "id='cmdnext_ques' onclick='javascript:SliderListen();return false;' /></div>");
    h += QStringLiteral("</form></div>");
    return h + QStringLiteral("</div></div></div>");
}

// Answers are named by position from 1, so entry 0 goes out as urinfo_value_1, and qlen is their
// number. The job name is sent as given: the placeholder text is not recognised here.
QString quesPostBody(qint32 testId, const QStringList& answers, const QList<int>& values, const QString& jobName)
{
    QString b = QStringLiteral("id=") + URLEnCode(QString::number(testId)) + QStringLiteral("&qlen=") + QString::number(answers.size());
    for (int k = 0; k < answers.size(); ++k)
        b += QStringLiteral("&urinfo_value_") + QString::number(k + 1) + QLatin1Char('=') + URLEnCode(answers.at(k));
    // The service's order: job before the marital state.
    const struct {
        const char* field;
        int index;
    } order[] = {{"sex", 0}, {"year", 1}, {"month", 2}, {"day", 3}, {"edu", 4}, {"job", 6}, {"marry", 5}, {"leader", 7}, {"happy", 8}, {"competency", 9}};
    // Reads by index, not in sequence: with marry 2 at index 5 and job 4 at index 6, the body has
    // txtjob=4 before txtmarry=2. An index past the end of `values` gives 0, the value of an unset
    // list.
    for (const auto& o : order)
        b += QStringLiteral("&txt") + QLatin1String(o.field) + QLatin1Char('=') + QString::number(values.value(o.index));
    return b + QStringLiteral("&txtjobname=") + URLEnCode(jobName);
}

// --- The self-evaluation ---

QStringList evaStartValues(const QString& evaValues, const QString& prefer)
{
    // The sources are laid end to end and the first nine slots are read, so the earlier source
    // wins. Nine stored values fill them all. With evaValues empty, "a" takes slot 0 and the
    // profile's groups take slots 1 to 8: "050120..." gives slider 2 "050" and slider 3 "120".
    // With neither, letters fill the slots and come out empty, as they are not numbers.
    QString list = evaValues + QStringLiteral("a,");
    // 24 digits are exactly eight groups of three; a profile of another length is passed over.
    if (prefer.size() == 24)
        for (int i = 0; i < 8; ++i)
            list += prefer.mid(i * 3, 3) + QLatin1Char(',');
    list += QStringLiteral("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,");
    const QStringList parts = list.split(QLatin1Char(','));
    QStringList starts;
    for (int k = 0; k < 9; ++k) {
        const QString v = parts.value(k).trimmed();
        // Slot 0 is left empty even when a number is stored for it, so the test's own slider
        // starts unset each time.
        starts << (k > 0 && common::num::isNumeric(v) ? v : QString());
    }
    return starts;
}

// The tagged pair and the eight fixed ones make the nine entries that the loop reads with at(), so
// the list and the loop's limit must change together. Group headings come before sliders 2 and 8.
// Only slider 1 shows its title, as the title input of the others is of type hidden.
QString GetEVAShow(const QString& evalText, const QStringList& startValues)
{
    struct Pair {
        QString title, left, right;
    };
    QList<Pair> pairs{{GetXML(evalText, QStringLiteral("TT")), GetXML(evalText, QStringLiteral("MIN")), GetXML(evalText, QStringLiteral("MAX"))}};
    for (const char* p : {"安静|健谈", "平静|紧张", "严厉|和蔼", "平庸|聪明", "粗心|尽责", "保守|冒险", "交谈|记录", "阅读|计算"}) {
        const QStringList lr = QString::fromUtf8(p).split(QLatin1Char('|'));
        pairs.append({QStringLiteral("E"), lr.at(0), lr.at(1)});
    }
    const QString heading = QStringLiteral("<div style='padding:20px 0px 10px 0px;'><input type='button' class='btt' style='background:#F6F6F6;color:#880000;' value='");
    QString h = QStringLiteral("<div style=padding-top:25px><input type='button' class='bt' style='color:#880000;' value='* 说明：请使用鼠标，拖动滑块，完成您的选择！' /></div>");
    for (int k = 1; k <= 9; ++k) {
        const Pair& p = pairs.at(k - 1);
        const QString n = QString::number(k);
        const QString start = startValues.value(k - 1);
        if (k == 2)
            h += heading + QStringLiteral("2. 请设置您在以下方面的个性特点：' /></div>");
        if (k == 8)
            h += heading + QStringLiteral("3. 请设置您对以下活动的兴趣偏好：' /></div>");
        h += QStringLiteral("<input name='txteva") + n + QStringLiteral("' id='eva") + n + QStringLiteral("_value' type='hidden' value='") +
             start + QStringLiteral("' /><div><input type='") + (k == 1 ? QStringLiteral("button") : QStringLiteral("hidden")) +
             QStringLiteral("' class='btt' style='background:#F6F6F6;color:#880000;' value='") + n + QLatin1Char('.') + p.title +
             QStringLiteral("' /></div>");
        // An unset slider is drawn at 200 with the plain dot while its hidden field stays empty,
        // so it can be told from a slider really set to 200.
        const QString position = start.isEmpty() ? QStringLiteral("200") : start;
        const QString dot = start.isEmpty() ? QStringLiteral("background:url('slider_dot.png') no-repeat;")
                                            : QStringLiteral("background:url('slider_dot_act.png') no-repeat;");
        // The display attribute names the hidden field written just above, so both must be built
        // from the same n.
        h += QStringLiteral("<table><tr><td><input type='button' class='bt' value='") + p.left +
             QStringLiteral("' /></td><td><div class='carpe_horizontal_slider_track'><div class='carpe_slider_slit'>&nbsp;</div>"
                            "<div class='carpe_slider' style=\"left:") +
             position + QStringLiteral("px;") + dot + QStringLiteral("\" id='slider_eva") + n + QStringLiteral("' display='eva") + n +
             QStringLiteral("_value'>&nbsp;</div></div></td><td><input type='button' class='bt' value='") + p.right +
             QStringLiteral("' /></td></tr></table>");
    }
    return h;
}

// The sliders go inside the form, so their hidden fields belong to it. Its own submit is cancelled
// here too, and evaPostBody makes the request text.
QString evaPageHtml(const QString& sliders)
{
    return QStringLiteral("<DIV ID='EVA' style='display:none;'><div align=center><div style='text-align:center;background:#F6F6F6;width:600px;"
                          "padding-top:40px;margin-top:20px;'><form action='' method='POST' onsubmit='javascript:return false;' id='frminfo'>") +
           sliders +
           QStringLiteral("<div class='about_bar'><input type='button' id='cmdcancel' class='send' value='放弃使用' />"
                          "<input type='button' id='cmdeva_next' style='margin-left:90px;' class='send' value='继续 >>>' /></div>"
                          "</form></div></div></DIV>");
}

// Pads in front and cuts from the right: 7 gives "007", 50 gives "050" and 200 stays as it is.
// Only 0 to 999 keep their value; 1234 gives "234". The fixed width is what lets evaStartValues
// cut a profile into groups.
QString threeDigits(int value) { return (QStringLiteral("000") + QString::number(value)).right(3); }

// The fields count from 0 while the sliders on the page count from 1: with the values in slider
// order, slider 1 goes out as txteva0.
QString evaPostBody(qint32 testId, const QList<int>& values)
{
    QString b = QStringLiteral("id=") + URLEnCode(QString::number(testId));
    for (int k = 0; k < values.size(); ++k)
        b += QStringLiteral("&txteva") + QString::number(k) + QLatin1Char('=') + URLEnCode(QString::number(values.at(k)));
    return b;
}

// --- The instruction and item-information pages ---

QString howToUseLines(const QString& text)
{
    QString s = text;
    for (int k = 1; k <= 99; ++k) {
        // The search stops at the first number not found, so a text without "03. " gets no break
        // before "04. ". Each search starts at the beginning of the text and takes the first
        // match.
        const QString step = QStringLiteral("%1. ").arg(k, 2, 10, QLatin1Char('0'));
        const qsizetype at = s.indexOf(step);
        if (at < 0)
            break;
        s.insert(at, kCrLf);
    }
    // A step that already began a line now has two breaks before it, and this makes them one. A
    // blank line elsewhere in the text shrinks to a plain break as well.
    return s.replace(kCrLf + kCrLf, kCrLf);
}

QString instructionHtml(const QString& howToUse, int timeLimit, const QString& itemInfo, bool shown)
{
    QString h = QStringLiteral("<div id='instruction'") + (shown ? QString() : QStringLiteral(" style='display:none;'")) + QLatin1Char('>');
    h += QStringLiteral("<div align=center><div style='text-align:center;background:#F6F6F6;width:900px;padding-top:30px;'>"
                        "<div><input type='button' class='exp' style='font-weight:normal;color:#AA0000;font-size:21px;font-family:SimHei;' value='测验指导语' /></div>"
                        "<div class='howtouse' style='margin:0px;padding:0px;text-align:center;'>"
                        "<input type='button' class='exp' style='text-align:center;background:#F6F6F6;line-height:19px;margin:0px;font-size:14px;"
                        "font-family:SimSun;line-height:24px;' value='") +
         howToUse + QStringLiteral("' /></div>");
    h += QStringLiteral("<div style='text-align:center;margin:20px 0px 20px 0px;'>"
                        "<input type='button' class='bta' style='background:#F6F6F6;FONT-SIZE:13px;color:#880000;font-weight:normal;' "
                        "value='注意：本测验限时") +
         QString::number(timeLimit) + QStringLiteral("秒，请在规定时间内完成测评，否则将会自动退出！' /></div>");
    h += QStringLiteral("<div class='about_bar' STYLE='HEIGHT:60PX;'><input type='button' id='cmdcancel' class='send' style='margin-right:90px;' value='放弃使用' />");
    // The buttons differ only in their id, which tells a direct start from one that goes by way of
    // the item information. 20 characters still start directly, 21 do not. The text itself is not
    // drawn on this page.
    h += itemInfo.size() <= 20 ? QStringLiteral("<input type='button' id='cmdteststart' class='send' value='开始测评' />")
                               : QStringLiteral("<input type='button' id='cmdteststart_iteminfo' class='send' value='开始测评' />");
    h += QStringLiteral("</div></div><div id='createitemlisting'></div></div>");
    return h + QStringLiteral("</div>");
}

QString itemInfoBlock(const QString& itemInfo)
{
    return QStringLiteral("<div align=center><div style='text-align:left;background:#F6F6F6;width:600px;padding:40px;margin-top:20px;'><dl>"
                          "<dd style='font-size:14px;font-weight:normal;color:#CC0000;letter-spacing:1px;margin:0px 0px 20px 60px;'>"
                          "请先认真阅读以下文字，测试内容与之密切关联 ...</dd>"
                          "<dd style='color:#000;font-size:14px;letter-spacing:1px;line-height:22px;'>") +
           itemInfo + QStringLiteral("</dd></dl></div></div>");
}

// The start button has the same id as the direct start in instructionHtml, and the empty
// createitemlisting element is repeated too, so both are present whichever of the two contents is
// shown.
QString itemInfoPageHtml(const QString& itemInfo)
{
    return QStringLiteral("<div id='iteminfoshow' style='padding:10px;margin:10px 0px 20px 0px;' align=center>") + itemInfoBlock(itemInfo) +
           QStringLiteral("<div class='about_bar' STYLE='HEIGHT:60PX;'><input type='button' id='cmdcancel' class='send' value='放弃使用' />"
                          "<input type='button' id='cmdteststart' class='send' value='开始测评' /></div></div>"
                          "<div id='createitemlisting'></div>");
}

} // namespace zub
