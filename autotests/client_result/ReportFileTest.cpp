// Saved report files: the page text, the lines in reverse order with one owner character
// each, the owner check, the file the service writes and reads alike, and what a saved page
// may carry into the report window.
#include "client/core/ReportFile.h"
#include "common/Scrambler.h"
#include "service/ReportFile.h"

#include <gtest/gtest.h>

using namespace qemm;

namespace {

QByteArray save(const QString& page, const QString& owner)
{
    const QString padded = reportOwnerText(owner, page.size());
    QStringList lines;
    for (int k = 1; k <= reportLineCount(page); ++k)
        lines << reportLine(page, padded, k);
    return reportFileBytes(lines);
}

SavedReport open(const QByteArray& bytes)
{
    QStringList plain;
    for (const QString& line : reportFileLines(bytes))
        plain << common::DeCyptSimple(line);
    return joinReportLines(plain);
}

QString pageOf(int length)
{
    QString page;
    for (int i = 0; page.size() < length; ++i)
        page += QStringLiteral("<p>第%1段 No. %1</p>").arg(i);
    return page.left(length);
}

} // namespace

TEST(ReportFiles, TheSavedPageHasAbsolutePicturesAndPlainScriptBlocks)
{
    const QString site = QStringLiteral("http://host:81");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<img src=/i/a.gif>", "<img src=http://host:81/i/a.gif>"},
        {"<img src=\"/i/a.gif\">", "<img src=\"http://host:81/i/a.gif\">"},
        {"<img src=\"i/a.gif\">", "<img src=\"i/a.gif\">"},
        {"<SCRIPT language=JavaScript><!--\r\nx()//--></SCRIPT>", "<SCRIPT DEFER>x()</SCRIPT>"},
        {"<SCRIPT language=javascript><!--\r\nx()", "<SCRIPT DEFER>x()"},
        {"<script language=\"javascript\"><!--\r\nx()", "<SCRIPT DEFER>x()"},
        {"<SCRIPT language=\"JavaScript\"><!--x()", "<SCRIPT DEFER>x()"},
        {"<script language=javascript><!--\nx()", "<script language=javascript><!--\nx()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(savedPageText(QString::fromLatin1(c.in), site), QString::fromLatin1(c.out)) << c.in;
}

TEST(ReportFiles, LinesRunFromTheLastChunkToTheFirstAsUtf16)
{
    const QString page = pageOf(1500);
    const QByteArray bytes = save(page, QStringLiteral("abc12"));
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2)); // no byte-order mark
    const QStringList lines = reportFileLines(bytes);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(common::DeCyptSimple(lines.first()), QLatin1Char('c') + page.mid(1200));
    EXPECT_EQ(common::DeCyptSimple(lines.last()), QLatin1Char('a') + page.left(600));
    const SavedReport back = open(bytes);
    EXPECT_EQ(back.page, page);
    EXPECT_EQ(back.owner, QStringLiteral("abc"));

    // The service's reader and writer agree with the client's.
    const std::optional<service::ReportFile> served = service::ReportFile::decode(bytes);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->page, page);
    EXPECT_EQ(open(service::ReportFile::encode(page, QStringLiteral("abc12"))).page, page);
    EXPECT_EQ(service::ReportFile::encode(page, QStringLiteral("abc12")), bytes);
}

TEST(ReportFiles, AFileOpensForItsOwnerOnly)
{
    struct Case {
        int pageLength;
        const char* savedBy;
        const char* openedBy;
        bool opens;
    };
    const Case cases[] = {
        {1500, "abc12", "abc12", true},  // three chunks hold "abc": still the owner's
        {1500, "abc12", "abd12", false},
        {1500, "abc12", "abc", true},    // as far as three characters can tell
        {3000, "abc12", "abc12", true},  // five chunks hold the whole owner
        {3000, "abc12", "abc13", false},
        {6000, "abc12", "abc12", true},  // ten chunks: the owner and blanks
        {6000, "abc12", "abc123", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageLength << " " << c.savedBy << " " << c.openedBy);
        const SavedReport r = open(save(pageOf(c.pageLength), QString::fromLatin1(c.savedBy)));
        EXPECT_EQ(reportBelongsTo(r.owner, QString::fromLatin1(c.openedBy)), c.opens);
    }
    // A file without a single line belongs to nobody.
    EXPECT_FALSE(reportBelongsTo(open(QByteArray("x\0y\0", 4)).owner, QStringLiteral("abc12")));
    EXPECT_FALSE(reportBelongsTo(QStringLiteral("   "), QStringLiteral("abc12")));
}

TEST(ReportFiles, AShownPageIsTheTemplateWithThePageCleanedAtTheEndOfItsBody)
{
    const QString page = QStringLiteral("<p onclick=\"steal()\">No. 1</p><SCRIPT DEFER>steal()</SCRIPT>"
                                        "<img src=x o<iframe>nerror=steal()><a href=\"java<embed>script:steal()\">a</a>"
                                        "<iframe src=\"http://x\"></iframe><script>alert(1)");
    const QString shown = savedReportDocument(reportTemplateText(QStringLiteral("http://host:81")), QStringLiteral("<a href=\"more.asp?a=1\">more</a>") + page,
                                              QUrl(QStringLiteral("http://host:81/qem/pri/qem_web_exp.asp?id=7")));
    const qsizetype body = shown.indexOf(QStringLiteral("<body "));
    const qsizetype report = shown.indexOf(QStringLiteral("<a href="));
    ASSERT_GT(body, 0);
    EXPECT_GT(report, body);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("</body>\r\n</html>")));
    const QString added = shown.mid(report);
    // What is left of the attacks is text or an address relative to the page, never code.
    for (const char* gone : {"<script", "onclick", "onerror", "<iframe", "<embed", "=\"javascript:"})
        EXPECT_FALSE(added.contains(QLatin1String(gone), Qt::CaseInsensitive)) << gone << " in " << added.toStdString();
    // Addresses point where they pointed on the report page, so that none means a local file.
    EXPECT_TRUE(added.contains(QStringLiteral("<a href=\"http://host:81/qem/pri/more.asp?a=1\">more</a>"))) << added.toStdString();
}

TEST(ReportFiles, TheTemplateHasItsBackgroundOnTheMainSite)
{
    const QString t = reportTemplateText(QStringLiteral("http://host:81"));
    EXPECT_TRUE(t.contains(QStringLiteral("background=http://host:81/i/exp/bg.gif")));
    EXPECT_TRUE(t.contains(QStringLiteral("charset=gb2312")));
    EXPECT_TRUE(t.contains(QStringLiteral("<title></title>")));
    EXPECT_FALSE(t.contains(QStringLiteral("background=/")));
}
