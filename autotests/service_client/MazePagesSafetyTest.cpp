// The maze pages act for the member signed in on the session only, within the level table, and
// keep bounded records.
#include "MemberService.h"

#include "service/MazePages.h"

#include <gtest/gtest.h>

namespace {

const std::string kForm = "application/x-www-form-urlencoded";
const QString kSave = QStringLiteral("/zub/zada2010/data_save.asp");

QByteArray saveBody(const QString& email, qint64 index, int grid, const QString& total = QStringLiteral("120"))
{
    return QStringLiteral("urindex=%1&uremail=%2&c_grid_count=%3&pscore=100&allscore=%4").arg(index).arg(email).arg(grid).arg(total).toUtf8();
}

bool mazeSignIn(Visitor& v, const QString& email, const QString& password)
{
    return v.post(QStringLiteral("/test/user/login.asp"), QStringLiteral("txtemail=%1&txtpw=%2").arg(email, password).toUtf8(), kForm)
        .text()
        .contains(QStringLiteral("<INFO>1</INFO>"));
}

TEST(MazePagesSafety, OnlyTheSessionsMemberSavesAndReadsWithinTheLevelTable)
{
    MemberService service;
    const QString zhang = QStringLiteral("zhangwei@example.com");
    const QString start = QStringLiteral("/zub/zada2010/start.asp?txturemail=zhangwei@example.com&txturindex=10001");

    // Nobody signed in: no save, no start page with a member's grade and score.
    Visitor stranger(service.port());
    EXPECT_EQ(stranger.post(kSave, saveBody(zhang, 10001, 80, QStringLiteral("99999")), kForm).status, 403);
    const Reply peek = stranger.get(start);
    EXPECT_FALSE(peek.text().contains(QStringLiteral("mygrade")));
    EXPECT_NE(peek.location.find("version_check.asp"), std::string::npos) << peek.location;

    // Another member, signed in for the maze: neither writes nor reads for zhangwei.
    Visitor wang(service.port());
    ASSERT_TRUE(mazeSignIn(wang, QStringLiteral("wangfang@example.com"), QStringLiteral("wf123456")));
    EXPECT_EQ(wang.post(kSave, saveBody(zhang, 10001, 80), kForm).status, 403);
    EXPECT_FALSE(wang.get(start).text().contains(QStringLiteral("mygrade")));
    EXPECT_TRUE(service::mazeSaves(service.server()).isEmpty());

    // zhangwei himself: a grid off the level table, or a total that is no number, is refused.
    Visitor own(service.port());
    ASSERT_TRUE(mazeSignIn(own, zhang, QStringLiteral("zw2024pass")));
    for (const int grid : {2000, 2147483647, 0, 17, 81, -5})
        EXPECT_EQ(own.post(kSave, saveBody(zhang, 10001, grid), kForm).status, 403) << grid;
    EXPECT_EQ(own.post(kSave, saveBody(zhang, 10001, 20, QStringLiteral("nan")), kForm).status, 403);
    EXPECT_EQ(own.post(kSave, saveBody(zhang, 10001, 20, QStringLiteral("-1")), kForm).status, 403);
    EXPECT_TRUE(service::mazeSaves(service.server()).isEmpty());
    EXPECT_EQ(own.post(kSave, saveBody(zhang, 10001, 20), kForm).status, 200);
    EXPECT_EQ(own.post(kSave, saveBody(QString(), 0, 82).replace("urindex=0&", "").replace("uremail=&", ""), kForm).status, 200);
    EXPECT_EQ(service::mazeSaves(service.server()).size(), 2);
    const QString page = own.get(start).text();
    EXPECT_TRUE(page.contains(QStringLiteral("<span id='mygrade'>82</span>"))) << page.toStdString();

    // What is kept stays bounded, however much is posted (as a body of another type: the HTTP
    // library itself refuses large form bodies).
    const QByteArray large = saveBody(zhang, 10001, 25) + "&maze=" + QByteArray(1024 * 1024, 'x');
    EXPECT_EQ(own.post(kSave, large, "application/octet-stream").status, 403);
    EXPECT_EQ(service::mazeSaves(service.server()).size(), 2);
    for (int i = 0; i < 3; ++i)
        own.post(QStringLiteral("/paper/big.asp"), QByteArray(1024 * 1024, 'p'), "application/octet-stream");
    const QList<service::PaperRequest> papers = service::paperRequests(service.server());
    ASSERT_EQ(papers.size(), 3);
    for (const service::PaperRequest& r : papers)
        EXPECT_LE(r.body.size(), 256 * 1024);
}

} // namespace
