// The second line's report arithmetic: the normal-curve percentile, the norm-group names, the
// member's groups and band, levels, the distribution slice and the tagged report record.
#include "secondline/core/MDL_Test_Out.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "service/Server.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>

using namespace zub;

namespace {

// A distribution text whose slice n holds the share n * 10, except slice 7, which holds 0.
QString distributionText()
{
    QString d;
    // Each slice is three zero-padded digits and a dot, so it takes four characters and slice n
    // starts at offset (n - 1) * 4. Slice 4 is "040." at offset 12, and the whole text is 140
    // characters.
    for (int n = 1; n <= 35; ++n)
        d += QStringLiteral("%1.").arg(n == 7 ? 0 : n * 10, 3, 10, QLatin1Char('0'));
    return d;
}

// A norm group with a fixed range of 30 to 100. Over 35 slices that makes (100 - 30) / 35 = 2
// points a slice, which the slice numbers expected further down depend on. The name comes from the
// norm table, so the code must be one the table knows.
NormGroup group(const QString& code, double mean, double sd)
{
    NormGroup g;
    g.code = code;
    g.name = GetNorName(code);
    g.mean = mean;
    g.sd = sd;
    g.maximum = 100;
    g.minimum = 30;
    g.distribution = distributionText();
    return g;
}

// A woman born 2002, education 5 (22-24 in 2025).
ReportMember woman()
{
    ReportMember m;
    m.name = QStringLiteral("林晓");
    m.email = QStringLiteral("lin@example.org");
    m.sex = 2;
    m.year = QStringLiteral("2002-03-04");
    m.edu = 5;
    m.job = 3;
    m.marry = 1;
    return m;
}

} // namespace

TEST(ReportStatistics, Z2PAreasAndEdges)
{
    // The area runs from the mean to z on one side only, so it grows towards 0.5 and not 1. At z =
    // 1 it is 0.341. Zero and negative z give 0, which leaves the lower half of the curve to the
    // caller.
    const struct {
        double z, area;
    } cases[] = {{0.5, 0.191}, {1, 0.341}, {1.5, 0.433}, {2, 0.477}, {2.5, 0.494}, {3, 0.499},
                 {4, 0.5}, {5, 0.5}, {0, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Z2P(c.z), c.area) << c.z;
}

TEST(ReportStatistics, PercentilesAreCutToOneDecimalAndHeldWithinThreeDeviations)
{
    // The percentile is 0.5 plus or minus the Z2P area: score 60 is z = 1, so 0.5 + 0.341 gives
    // 84.1. Score 40 gives 15.8 and not 15.9, because 0.5 - 0.341 lands just under 0.159 in binary
    // and the result is cut, not rounded. Score 200 is z = 15 but gets the value of z = 3, so 100
    // is not reached.
    const struct {
        double score, p;
    } cases[] = {{50, 50.0}, {60, 84.1}, {40, 15.8}, {70, 97.7}, {30, 2.3}, {80, 99.9}, {20, 0.1}, {200, 99.9}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GetP(50, 10, c.score), c.p) << c.score;
    // A deviation of 0 has no z to divide out; the answer is a plain 0, which can't be mistaken
    // for the 0.1 at the bottom of the curve.
    EXPECT_EQ(GetP(50, 0, 60), 0.0);
}

TEST(ReportStatistics, DeviationAndBinaryTexts)
{
    // The divisor is the number of values, not one less: the mean is 5, the squares add up to 32,
    // and 32 / 8 = 4 has the root 2. Dividing by 7 would give about 2.14.
    EXPECT_DOUBLE_EQ(GetSE({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4"),
                            QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")}),
                     2.0);
    EXPECT_EQ(GetSE({}), 0.0);
    EXPECT_EQ(Bin2Int(QStringLiteral("101")), 5);
    // Fifteen binary digits are the longest text that is converted, 32767 being the largest signed
    // 16-bit number. The sixteen ones on the next line give 0 instead of a larger number.
    EXPECT_EQ(Bin2Int(QStringLiteral("111111111111111")), 32767);
    EXPECT_EQ(Bin2Int(QString(16, QLatin1Char('1'))), 0);
    EXPECT_EQ(Int2Bin(5), QStringLiteral("101"));
    EXPECT_EQ(Int2Bin(0), QStringLiteral("0"));
    EXPECT_EQ(Int2Bin(32767), QString(15, QLatin1Char('1')));
    for (int n : {1, 2, 13, 1000, 32767})
        EXPECT_EQ(Bin2Int(Int2Bin(n)), n);
}

TEST(ReportNorms, NameTableEntriesAndLookUp)
{
    const QList<NormName>& t = NormNameTable();
    // The size is asserted first because the look-ups below index straight into the list, up to
    // entry 291.
    ASSERT_EQ(t.size(), 292);
    const struct {
        int entry;
        const char *code, *name;
    } cases[] = {
        {1, "normal", "总体"},
        {12, "year9", "45岁以上"},
        {41, "marry5", "再婚"},
        {42, "sex1year1", "男性 / 18岁以下"},
        {59, "sex2year9", "女性 / 45岁以上"},
        {60, "sex1edu1", "男性 / 初小"},
        {75, "sex2edu8", "女性 / 博士"},
        {76, "year1edu1", "18岁以下 / 初小"},
        {147, "year9edu8", "45岁以上 / 博士"},
        {148, "sex1year1edu1", "男性 / 18岁以下 / 初小"},
        {291, "sex2year9edu8", "女性 / 45岁以上 / 博士"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.at(c.entry).code, QLatin1String(c.code)) << c.entry;
        EXPECT_EQ(t.at(c.entry).name, QString::fromUtf8(c.name)) << c.entry;
    }
    // The check starts at 1, so entry 0 is left out of it and real groups are counted from 1.
    for (int i = 1; i < t.size(); ++i)
        EXPECT_FALSE(t.at(i).code.isEmpty()) << i;
    EXPECT_EQ(GetNorName(QStringLiteral("sex2year3edu5")), QStringLiteral("女性 / 22-24岁 / 本科"));
    // A code outside the table and an empty code both give an empty name, not the name of the
    // general group.
    EXPECT_EQ(GetNorName(QStringLiteral("sex3")), QString());
    EXPECT_EQ(GetNorName(QString()), QString());
}

TEST(ReportNorms, AGroupIsReadFromItsDefinitionElement)
{
    const NormGroup g = normGroupOf(QStringLiteral("sex2edu5"),
                                    QStringLiteral("<S>812</S><M>41.5</M><SE>7.25</SE><A>90</A><I>12</I><D>%1</D><P>x</P>").arg(distributionText()));
    EXPECT_EQ(g.name, QStringLiteral("女性 / 本科"));
    EXPECT_EQ(g.size, 812);
    EXPECT_DOUBLE_EQ(g.mean, 41.5);
    EXPECT_DOUBLE_EQ(g.sd, 7.25);
    EXPECT_EQ(g.maximum, 90);
    EXPECT_EQ(g.minimum, 12);
    EXPECT_EQ(g.distribution, distributionText());
    EXPECT_EQ(g.p, QStringLiteral("x"));
}

TEST(ReportNorms, AgeBandsKindsLevelsAndSlices)
{
    // Both sides of a band's edge are tried: 17 and 18, 24 and 25, 45 and 46. An age of exactly 45
    // still belongs to band 8, although band 9 is named "45岁以上".
    const struct {
        int age, band;
    } bands[] = {{17, 1}, {18, 2}, {24, 3}, {25, 4}, {45, 8}, {46, 9}};
    for (const auto& b : bands)
        EXPECT_EQ(ageBand(b.age), b.band) << b.age;

    // Only the current year is passed in, so the age is a difference of years: 2025 - 2002 = 23,
    // which falls in band 3.
    const MemberCodes codes = memberCodes(woman(), 2025);
    EXPECT_EQ(codes.year, QStringLiteral("year3"));
    EXPECT_EQ(subGroupKind(QStringLiteral("sex2year3edu5"), codes), QStringLiteral("性别/年龄阶段/教育程度"));
    EXPECT_EQ(subGroupKind(QStringLiteral("sex2"), codes), QStringLiteral("性别特征"));
    EXPECT_EQ(subGroupKind(QStringLiteral("marry1"), codes), QStringLiteral("婚姻状况"));
    EXPECT_EQ(subGroupKind(QStringLiteral("year3edu5"), codes), QStringLiteral("年龄阶段/教育程度"));
    // Each part of a code has to be the member's own. Here age and education fit but the sex does
    // not, so the group has no kind. The general group has none either, as it is not a sub-group.
    EXPECT_EQ(subGroupKind(QStringLiteral("sex1year3edu5"), codes), QString());
    EXPECT_EQ(subGroupKind(QStringLiteral("normal"), codes), QString());

    // A percentile exactly on a limit belongs to the lower level: 50 is still L of two, 33 is L
    // and 67 is M of three. A number of levels with no limits, such as 4, gives an empty level.
    EXPECT_EQ(reportLevel(2, 50), QStringLiteral("L"));
    EXPECT_EQ(reportLevel(2, 50.1), QStringLiteral("H"));
    EXPECT_EQ(reportLevel(3, 67), QStringLiteral("M"));
    EXPECT_EQ(reportLevel(3, 67.1), QStringLiteral("H"));
    EXPECT_EQ(reportLevel(3, 33), QStringLiteral("L"));
    EXPECT_EQ(reportLevel(4, 90), QString());

    // Scores outside the range are held at the first or last slice. Inside it, 50 is 20 points
    // above the minimum at 2 points a slice, hence slice 10. A range of no width gives slice 1
    // instead of a division by zero.
    EXPECT_EQ(distributionSlice(10, 30, 100), 1);
    EXPECT_EQ(distributionSlice(130, 30, 100), 35);
    EXPECT_EQ(distributionSlice(50, 30, 100), 10);
    EXPECT_EQ(distributionSlice(50, 30, 30), 1);
    EXPECT_EQ(sliceShare(distributionText(), 10), 100);
    EXPECT_EQ(sliceShare(distributionText(), 35), 350);
}

TEST(ReportRecord, CarriesScoreSliceSubGroupsAndTheLevelTexts)
{
    ReportInput in;
    in.score = 44; // slice 7 (share 0), percentile 84.1 against group 1
    in.levels = 3;
    // The job text has 20 characters and the marriage text 21, one on each side of the length from
    // which such a text is shown. DES_M is there to prove that another level's text stays out, as
    // 84.1 of three levels is H.
    in.exps = QStringLiteral("<WORDS_H>高</WORDS_H><WORDS_L>低</WORDS_L><EXP>说明</EXP>"
                             "<DES_H>高分描述</DES_H><SUG_H>高分建议</SUG_H>"
                             "<SUG_H_JOB>%1</SUG_H_JOB><SUG_H_MARRY>%2</SUG_H_MARRY>"
                             "<DES_M>中等</DES_M>")
                  .arg(QString(20, QChar(0x804C)), QString(21, QChar(0x5A5A)));
    in.testName = QStringLiteral("专注力");
    in.member = woman();
    in.currentYear = 2025;
    // The first group ranks the member: (44 - 34) / 10 is z = 1, so 84.1. The second fits the
    // woman and its mean equals her score, hence 50% in subnor. The third is for men and must not
    // appear.
    in.groups = {group(QStringLiteral("normal"), 34, 10), group(QStringLiteral("sex2year3edu5"), 44, 5),
                 group(QStringLiteral("sex1"), 40, 4)};
    const QString r = buildReportRecord(in);

    EXPECT_EQ(GetXML(r, QStringLiteral("myvalue")), QStringLiteral("44"));
    EXPECT_EQ(GetXML(r, QStringLiteral("myspan")), QStringLiteral("7"));
    // The record carries 1 here although slice 7's share is 0 in the distribution text.
    EXPECT_EQ(GetXML(r, QStringLiteral("pnum")), QStringLiteral("1"));
    EXPECT_EQ(GetXML(r, QStringLiteral("span")), QStringLiteral("2"));
    EXPECT_EQ(GetXML(r, QStringLiteral("pvalue")), QStringLiteral("84.1"));
    EXPECT_EQ(GetXML(r, QStringLiteral("words_h")), QStringLiteral("高"));
    EXPECT_EQ(GetXML(r, QStringLiteral("ursex")), QStringLiteral("2"));
    EXPECT_EQ(GetXML(r, QStringLiteral("subnor")),
              QStringLiteral("<nor><subname>性别/年龄阶段/教育程度</subname><norname>女性 / 22-24岁 / 本科</norname>"
                             "<norp>50%</norp></nor>"));
    // The whole detail text is compared, so a block for the 20-character job text or for the M
    // level would fail the test.
    EXPECT_EQ(GetXML(r, QStringLiteral("detail")),
              QStringLiteral("<exps><etitle>你所属群体的典型特征</etitle><esay>高分描述</esay></exps>"
                             "<exps><etitle>对你的特征描述及建议</etitle><esay>高分建议</esay></exps>"
                             "<exps><etitle>对你在婚姻方面的指导</etitle><esay>%1</esay></exps>")
                  .arg(QString(21, QChar(0x5A5A))));
    // The tags in the order the report page reads them.
    const QStringList order{QStringLiteral("<myvalue>"), QStringLiteral("<pnum>"), QStringLiteral("<intro>"),
                            QStringLiteral("<uryear>"), QStringLiteral("<distr>"), QStringLiteral("<subnor>"),
                            QStringLiteral("<pvalue>"), QStringLiteral("<detail>")};
    // A tag that is missing has index -1 and so fails as the later one of its pair. The first tag
    // has no such pair, but its value is checked above.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(r.indexOf(order.at(i - 1)), r.indexOf(order.at(i))) << order.at(i).toStdString();
}

TEST(ReportRecord, WithoutNormGroupsCarriesNoPercentileOrLevel)
{
    ReportInput in;
    in.score = 44;
    in.levels = 2;
    in.exps = QStringLiteral("<DES_L>低分描述</DES_L><EXP>说明</EXP>");
    in.member = woman();
    in.currentYear = 2025;
    const QString r = buildReportRecord(in);
    // Level texts hang on the percentile, and the percentile on a norm group. With no group the
    // score tags are left out altogether, not written empty, while the general EXP text still
    // becomes the intro.
    for (const char* tag : {"pvalue", "myvalue", "pnum", "distr", "myspan", "subnor"})
        EXPECT_FALSE(r.contains(QStringLiteral("<%1>").arg(QLatin1String(tag)))) << tag;
    EXPECT_EQ(GetXML(r, QStringLiteral("intro")), QStringLiteral("说明"));
    EXPECT_FALSE(r.contains(QStringLiteral("低分描述")));
}

TEST(ReportPage, DescriptionsAreCutAtSentenceEnds)
{
    const QString sentence = QString(59, QChar(0x5FC3)) + QStringLiteral("。");
    const QString five = sentence.repeated(5);
    // The cut falls after the third sentence, at 180 characters, and not in mid-sentence at 150.
    // The final full stop gives way to the ellipsis.
    EXPECT_EQ(shortenDescription(five), sentence.repeated(3).chopped(1) + QStringLiteral("……"));

    const QString eighty = QString(79, QChar(0x5FC3)) + QStringLiteral("。");
    EXPECT_EQ(shortenDescription(eighty), eighty.chopped(1) + QStringLiteral("……"));
    // A closing quotation mark after the full stop goes with it, so the result is the same as
    // without the mark. In the next case the unfinished second sentence and the line break are
    // dropped.
    EXPECT_EQ(shortenDescription(eighty + QStringLiteral("”")), eighty.chopped(1) + QStringLiteral("……"));
    EXPECT_EQ(shortenDescription(QStringLiteral("第一句。\r\n第二句")), QStringLiteral("第一句……"));

    // No sentence end, or nothing at all: cut at 150, or left out.
    EXPECT_EQ(shortenDescription(QString(200, QChar(0x5FC3))), QString(150, QChar(0x5FC3)) + QStringLiteral("……"));
    EXPECT_EQ(shortenDescription(QString()), QString());
}

TEST(ReportPage, CommentRulesAskBeforePosting)
{
    const QStringList ratings{QStringLiteral("200"), QStringLiteral("310"), QStringLiteral("0")};
    QList<NoteQuestion> asked;
    // Makes the callback that stands for the member at the message boxes. It notes each question
    // in the shared list; yes is copied because the parameter is gone by the time the callback
    // runs.
    auto answering = [&](bool yes) {
        return [&asked, yes](NoteQuestion q) {
            asked.append(q);
            return yes;
        };
    };
    const struct {
        int length;
        bool reply, yes;
        QList<NoteQuestion> questions;
        NoteOutcome outcome;
        const char* replyFlag;
    } cases[] = {
        {0, false, true, {NoteQuestion::WriteSomething}, NoteOutcome::Stop, ""},
        {0, false, false, {NoteQuestion::WriteSomething}, NoteOutcome::Post, "0"},
        {5, false, true, {NoteQuestion::WriteMore}, NoteOutcome::Stop, ""},
        {5, false, false, {NoteQuestion::WriteMore}, NoteOutcome::Post, "0"},
        {20, true, true, {NoteQuestion::WriteThirty}, NoteOutcome::Stop, "1"},
        {20, true, false, {NoteQuestion::WriteThirty}, NoteOutcome::Post, "0"},
        {40, true, true, {NoteQuestion::ConfirmQuestion}, NoteOutcome::Post, "1"},
        {40, true, false, {NoteQuestion::ConfirmQuestion}, NoteOutcome::Stop, "1"},
        {40, false, true, {}, NoteOutcome::Post, "0"},
    };
    for (const auto& c : cases) {
        asked.clear();
        const NotePost post = decideNotePost(QString(c.length, QChar(0x597D)), ratings, c.reply, answering(c.yes));
        EXPECT_EQ(asked, c.questions) << c.length << c.reply << c.yes;
        EXPECT_EQ(post.outcome, c.outcome) << c.length << c.reply << c.yes;
        // The reply flag only matters for a comment that is sent; the flags listed in the Stop
        // rows are not compared.
        if (post.outcome == NoteOutcome::Post)
            EXPECT_EQ(post.reply, QLatin1String(c.replyFlag)) << c.length << c.reply << c.yes;
    }

    asked.clear();
    // An empty text is a rating not yet set, whereas "0" in the list above is a valid one. A
    // single unset rating is enough to hold the post back.
    EXPECT_EQ(decideNotePost(QStringLiteral("很好的测验，结果准确"), {QStringLiteral("1"), QString(), QStringLiteral("3")},
                             false, answering(true))
                  .outcome,
              NoteOutcome::MissingRating);
    EXPECT_TRUE(asked.isEmpty());

    // Blanks count as no comment. When the member declines to write one, the post still goes out
    // with "无" as the note, since the ratings are worth sending.
    const NotePost empty = decideNotePost(QStringLiteral("  "), ratings, false, answering(false));
    EXPECT_EQ(notePostBody(7, empty, ratings), QStringLiteral("ID=7&txtNote=%1&txteva0=200&txteva1=310&txteva2=0&txtreply=0")
                                                   .arg(URLEnCode(QStringLiteral("无"))));
    // The points are stored negative and shown positive; 0 means no fixed number, and a range is
    // shown instead.
    EXPECT_EQ(noteReward(-8), QStringLiteral("8"));
    EXPECT_EQ(noteReward(0), QStringLiteral("3-15"));
}

TEST(ReportPage, PageOpensOnTheSummaryAndCarriesTheRecord)
{
    ReportInput in;
    in.score = 44;
    in.levels = 2;
    in.exps = QStringLiteral("<DES_H>%1</DES_H>").arg(QString(59, QChar(0x5FC3)) + QStringLiteral("。”"));
    in.testName = QStringLiteral("专注力");
    in.member = woman();
    in.member.name = QStringLiteral("<b>林</b>");
    in.currentYear = 2025;
    in.groups = {group(QStringLiteral("normal"), 34, 10)};
    // Slice 7 starts at 6 * 4 = 24. The new text must be four characters long too, or every later
    // slice would shift.
    in.groups[0].distribution.replace(24, 4, QStringLiteral("420.")); // slice 7 holds 420 per mille
    ReportPageContext c;
    c.testId = 7;
    c.currentYear = 2025;
    c.doneDate = QStringLiteral("2025-06-01 10:20:00");
    c.points = -8;
    const QString page = GetExpHtmlPage(buildReportRecord(in), c);

    EXPECT_TRUE(page.contains(QStringLiteral("<div id='expshow' style='display:none;'>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<div id='cmdexpsshow' style='padding:20px;'>")));
    EXPECT_TRUE(page.contains(QStringLiteral("要高于 84.1% 的人的得分！")));
    EXPECT_TRUE(page.contains(QStringLiteral("2025年06月01日")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;林&lt;/b&gt; （女性，23岁）")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>林")));
    // Slice 7's lower end on the 0-100 scale: (30 + 6 * 2) * 100 / 100; its share capped at 100.
    EXPECT_TRUE(page.contains(QStringLiteral(">42</span>分（满分")));
    EXPECT_TRUE(page.contains(QStringLiteral(">10%</span> 的人获得了与你相似的分数")));
    EXPECT_TRUE(page.contains(QString(59, QChar(0x5FC3)) + QStringLiteral("……</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral("更可获赠8个积分奖励")));
    EXPECT_FALSE(page.contains(QStringLiteral("推荐阅读")));
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(page.contains(QStringLiteral("id='slider_eva%1'").arg(k)));
    EXPECT_LT(page.indexOf(QStringLiteral("id='expshow'")), page.indexOf(QStringLiteral("id='cmdexpsshow'")));

    c.book = {QStringLiteral("12"), QStringLiteral("b12.jpg"), QStringLiteral("静心"), QStringLiteral("夏川"), QStringLiteral("一本小书")};
    c.serviceUrl = QStringLiteral("http://127.0.0.1:9");
    // The same input without groups now goes through the page, this time with a book set. The book
    // link must not depend on norms, while the rank gives way to the no-norms sentence in two
    // places.
    in.groups.clear();
    const QString plain = GetExpHtmlPage(buildReportRecord(in), c);
    EXPECT_TRUE(plain.contains(QStringLiteral("href='http://127.0.0.1:9/book/clickto.asp?id=12'")));
    EXPECT_FALSE(plain.contains(QStringLiteral("out_simple")));
    EXPECT_EQ(plain.count(QStringLiteral("本测验暂无常模数据")), 2);
    // Without norms there is no level, so no description block either.
    EXPECT_FALSE(plain.contains(QStringLiteral("out_saylist' style")));

    EXPECT_EQ(moreInfoHtml(QStringLiteral("{div id='x'}多{/div}")), QStringLiteral("<div id='x'>多</div>"));
}

namespace {

// Runs the report's requests against a fresh local service for each test. The globals are reset
// before and after, so the service address of one test does not reach the next.
class ReportRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        // A service that fails to start ends the set-up here, and the test body is then skipped.
        ASSERT_TRUE(m_service.start());
        globals().ServiceUrl = m_service.baseUrl();
    }
    void TearDown() override
    {
        m_service.stop();
        resetGlobals();
    }
    ScopedManualClock m_clock;
    ServiceFixture m_service;
};

} // namespace

TEST_F(ReportRequests, CommentRatingAndTheExtraBlockReachTheService)
{
    const QStringList ratings{QStringLiteral("200"), QStringLiteral("310"), QStringLiteral("0")};
    NotePost post;
    post.outcome = NoteOutcome::Post;
    post.note = QStringLiteral("结果和我的感受一致");
    post.reply = QStringLiteral("0");
    EXPECT_EQ(postNote(7, post, ratings, nullptr), NoteResult::Taken);
    const QList<service::LogEntry> notes = m_service.requestsTo(QStringLiteral("/test/note/noteadd.asp"));
    ASSERT_EQ(notes.size(), 1);
    // The note is expected in readable form here, although notePostBody above yields it
    // URL-encoded.
    EXPECT_EQ(notes[0].body, QStringLiteral("ID=7&txtNote=结果和我的感受一致&txteva0=200&txteva1=310&txteva2=0&txtreply=0"));

    // An answer of 0 means the service was reached but turned the comment down. Failed is kept for
    // no answer at all, which takes three dropped requests because the post is tried again after a
    // failure.
    m_service.answerNext(QStringLiteral("/test/note/noteadd.asp"), 1, QStringLiteral("<info>0</info>"));
    EXPECT_EQ(postNote(7, post, ratings, nullptr), NoteResult::Refused);
    m_service.failNext(QStringLiteral("/test/note/noteadd.asp"), 3, service::FailMode::Drop);
    EXPECT_EQ(postNote(7, post, ratings, nullptr), NoteResult::Failed);

    postMyScore(7, QStringLiteral("260"), nullptr);
    const QList<service::LogEntry> rated = m_service.requestsTo(QStringLiteral("/test/myscoreset.asp"));
    ASSERT_EQ(rated.size(), 1);
    EXPECT_EQ(rated[0].body, "txtindex=7&txtvalue=260");

    // The service's block has braces in place of angle brackets, as in the moreInfoHtml case
    // above; none may be left once it is fetched.
    const QString more = fetchMoreInfo(nullptr);
    EXPECT_TRUE(more.startsWith(QStringLiteral("<div class='out_saylist'>"))) << more.toStdString();
    EXPECT_FALSE(more.contains(QLatin1Char('{')));
}
