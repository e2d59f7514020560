// The second line's test pages of the stand-in service: each answers for the member of the
// request's own session, and the points of a start are the service's to decide.
#include "MemberService.h"
#include "support/ScopedClock.h"

#include "service/SecondLineTestPages.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kForm = "application/x-www-form-urlencoded";

QString post(Visitor& v, const char* path, const QByteArray& body) { return v.post(QLatin1String(path), body, kForm).text(); }

} // namespace

TEST(SecondLineTestPages, EveryAnswerIsForTheSessionsOwnMember)
{
    ScopedManualClock clock;
    MemberService service;
    Visitor nobody(service.port());
    EXPECT_EQ(post(nobody, "/user/mytest_zub.asp", {}), "");
    EXPECT_EQ(post(nobody, "/test/delmyoutlog.asp", "txtid=12"), "<INFO>False</INFO>");
    EXPECT_EQ(post(nobody, "/test/zub_donecheck.asp", "id=7"), "");
    EXPECT_EQ(post(nobody, "/test/test_start.asp", "id=7"), "请先登录您的账户！");

    Visitor zhang(service.port()), wang(service.port());
    zhang.login("zhangwei", "zw2024pass");
    wang.login("wangfang", "wf123456");
    EXPECT_EQ(post(zhang, "/user/mytest_zub.asp", {}),
              "00123.2020-05-20 18:05:00#002541.2020-03-01 10:20:30#011817.2019-11-11 11:11:11#");
    EXPECT_EQ(post(wang, "/user/mytest_zub.asp", {}), "");
    // Another member's result is not hers to delete, whatever id she posts.
    EXPECT_EQ(post(wang, "/test/delmyoutlog.asp", "txtid=12"), "<INFO>False</INFO>");
    EXPECT_EQ(service::secondLineResults(service.server(), 10001).size(), 3);
    EXPECT_EQ(post(zhang, "/test/delmyoutlog.asp", "txtid=12"), "<INFO>True</INFO>");
    EXPECT_EQ(post(zhang, "/test/delmyoutlog.asp", "txtid=12"), "<INFO>False</INFO>");
    EXPECT_EQ(post(zhang, "/test/delmyoutlog.asp", "txtid=x"), "<INFO>False</INFO>");
    EXPECT_FALSE(post(zhang, "/user/mytest_zub.asp", {}).contains("0012"));
}

TEST(SecondLineTestPages, TheStartTakesThePointsOnceAndTheDoneCheckTellsTheRun)
{
    ScopedManualClock clock;
    MemberService service;
    Visitor v(service.port());
    v.login("zhangwei", "zw2024pass");
    EXPECT_EQ(post(v, "/test/zub_donecheck.asp", "id=7"),
              "<NEEDSCORE>30</NEEDSCORE><MYSCORE>100</MYSCORE><DLLBACK>False</DLLBACK><SCORE></SCORE><P></P><DONETIME></DONETIME>");
    EXPECT_EQ(post(v, "/test/test_start.asp", "id=7"), "True");
    EXPECT_EQ(service::secondLinePoints(service.server(), 10001), 70);
    EXPECT_TRUE(post(v, "/test/zub_donecheck.asp", "id=7").contains("<DLLBACK>True</DLLBACK><DAYSDONE>0</DAYSDONE><STEP>0</STEP>"));
    // A test of the member's results, or beyond the points, is refused in words the member reads.
    EXPECT_EQ(post(v, "/test/test_start.asp", "id=12"), "您已经使用过本测验，请先删除原有的测评结果，再重新使用！");
    service::setSecondLinePoints(service.server(), 10001, 10);
    EXPECT_EQ(post(v, "/test/test_start.asp", "id=92"), "您的积分不足，暂时不能使用本测验！");
    EXPECT_EQ(service::secondLinePoints(service.server(), 10001), 10);
    // A test that gives points costs nothing.
    EXPECT_TRUE(post(v, "/test/zub_donecheck.asp", "id=77").startsWith("<NEEDSCORE>0</NEEDSCORE><MYSCORE>10</MYSCORE>"));
}

TEST(SecondLineTestPages, CommentsComeTenAPageNewestFirst)
{
    ScopedManualClock clock;
    MemberService service;
    Visitor v(service.port());
    const QString first = post(v, "/test/note/notelist_zub.asp", "ID=7&page=1");
    EXPECT_EQ(first.count("<list>"), 10);
    EXPECT_TRUE(first.startsWith("<list><no>12</no><e0>330</e0><urnm>知秋</urnm>"));
    const QString second = post(v, "/test/note/notelist_zub.asp", "ID=7&page=2");
    EXPECT_EQ(second.count("<list>"), 2);
    EXPECT_TRUE(second.contains("<no>1</no><e0>420</e0>"));
    EXPECT_EQ(post(v, "/test/note/notelist_zub.asp", "ID=7&page=3"), "");
    EXPECT_EQ(post(v, "/test/note/notelist_zub.asp", "ID=25&page=1"), "");
    // The packs: only what the manifest lists.
    EXPECT_EQ(v.get(QStringLiteral("/test/img/dl/KyX0007_ES.jpg")).status, 404);
    EXPECT_EQ(v.get(QStringLiteral("/test/img/dl/..%2Fmanifest.tsv")).status, 404);
}

TEST(SecondLineTestPages, TheWindowsSavesReachTheDoneCheck)
{
    ScopedManualClock clock;
    MemberService service;
    Visitor v(service.port());
    v.login("zhangwei", "zw2024pass");
    ASSERT_EQ(post(v, "/test/test_start.asp", "id=7"), "True");
    // The answers so far: the run resumes at the instruction page with them.
    post(v, "/test/datasave_temp.asp", "index=7&keylist=" + QByteArray("012") + QByteArray(37, '-') + "&timelist=1.2.3");
    EXPECT_TRUE(post(v, "/test/zub_donecheck.asp", "id=7")
                    .contains("<DLLBACK>True</DLLBACK><DAYSDONE>0</DAYSDONE><STEP>3</STEP><KEYLIST>012" + QString(37, '-') + "</KEYLIST>"));
    // The final upload: a result, no unfinished run.
    EXPECT_EQ(post(v, "/test/save/save_7.asp", "&txtscore=88&txtKeys=" + QByteArray(40, '1') + "&txtItems=1.2"), "True");
    const QString check = post(v, "/test/zub_donecheck.asp", "id=7");
    EXPECT_TRUE(check.contains("<DLLBACK>False</DLLBACK><SCORE>88</SCORE>")) << qPrintable(check);
    EXPECT_TRUE(post(v, "/user/mytest_zub.asp", {}).contains("0007"));
}
