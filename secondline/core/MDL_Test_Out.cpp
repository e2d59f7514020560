/*
 * Turns a test score into a report and sends back what the reader thinks of it. buildReportRecord
 * places the score among the norm groups and writes the outcome as tagged text; GetExpHtmlPage
 * reads that text with GetXML and builds the page, so the tag names on both sides must agree. Norm
 * groups are matched by codes such as sex1year3, which the name table and memberCodes have to
 * spell alike. For the reader's note, decideNotePost settles what is sent, notePostBody encodes it
 * and postNote sends it.
 */
#include "secondline/core/MDL_Test_Out.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "secondline/core/Requests.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"

#include <algorithm>
#include <cmath>

#include <QDate>

namespace zub {

using common::num::roundHalfEven;

namespace {

QString tagged(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

// The position in a list is the number in the code: year1 is the first age band, so the year list
// has to stay in step with ageBand. A kind other than the four tested here gets the marriage list.
const QStringList& baseNames(const QString& kind)
{
    static const QStringList sex{QStringLiteral("男性"), QStringLiteral("女性")};
    static const QStringList year{QStringLiteral("18岁以下"), QStringLiteral("18-21岁"), QStringLiteral("22-24岁"),
                                  QStringLiteral("25-27岁"), QStringLiteral("28-31岁"), QStringLiteral("32-35岁"),
                                  QStringLiteral("36-39岁"), QStringLiteral("40-45岁"), QStringLiteral("45岁以上")};
    static const QStringList edu{QStringLiteral("初小"), QStringLiteral("高中"), QStringLiteral("中专"), QStringLiteral("大专"),
                                 QStringLiteral("本科"), QStringLiteral("二本"), QStringLiteral("硕士"), QStringLiteral("博士")};
    static const QStringList job{QStringLiteral("学生在读"), QStringLiteral("教师培训"), QStringLiteral("科学研究"),
                                 QStringLiteral("技术设计"), QStringLiteral("政府服务"), QStringLiteral("市场销售"),
                                 QStringLiteral("社会服务"), QStringLiteral("编辑传媒"), QStringLiteral("影视广告"),
                                 QStringLiteral("信息网络"), QStringLiteral("工程制造"), QStringLiteral("操作驾驶"),
                                 QStringLiteral("医务保健"), QStringLiteral("军事国防"), QStringLiteral("农林养殖"),
                                 QStringLiteral("财会金融")};
    static const QStringList marry{QStringLiteral("未婚"), QStringLiteral("已婚"), QStringLiteral("离异"),
                                   QStringLiteral("丧偶"), QStringLiteral("再婚")};
    if (kind == QLatin1String("sex"))
        return sex;
    if (kind == QLatin1String("year"))
        return year;
    if (kind == QLatin1String("edu"))
        return edu;
    if (kind == QLatin1String("job"))
        return job;
    return marry;
}

NormName base(const QString& kind, int i)
{
    return {kind + QString::number(i), baseNames(kind).at(i - 1)};
}

// Codes are run together without a separator while names get a slash: sex1 and year3 become
// sex1year3 and 男性 / 22-24岁. The order of the parts matters, as subGroupKind compares the whole
// code.
NormName joined(std::initializer_list<NormName> parts)
{
    NormName r;
    for (const NormName& p : parts) {
        r.code += p.code;
        r.name += (r.name.isEmpty() ? QString() : QStringLiteral(" / ")) + p.name;
    }
    return r;
}

// Gives each group a fixed slot from 1 to 291 and leaves slot 0 empty. The overall group is 1 and
// the 40 single traits run from 2 to 41; the index formulas below carry on from there without a
// gap. A name added to one of the lists would push the single traits into slots that the crossed
// groups then overwrite.
QList<NormName> buildNormNames()
{
    QList<NormName> t(292);
    t[1] = {QStringLiteral("normal"), QStringLiteral("总体")};
    int n = 2;
    for (const char* kind : {"sex", "year", "edu", "job", "marry"}) {
        const QString k = QLatin1String(kind);
        for (int i = 1; i <= baseNames(k).size(); ++i)
            t[n++] = base(k, i);
    }
    const QString sex = QStringLiteral("sex"), year = QStringLiteral("year"), edu = QStringLiteral("edu");
    // Sex by age fills 42 to 59: 1 * 9 + 1 + 32 is 42, and 2 * 9 + 9 + 32 is 59.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 9; ++j)
            t[i * 9 + j + 32] = joined({base(sex, i), base(year, j)});
    // Sex by education fills 60 to 75.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 8; ++j)
            t[i * 8 + j + 51] = joined({base(sex, i), base(edu, j)});
    // Age by education fills 76 to 147.
    for (int i = 1; i <= 9; ++i)
        for (int j = 1; j <= 8; ++j)
            t[i * 8 + j + 67] = joined({base(year, i), base(edu, j)});
    // All three traits fill 148 to 291; the last index, 2 * 72 + 9 * 8 + 8 + 67, is why the list
    // has 292 entries.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 9; ++j)
            for (int k = 1; k <= 8; ++k)
                t[i * 72 + j * 8 + k + 67] = joined({base(sex, i), base(year, j), base(edu, k)});
    return t;
}

} // namespace

// Gives the part of the normal curve that GetP adds to or takes from one half, rounded to three
// decimals. The negated test also catches NaN, which gives 0 just as a z of zero or less does; a z
// above 4 counts as 4.
double Z2P(double z)
{
    if (!(z > 0.0))
        return 0.0;
    return roundHalfEven(common::num::normalArea(std::min(z, 4.0), 1.0, 0.0, 4999), 3);
}

// Ranks a score within a group as a percentage, assuming normally distributed scores. A score at
// the mean has z 0 and p 0.5 and gives 50. Limiting z to 3 on either side keeps even an extreme
// score below 100, and floor cuts the result to one decimal instead of rounding it up. With no
// spread to measure against (sd 0 or NaN) the result is 0.
double GetP(double mean, double sd, double score)
{
    if (sd == 0.0 || std::isnan(sd) || std::isnan(mean) || std::isnan(score))
        return 0.0;
    const double z = std::clamp((score - mean) / sd, -3.0, 3.0);
    const double a = Z2P(std::fabs(z));
    const double p = z >= 0 ? 0.5 + a : 0.5 - a;
    return std::floor(1000.0 * p) / 10.0;
}

// The standard deviation of the texts read as numbers, divided by the count itself and not by one
// less: 2 and 4 have the mean 3 and squares adding up to 2, which gives 1. An empty list returns 0
// before any division.
double GetSE(const QStringList& texts)
{
    if (texts.isEmpty())
        return 0.0;
    QList<double> x;
    double sum = 0.0;
    for (const QString& t : texts) {
        x.append(common::num::toDouble(t));
        sum += x.last();
    }
    const double mean = sum / x.size();
    double sq = 0.0;
    for (double v : x)
        sq += (v - mean) * (v - mean);
    return std::sqrt(sq / x.size());
}

// Doubles the value so far and adds the next digit: 101 runs through 1, 2 and 5. The result has 16
// bits, and a common::Error raised on the way gives 0 rather than the part already read.
qint16 Bin2Int(const QString& text)
{
    try {
        qint16 r = 0;
        for (const QChar c : text)
            r = common::num::cInt(r * 2.0 + common::num::val(QString(c)));
        return r;
    } catch (const common::Error&) {
        return 0;
    }
}

// Remainders come out lowest digit first, hence the prepend: 6 yields 0, 1, 1 and so 110. The loop
// body runs once even for 0, which gives "0" and not an empty text.
QString Int2Bin(qint32 n)
{
    QString r;
    do {
        r.prepend(QString::number(n % 2));
        n /= 2;
    } while (n > 0);
    return r;
}

// Built at the first call and kept from then on, so later lookups share one list.
const QList<NormName>& NormNameTable()
{
    static const QList<NormName> table = buildNormNames();
    return table;
}

QString GetNorName(const QString& code)
{
    for (const NormName& e : NormNameTable())
        if (!e.code.isEmpty() && e.code == code)
            return e.name;
    return {};
}

// Reads one stored group from its short tags. SE fills sd, the spread that GetP divides by; D
// stays text because sliceShare cuts it into fixed columns.
NormGroup normGroupOf(const QString& code, const QString& inner)
{
    auto number = [&](const char* tag) { return common::num::val(GetXML(inner, QLatin1String(tag))); };
    NormGroup g;
    g.code = code;
    g.name = GetNorName(code);
    g.size = qint32(number("S"));
    g.mean = number("M");
    g.sd = number("SE");
    g.maximum = qint32(number("A"));
    g.minimum = qint32(number("I"));
    g.distribution = GetXML(inner, QStringLiteral("D"));
    g.p = GetXML(inner, QStringLiteral("P"));
    return g;
}

// Each bound is the last age of its band: 17 gives 1, 18 gives 2, 45 gives 8 and anything older 9.
// The result is the number after "year" in the group codes.
int ageBand(int age)
{
    static const int upper[] = {17, 21, 24, 27, 31, 35, 39, 45};
    for (int i = 0; i < 8; ++i)
        if (age <= upper[i])
            return i + 1;
    return 9;
}

// The age is the plain difference of calendar years, so a birthday still to come this year already
// counts: a year text starting with 1990 read in 2020 makes 30, band 5 and the code year5.
MemberCodes memberCodes(const ReportMember& m, int currentYear)
{
    const int age = currentYear - int(common::num::val(m.year.left(4)));
    return {QStringLiteral("sex") + QString::number(m.sex), QStringLiteral("year") + QString::number(ageBand(age)),
            QStringLiteral("edu") + QString::number(m.edu), QStringLiteral("job") + QString::number(m.job),
            QStringLiteral("marry") + QString::number(m.marry)};
}

// Tells which traits a norm group shares with the member; empty when the group is not one of the
// member's own, such as sex2 for a member with sex1, and for the overall code "normal". The
// combined codes have to be put together in the order sex, year, edu, as buildNormNames does.
QString subGroupKind(const QString& code, const MemberCodes& c)
{
    const std::pair<QString, const char*> kinds[] = {
        {c.sex, "性别特征"},
        {c.year, "年龄阶段"},
        {c.edu, "教育程度"},
        {c.job, "职业类型"},
        {c.marry, "婚姻状况"},
        {c.sex + c.year, "性别/年龄阶段"},
        {c.sex + c.edu, "性别/教育程度"},
        {c.year + c.edu, "年龄阶段/教育程度"},
        {c.sex + c.year + c.edu, "性别/年龄阶段/教育程度"},
    };
    for (const auto& [own, kind] : kinds)
        if (code == own)
            return QString::fromUtf8(kind);
    return {};
}

// A bound belongs to the lower level: with two levels 50 is still L, with three 67 is M and 33 is
// L. Any other number of levels gives an empty text, and the report then carries no level texts.
QString reportLevel(int levels, double p)
{
    if (levels == 2)
        return p > 50 ? QStringLiteral("H") : QStringLiteral("L");
    if (levels == 3)
        return p > 67 ? QStringLiteral("H") : p > 33 ? QStringLiteral("M") : QStringLiteral("L");
    return {};
}

// Splits the range into 35 equal steps and numbers them from 1. For 0 to 70 a step is 2 wide: a
// score of 30 gives 15, while 0 gives 0, which the clamp lifts to 1. Scores outside the range land
// in the first or last slice, and a range without width returns 1 before anything is divided by
// it.
int distributionSlice(double score, double minimum, double maximum)
{
    const double w = (maximum - minimum) / 35.0;
    if (!(w > 0.0))
        return 1;
    const double n = roundHalfEven((score - minimum) / w);
    return int(std::clamp(n, 1.0, 35.0));
}

// Four characters belong to each slice, so slice 3 starts at position 8. The number counts tenths
// of a percent, which is why the page divides it by 10.
int sliceShare(const QString& distribution, int slice)
{
    return int(common::num::val(distribution.mid(4 * slice - 4, 4)));
}

// The first group supplies the rank, the slice and the distribution, so its place in the list
// matters; the others serve for the subgroup ranks. Without groups the rank and the values drawn
// from the norm are left out, while the member's data and the fixed texts still go in.
QString buildReportRecord(const ReportInput& in)
{
    const bool normed = !in.groups.isEmpty();
    const NormGroup g1 = normed ? in.groups.first() : NormGroup{};
    const double overall = normed ? GetP(g1.mean, g1.sd, in.score) : 0.0;
    QString r;
    // The score as a percentage of the highest one, cut to a whole number: 45 of 60 gives 75. A
    // maximum of 0 cannot be divided by, so the element is then left out.
    if (normed && g1.maximum != 0)
        r += tagged(QStringLiteral("myvalue"), QString::number(qint64(std::floor(in.score * 100.0 / g1.maximum))));
    // Without groups this runs on an empty NormGroup and its result is not used.
    const int slice = distributionSlice(in.score, g1.minimum, g1.maximum);
    if (normed) {
        // A share of 0 goes out as 1, so pnum does not say that nobody scores where this member
        // just did.
        const int share = sliceShare(g1.distribution, slice);
        r += tagged(QStringLiteral("pnum"), QString::number(share == 0 ? 1 : share));
    }
    r += tagged(QStringLiteral("words_h"), GetXML(in.exps, QStringLiteral("WORDS_H")));
    r += tagged(QStringLiteral("words_l"), GetXML(in.exps, QStringLiteral("WORDS_L")));
    r += tagged(QStringLiteral("intro"), GetXML(in.exps, QStringLiteral("EXP")));
    r += tagged(QStringLiteral("testname"), in.testName);
    r += tagged(QStringLiteral("testtime"), in.testTime);
    r += tagged(QStringLiteral("nortime"), in.normTime);
    r += tagged(QStringLiteral("urname"), in.member.name);
    r += tagged(QStringLiteral("uremail"), in.member.email);
    r += tagged(QStringLiteral("ursex"), QString::number(in.member.sex));
    r += tagged(QStringLiteral("uryear"), in.member.year);
    if (normed) {
        // The cast makes the subtraction run in double, where two far-apart 32-bit bounds cannot
        // overflow.
        r += tagged(QStringLiteral("span"), realText((double(g1.maximum) - g1.minimum) / 35.0));
        r += tagged(QStringLiteral("distr"), g1.distribution);
        r += tagged(QStringLiteral("myspan"), QString::number(slice));
        r += tagged(QStringLiteral("max"), QString::number(g1.maximum));
        r += tagged(QStringLiteral("min"), QString::number(g1.minimum));
        const MemberCodes codes = memberCodes(in.member, in.currentYear);
        QString subs;
        // Groups the member does not belong to are passed over, and so is one coded "normal". If
        // nothing remains, the subnor element is left out altogether.
        for (const NormGroup& g : in.groups) {
            const QString kind = subGroupKind(g.code, codes);
            if (kind.isEmpty())
                continue;
            subs += tagged(QStringLiteral("nor"), tagged(QStringLiteral("subname"), kind) + tagged(QStringLiteral("norname"), g.name) +
                                                      tagged(QStringLiteral("norp"), realText(GetP(g.mean, g.sd, in.score)) + QLatin1Char('%')));
        }
        if (!subs.isEmpty())
            r += tagged(QStringLiteral("subnor"), subs);
        r += tagged(QStringLiteral("pvalue"), realText(overall));
    }
    // An empty level makes the lambda below return empty texts, instead of looking up a tag that
    // lacks its letter.
    const QString level = normed ? reportLevel(in.levels, overall) : QString();
    auto text = [&](const QString& pattern) {
        return level.isEmpty() ? QString() : GetXML(in.exps, pattern.arg(level));
    };
    struct Entry {
        const char* title;
        QString say;
        bool always;
    };
    // The level letter completes the tag: H reads DES_H, SUG_H and SUG_H_JOB.
    const Entry entries[] = {
        {"你所属群体的典型特征", text(QStringLiteral("DES_%1")), true},
        {"对你的特征描述及建议", text(QStringLiteral("SUG_%1")), true},
        {"关于适合你的职业描述", text(QStringLiteral("SUG_%1_JOB")), false},
        {"对你在婚姻方面的指导", text(QStringLiteral("SUG_%1_MARRY")), false},
        {"对你的人际交往的指导", text(QStringLiteral("SUG_%1_RELATION")), false},
    };
    QString detail;
    // The first two entries go out even when their text is empty; the other three need at least 21
    // characters. Keep the order, because GetExpHtmlPage asks the record for a single exps
    // element.
    for (const Entry& e : entries)
        if (e.always || e.say.size() >= 21)
            detail += tagged(QStringLiteral("exps"), tagged(QStringLiteral("etitle"), QString::fromUtf8(e.title)) + tagged(QStringLiteral("esay"), e.say));
    r += tagged(QStringLiteral("detail"), detail);
    return r;
}

QString realText(double v) { return QString::number(v, 'g', 15); }

// Cuts a description down to whole sentences and ends it in dots. A text without a full stop has
// no sentence to cut at and is cut after 150 characters; an empty one stays empty, which tells the
// page to leave the block out.
QString shortenDescription(QString text)
{
    const QString stop = QStringLiteral("。");
    text.remove(QStringLiteral("\r\n"));
    if (text.isEmpty())
        return {};
    if (!text.contains(stop))
        return text.left(150) + QStringLiteral("……");
    if (text.size() > 150) {
        QString taken;
        qsizetype from = 0;
        // Sentences are added until at least 150 characters are taken, so the result can be
        // longer: two sentences of 100 characters give 200. Moving past the stop each time keeps
        // the search from finding the same one again.
        while (taken.size() < 150) {
            const qsizetype end = text.indexOf(stop, from);
            if (end < 0)
                break;
            taken += text.mid(from, end + 1 - from);
            from = end + 1;
        }
        text = taken;
    }
    // Removes the last stop and whatever follows it, so that the dots take its place: A。B。C
    // becomes A。B……. At least one stop is present here, since texts without one returned earlier.
    text.truncate(text.lastIndexOf(stop));
    return text + QStringLiteral("……");
}

// A negative number of points holds the reward itself, so -5 shows 5; zero or more shows the
// general range. Widening to 64 bits first keeps the lowest int from overflowing when its sign is
// turned.
QString noteReward(int points)
{
    return points < 0 ? QString::number(-qint64(points)) : QStringLiteral("3-15");
}

// Checks the ratings, then the length of the note, then the wish for a reply. A yes from ask means
// the reader goes back to write, except for ConfirmQuestion, where a yes means going on. Returning
// early leaves the outcome as NotePost starts with it, so a caller has to see Post before sending
// anything.
NotePost decideNotePost(const QString& note, const QStringList& ratings, bool reply,
                        const std::function<bool(NoteQuestion)>& ask)
{
    NotePost r;
    r.note = note.trimmed();
    // Ratings come first, so the reader is not asked about the note while one of them is still
    // empty.
    if (ratings.size() < 3 || std::any_of(ratings.begin(), ratings.end(), [](const QString& v) { return v.isEmpty(); })) {
        r.outcome = NoteOutcome::MissingRating;
        return r;
    }
    if (r.note.isEmpty()) {
        if (ask(NoteQuestion::WriteSomething))
            return r;
    } else if (r.note.size() < 10 && ask(NoteQuestion::WriteMore)) {
        return r;
    }
    r.reply = reply ? QStringLiteral("1") : QStringLiteral("0");
    // A reply takes a note of at least 30 characters. If the reader has 12 and declines to add
    // more, the note is still posted, but with reply set back to 0. A note under 10 characters can
    // thus bring up two questions in a row.
    if (reply) {
        if (r.note.size() > 29) {
            if (!ask(NoteQuestion::ConfirmQuestion))
                return r;
        } else if (ask(NoteQuestion::WriteThirty)) {
            return r;
        } else {
            r.reply = QStringLiteral("0");
        }
    }
    // Filled in last, because the length tests above have to see the note as empty.
    if (r.note.isEmpty())
        r.note = QStringLiteral("无");
    r.outcome = NoteOutcome::Post;
    return r;
}

// The fields number the ratings from 0, while the slider rows on the page count from 1. The note
// is free text that may hold & or =, so it is encoded to stay within its own field.
QString notePostBody(qint32 testId, const NotePost& post, const QStringList& ratings)
{
    return QStringLiteral("ID=") + QString::number(testId) + QStringLiteral("&txtNote=") + URLEnCode(post.note) +
           QStringLiteral("&txteva0=") + ratings.value(0) + QStringLiteral("&txteva1=") + ratings.value(1) +
           QStringLiteral("&txteva2=") + ratings.value(2) + QStringLiteral("&txtreply=") + post.reply;
}

namespace {

// Pairs a slider with a hidden input: the slider's display attribute holds the input's id. The
// input starts out empty, and an empty rating is what decideNotePost reports as missing.
QString sliderRow(int k, const QString& title, const QString& left, const QString& right)
{
    const QString n = QString::number(k);
    return QStringLiteral("<input name='txteva") + n + QStringLiteral("' id='eva") + n +
           QStringLiteral("_value' type='hidden' value='' /><div id='eva") + n +
           QStringLiteral("_div'><div style='padding:40px 0px 10px 0px;color:#666;font-weight:bold;font-size:14px;letter-spacing:1px;'>") +
           title + QStringLiteral("</div><table><tr><td style='color:#666;font-weight:bold;font-size:12px;letter-spacing:1px;'>") + left +
           QStringLiteral("</td><td><div class='carpe_horizontal_slider_track'><div class='carpe_slider_slit'>&nbsp;</div>"
                          "<div class='carpe_slider' id='slider_eva") +
           n + QStringLiteral("' style='left:200px;' display='eva") + n + QStringLiteral("_value'>&nbsp;</div></div></td>") +
           QStringLiteral("<td style='color:#666;font-weight:bold;font-size:12px;letter-spacing:1px;'>") + right +
           QStringLiteral("</td></tr></table></div>");
}

const char kSliderHint[] = "<div style=padding-top:15px>* 说明：请使用鼠标，拖动滑块，完成您的选择！  递交评价，可获得1-15个积分！</div>";
const char kNoNorm[] = "本测验暂无常模数据，暂不能给出你的得分排名。";
// Opens a span without closing it; whoever puts it in front of a number has to add the closing
// tag.
const char kRed[] = "<span style='font-family:Arial;font-weight:bold;color:#CC0000;'>";

// 1 gives 男 and 2 gives 女; any other value, including text that is not a number, gives an empty
// text.
QString sexChar(const QString& sex)
{
    const int n = sex.toInt();
    return n >= 1 && n <= 2 ? QString(QStringLiteral("男女").at(n - 1)) : QString();
}

} // namespace

// Builds two parts into one page: the full report in expshow starts out hidden, and the cover in
// cmdexpsshow is visible, with a button that calls SliderListen. Everything comes from the record
// and the context, so no request is made here.
QString GetExpHtmlPage(const QString& record, const ReportPageContext& c)
{
    auto tag = [&](const char* name) { return GetXML(record, QLatin1String(name)); };
    const QString red = QString::fromUtf8(kRed);
    const QString pvalue = tag("pvalue");
    // The record carries pvalue only when there were norm groups, so this one element decides
    // between the rank and the no-norm notice in both parts.
    const bool normed = !pvalue.isEmpty();
    const QString name = tag("urname").toHtmlEscaped();
    const QString age = QString::number(c.currentYear - int(common::num::val(tag("uryear").left(4))));
    // Pads the number for the name of the title picture: test 42 becomes 0042.
    const QString id4 = QStringLiteral("%1").arg(c.testId, 4, 10, QLatin1Char('0'));

    QString h = QStringLiteral("<div style='text-align:center;'><center><div style='width:700px;background:#F6F6F6;'>"
                               "<div style='width:600px;background:#F6F6F6;'>");
    h += QStringLiteral("<div id='expshow' style='display:none;'><form action='' method='POST' onsubmit='javascript:return false;' id='frmexp'>");
    h += QStringLiteral("<div id='out_nortime' style='font-size:10px;font-family:Arial;color:#666;padding-top:35px;'>Report Updated ") +
         tag("nortime") + QStringLiteral(" By Korvane Orlith Tech.</div>");
    const QString label = QStringLiteral("<td align=right style='font-weight:bold;font-size:12px;letter-spacing:1px;'>");
    auto row = [&](const QString& l1, const QString& v1, const QString& l2, const QString& v2) {
        return QStringLiteral("<tr height=25>") + label + l1 + QStringLiteral("</td><td>") + v1 + QStringLiteral("</td>") + label + l2 +
               QStringLiteral("</td><td>") + v2 + QStringLiteral("</td></tr>");
    };
    h += QStringLiteral("<div id='out_urinfo'><Center><Table width=100% border=0 cellpadding=5>") +
         row(QStringLiteral("测验名称："), tag("testname"), QStringLiteral("施测时间："), tag("testtime")) +
         row(QStringLiteral("帐号："), tag("uremail").toHtmlEscaped(), QStringLiteral("昵称："), name) +
         row(QStringLiteral("性别："), sexChar(tag("ursex")), QStringLiteral("年龄："), age) + QStringLiteral("</table></center></div>");
    if (normed) {
        const double mx = common::num::val(tag("max")), mn = common::num::val(tag("min"));
        const int k = int(common::num::val(tag("myspan")));
        // The score shown is worked back from the lower edge of the slice, not taken from the
        // member's exact score. With 0 to 70 and slice 11 the edge is 20, and 20 * 100 / 70 rounds
        // to 29. A maximum of 0 shows 0 and avoids the division.
        const double g = mx != 0 ? roundHalfEven((mn + (k - 1) * (mx - mn) / 35.0) * 100.0 / mx) : 0.0;
        // The share is held to 100 tenths, so the page states at most 10% of people with a similar
        // score; 45 reads as 4.5%.
        const int share = std::min(sliceShare(tag("distr"), k), 100);
        h += QStringLiteral("<div id='out_simple' style='color:#BB0000;font-size:15px;letter-spacing:1px;margin:15px 0px 10px 0px;'>你的得分：") +
             red + realText(g) + QStringLiteral("</span>分（满分") + red + QStringLiteral("100</span>），有 ") + red +
             realText(share / 10.0) + QStringLiteral("%</span> 的人获得了与你相似的分数！</div>");
        h += QStringLiteral("<div id='out_truescore' style='font-size:12px;letter-spacing:1px;line-height:23px;'><div class='out_title' "
                            "style='color:#CC0000;font-size:15px;font-weight:bold;'>结果分数最终排名 ") +
             red + pvalue + QStringLiteral("%</span></div>也就是说，你的得分在整个人类中，要高于") + pvalue +
             QStringLiteral("%的人的得分！<br>这是综合考虑各方面因素以及尽可能排除掉各种误差后，得出的理论排名。<br>"
                            "理论排名是指：如果全人类都做了这个测验的情况下，你所能获得的排名。</div>");
    } else {
        h += QStringLiteral("<div id='out_truescore' style='font-size:12px;letter-spacing:1px;line-height:23px;'>") +
             QString::fromUtf8(kNoNorm) + QStringLiteral("</div>");
    }
    h += QStringLiteral("<div id='moreinfo'></div>");
    h += QStringLiteral("<div id='myscore' style='margin-top:45px;display:none;text-align:center;font-size:14px;font-weight:bold;'>"
                        "<input type='hidden' id='txtmyscoreset' value='' />请你判断：对于上述你的得分位置与排名，在多大程度上符合你的实际情况？"
                        "<table><tr><td>极不符合</td><td><div class='carpe_horizontal_slider_track'><div class='carpe_slider_slit'>&nbsp;</div>"
                        "<div class='carpe_slider' id='slider2' style='left:200px;' display='txtmyscoreset'>&nbsp;</div></div></td>"
                        "<td>完全符合</td></tr></table>") +
         QString::fromUtf8(kSliderHint) +
         QStringLiteral("<div style='margin-bottom:60px;'><input type='button' class='send' id='cmdmyscoreset' value='继续查看典型性分析结果报告 >>>' /></div></div>");
    h += QStringLiteral("<div id='exp_next' style='display:block;'>");
    QString first = tag("exps");
    // When the entry has no text, the shortened form is empty too and the whole block with its
    // title is skipped.
    const QString say = shortenDescription(GetXML(first, QStringLiteral("esay")));
    if (!say.isEmpty())
        h += QStringLiteral("<div class='out_saylist' style='text-align:left;color:#333;font-size:14px;text-indent:2em;padding:45px;letter-spacing:1px;line-height:21px;'>"
                            "<div class='out_title' style='text-align:center;font-size:15px;font-weight:bold;padding:10px;margin-bottom:15px;border-bottom:1px solid #EEE;text-indent:0em;'>") +
             GetXML(first, QStringLiteral("etitle")) + QStringLiteral("</div><div>") + say + QStringLiteral("</div></div>");
    // An empty book id means there is nothing to recommend, and the block is left out.
    if (!c.book.id.isEmpty()) {
        const QString url = c.serviceUrl + QStringLiteral("/book/clickto.asp?id=") + c.book.id;
        h += QStringLiteral("<div class='out_saylist'><input type='button' class='send' value='推荐阅读：让自己收获更多！' /><div>"
                            "<a href='") + url + QStringLiteral("' target=_blank><img src='http://") + c.serviceHost + QStringLiteral("/dangdang/") +
             c.book.picture + QStringLiteral("' width=133 border=0></a></div><div><a href='") + url +
             QStringLiteral("' target=_blank style='font-weight:bold;color:#CC0000;'>") + c.book.title +
             QStringLiteral("</a></div><div style='font-size:12px;margin-left:15px;font-family:Arial;'>") + c.book.author +
             QStringLiteral(" 著</div><div>") + c.book.note + QStringLiteral("</div><span class='ad_url'><a href='") + url +
             QStringLiteral("' target=_blank>查看详情</a></span></div>");
    }
    h += QStringLiteral("<div id='note_text'><div style='border-top:15px solid #EEE;margin:15px'>"
                        "<div style='font-weight:bold;font-size:15px;color:#AA0000;'>欢迎您发表关于本测验的感想以及评价！</div>"
                        "<div style='margin-top:15px'>认真填写反馈信息，可获得专家的答复，更可获赠") +
         noteReward(c.points) + QStringLiteral("个积分奖励！</div><div><textarea id='txtnote'></textarea></div></div>") +
         QStringLiteral("<input type='checkbox' id='txtNeedRe' name='txtreply' value='1' style='display:none;' />"
                        "<label for='txtNeedRe'><input type='button' id='cmdneedre' value='我已在此“明确”地提出了问题，需要专家给我回信解答' /></label>") +
         sliderRow(1, QStringLiteral("您对本次测评服务的满意度"), QStringLiteral("极不满意"), QStringLiteral("极其满意")) +
         sliderRow(2, QStringLiteral("以上测评结果和你实际情况的符合程度"), QStringLiteral("极不符合"), QStringLiteral("完全符合")) +
         sliderRow(3, QStringLiteral("您是否推荐其他朋友也来使用本测验"), QStringLiteral("暂不推荐"), QStringLiteral("强烈推荐")) +
         QString::fromUtf8(kSliderHint) +
         QStringLiteral("<input type='button' class='send' id='cmdnoteadd' value='递交我的评价以及感想' /></div>");
    h += QStringLiteral("<div id='notenowexp'></div></div></form></div>");

    // Without a title picture the name of the test stands in its place.
    const QString title = c.titlePicture ? QStringLiteral("<img src='") + c.imgFolder + id4 + QStringLiteral("_title.gif' width=312 height=51>")
                                         : tag("testname");
    // Only the first ten characters are parsed, so a time after the date does no harm. A text that
    // is no such date is shown as it came, escaped for HTML.
    const QDate done = QDate::fromString(c.doneDate.left(10), QStringLiteral("yyyy-MM-dd"));
    h += QStringLiteral("<div id='cmdexpsshow' style='padding:20px;'><div style='font-size:15px;font-weight:bold;letter-spacing:1px;line-height:30px;margin:60px 0px 20px 0px;text-align:center;'>"
                        "<div style='font-weight:bold;color:#CC0000;margin:20px 0px 40px 0px;font-size:25px;font-family:黑体;'>") +
         title + QStringLiteral("</div><table cellpadding=12><tr><td>受测者：</td><td>") + name + QStringLiteral(" （") + sexChar(tag("ursex")) +
         QStringLiteral("性，") + age + QStringLiteral("岁）</td></tr><tr><td>施测时间：</td><td>") +
         (done.isValid() ? done.toString(QStringLiteral("yyyy年MM月dd日")) : c.doneDate.toHtmlEscaped()) +
         QStringLiteral("</td></tr><tr><td>得分排名：</td><td>") +
         (normed ? QStringLiteral("要高于 ") + pvalue + QStringLiteral("% 的人的得分！") : QString::fromUtf8(kNoNorm)) +
         QStringLiteral("</td></tr></table>");
    h += QStringLiteral("</div><table><tr><td width=120><input type='button' id='cmdcancel' class='send' value='关 闭' /></td><td>"
                        "<input type='button' class='send' value='查看详细的测验结果 >>>' id='cmdreportshow' "
                        "onclick='javascript:SliderListen();return false;' style='margin:60px 0px 60px 0px;' /></td></tr></table>"
                        "<div style='height:999px;'></div></div>");
    h += QStringLiteral("</div></div></center></div>");
    return h;
}

// The answer writes its tags in braces: {b} becomes a real b tag. Plain braces in the text are
// turned as well.
QString moreInfoHtml(const QString& answer)
{
    QString h = answer;
    h.replace(QLatin1Char('{'), QLatin1Char('<')).replace(QLatin1Char('}'), QLatin1Char('>'));
    return h;
}

// Keeps two kinds of failure apart: Failed when the request itself did not succeed, Refused when
// an answer came but its info element is not 1.
NoteResult postNote(qint32 testId, const NotePost& post, const QStringList& ratings, QWidget* owner)
{
    QString answer;
    if (!InetFunc(globals().ServiceUrl + QStringLiteral("/test/note/noteadd.asp"), answer, owner, true, false, true, QStringLiteral("POST"), 25,
                  notePostBody(testId, post, ratings)))
        return NoteResult::Failed;
    return GetXML(answer, QStringLiteral("info")) == QLatin1String("1") ? NoteResult::Taken : NoteResult::Refused;
}

// Sends the reader's own judgement of the score and drops both the result and the answer, so a
// failure here goes unreported to the caller.
void postMyScore(qint32 testId, const QString& value, QWidget* owner)
{
    QString answer;
    InetFunc(globals().ServiceUrl + QStringLiteral("/test/myscoreset.asp"), answer, owner, true, false, true, QStringLiteral("POST"), 25,
             QStringLiteral("txtindex=") + QString::number(testId) + QStringLiteral("&txtvalue=") + value);
}

// An empty result means the request failed or the answer was empty; otherwise the answer has been
// turned into HTML by moreInfoHtml.
QString fetchMoreInfo(QWidget* owner)
{
    QString answer;
    if (!InetFunc(globals().ServiceUrl + QStringLiteral("/test/2008/0092_more.asp"), answer, owner, true, false, true, QStringLiteral("POST"), 25, {}))
        return {};
    return moreInfoHtml(answer);
}

} // namespace zub
