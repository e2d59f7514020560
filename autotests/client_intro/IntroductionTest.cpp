// The road of a charged test from the introduction window to the test library: the balance
// read, the member's confirmation, the debit, the question page, the item file fetched, read
// and deleted, the test library fetched, verified and created, and its class given the test.
#include "IntroTools.h"

#include "client/core/CompFiles.h"
#include "client/core/HandOver.h"
#include "client/core/ItemFile.h"
#include "client/core/LangWrap.h"
#include "client/core/TestTable.h"
#include "client/core/WebTo.h"
#include "common/CallerToken.h"
#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "service/SampleData.h"
#include "support/ScriptedTips.h"
#include "support/ServedComponents.h"

#include <QFile>
#include <QWebEnginePage>

using namespace clienttest;

namespace {

const QString kEngineOwner = QStringLiteral("QEM2010");

// The service's sample content, as the service serves it.
const service::SampleData& sampleData()
{
    static const service::SampleData data = [] {
        service::SampleData d;
        d.load();
        return d;
    }();
    return data;
}

platform::Form* testLibraryFace()
{
    platform::Form* face = platform::findForm(QStringLiteral("FrmFace"), kEngineOwner);
    return face && face->isVisible() ? face : nullptr;
}

// The member pays for test 302 (10 yuan) and the road runs to the test library.
void payAndStart(qint32 testId)
{
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"));
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"));
    qemm::FrmIntro* intro = openIntroduction(testId);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->buttonState(4), qemm::FrmIntro::Normal);
    intro->PicSubCmd_Click(4);
    ASSERT_TRUE(answerQuestionPage(intro)) << "the question page was not reached and answered";
    ASSERT_TRUE(eventually([] { return !qemm::testLibraryObject().isNull() && qemm::FrmIntro::current() == nullptr; }))
        << "the hand-over did not end";
}

class Introduction : public ClientSessionTest {};

// The build's own test library, as the service serves it.
TEST_F(Introduction, AChargedUnusedTestIsPaidPreparedAndStartedInTheTestLibrary)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    const int row = rowOf(302);
    ASSERT_GT(row, 0);
    ASSERT_EQ(qemm::testTable()[row].Price, 10);
    ASSERT_NE(qemm::testTable()[row].UsedState, 1);
    ASSERT_FALSE(QFile::exists(file(QStringLiteral("qem2010.dll"))));

    payAndStart(302);
    if (HasFatalFailure())
        return;

    // The test library runs, starting with its introduction page.
    EXPECT_TRUE(eventually([] { return testLibraryFace() != nullptr; }));
    // Paid once, on the service too.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_payit.asp")), 1);
    EXPECT_EQ(qemm::testTable()[row].PaidAmount, 10);
    EXPECT_EQ(qemm::member().Balance, 90);
    EXPECT_EQ(serviceBalance(), 90);
    // The item file was fetched, read and deleted; the library fetched once, signed and
    // registered, and its class created.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/item/2006/302.jpg")), 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("302.itf"))));
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem2010.jpg")), 1);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("qem2010.dll"))));
    EXPECT_EQ(platform::registeredPath(QStringLiteral("DLL_QEM.QEMTESTCLS")), file(QStringLiteral("qem2010.dll")));
    ASSERT_FALSE(qemm::testLibraryObject().isNull());
    EXPECT_EQ(qemm::testLibraryObject().get(QStringLiteral("AG")).toString(), QStringLiteral("DOING."));
    const service::SampleData& data = sampleData();
    ASSERT_NE(data.test(302), nullptr);
    EXPECT_EQ(qemm::testTable()[row].TestVersion, data.test(302)->testVersion);
    // The answer arrays wait for the test watch, one place per item.
    EXPECT_EQ(qemm::handOverArrays().Answers.size(), 6 + 1);
}

// The page's progress moves the bar of the waiting panel; an event without a maximum above 0
// changes nothing.
TEST_F(Introduction, ProgressWithoutAMaximumIsIgnored)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    qemm::FrmIntro* intro = openIntroduction(301);
    ASSERT_NE(intro, nullptr);
    platform::pumpFor(1000); // the page's own progress has ended
    const auto shown = [intro] { return intro->PicPB()->grab().toImage(); };
    intro->ProgressChange(40, 80);
    EXPECT_EQ(intro->progress(), 50);
    const QImage half = shown();
    for (const int maximum : {0, -1}) {
        intro->ProgressChange(30, maximum);
        EXPECT_EQ(intro->progress(), 50) << maximum;
        EXPECT_EQ(shown(), half) << maximum;
    }
    intro->ProgressChange(80, 80);
    EXPECT_EQ(intro->progress(), 100);
    EXPECT_NE(shown(), half);
}

// The button strip holds its buttons whole and centred: the start button's right frame line
// shows, and both ends keep the same bare margin.
TEST_F(Introduction, TheButtonStripHoldsItsButtonsWhole)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    qemm::FrmIntro* intro = openIntroduction(304);
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(eventually([intro] { return intro->buttonState(4) == qemm::FrmIntro::Normal; }, 20000));
    const QImage strip = intro->PicSub()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect first = intro->PicSubCmd(1)->geometry();
    const QRect last = intro->PicSubCmd(4)->geometry();
    ASSERT_LT(last.right(), strip.width()) << "the start button is cut off";
    const int y = last.center().y();
    const QRgb ground = qRgb(214, 211, 206), grey = qRgb(132, 130, 132), white = qRgb(255, 255, 255);
    // A raised button: white at its left edge, grey at its right.
    EXPECT_EQ(strip.pixel(first.left(), y), white);
    EXPECT_EQ(strip.pixel(last.right(), y), grey);
    const int leftMargin = first.left(), rightMargin = strip.width() - 1 - last.right();
    EXPECT_NEAR(leftMargin, rightMargin, 1);
    EXPECT_GE(rightMargin, 12); // 195 twips
    for (int x = 0; x < leftMargin; ++x)
        EXPECT_EQ(strip.pixel(x, y), ground) << x;
    for (int x = last.right() + 1; x < strip.width(); ++x)
        EXPECT_EQ(strip.pixel(x, y), ground) << x;
}

// A test library that keeps what it is given.
class IntroductionRecorded : public ClientSessionTest {
protected:
    IntroductionRecorded() { m_extraServedFolders << QStringLiteral(QEM_INTRO_TEST_SERVED_DIR); }
};

TEST_F(IntroductionRecorded, TheTestLibraryReceivesEveryValueInOrder)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    payAndStart(302);
    if (HasFatalFailure())
        return;
    platform::ObjectRef& library = qemm::testLibraryObject();
    ASSERT_FALSE(library.isNull());
    const QStringList members = library.get(QStringLiteral("WrittenMembers")).toStringList();
    const QVariantList values = library.get(QStringLiteral("WrittenValues")).toList();
    ASSERT_EQ(members.size(), values.size());

    const service::SampleData& data = sampleData();
    const service::SampleTest* test = data.test(302);
    const std::optional<service::ItemFile> items = data.itemFile(302);
    ASSERT_TRUE(test && items);
    QString keys, texts;
    for (const service::ItemFile::Item& item : items->items) {
        keys += QStringLiteral("%1").arg(item.key, 2, 10, QLatin1Char('0')).right(2);
        texts += item.text + QStringLiteral("@#$@");
    }
    QString instructions = items->header[8];
    instructions.replace(QStringLiteral("#LEN#"), QStringLiteral("6")).replace(QStringLiteral("#TMR#"), QStringLiteral("1"));
    // The licensee is narrower than one and a half owner lines: one blank joins them.
    const QString licensee = items->header[5] + QLatin1Char(' ') + qemm::ownerLine();
    EXPECT_EQ(qemm::licenseeWithOwnerLine(items->header[5], qemm::ClientFont()), licensee);

    const QList<QPair<QString, QVariant>> expected = {
        {"AL", QString()}, {"BL", QString()}, {"CL", qemm::state().MainSite}, {"DL", "/qem/pri/qem_error.asp"},
        {"EL", test->name}, {"FL", items->header[4]}, {"GL", 302}, {"HL", keys}, {"il", 6}, {"jl", texts},
        {"KL", instructions}, {"LL", 0}, {"ML", qemm::state().AppCaption}, {"nl", QStringLiteral("宋体")}, {"OL", licensee},
        {"PL", QString()}, {"QL", "<ID>10001</ID><AG>0</AG><OP></OP><OI>0</OI><GI>0</GI>"}, {"RL", "zhangwei"}};
    ASSERT_EQ(members.size(), expected.size()) << members.join(QLatin1Char(',')).toStdString();
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(members[i], expected[i].first) << i;
        if (expected[i].first == QLatin1String("PL")) {
            // The caller token names the test and the member, at the time of the hand-over.
            EXPECT_TRUE(common::token::checkTestToken(values[i].toString(), test->name, QStringLiteral("zhangwei")));
            EXPECT_TRUE(common::DeCyptSimple(values[i].toString()).startsWith(QStringLiteral("QEM.DLL") + test->name));
        } else {
            EXPECT_EQ(values[i].toString(), expected[i].second.toString()) << members[i].toStdString();
        }
    }
    EXPECT_EQ(values[6].typeId(), QMetaType::Int);
    EXPECT_EQ(values[8].typeId(), QMetaType::Int);
    EXPECT_EQ(values[11].typeId(), QMetaType::Int);
}

// An item header that names another library file or class: nothing is fetched or created.
class IntroductionForgedHeader : public ClientSessionTest,
                                 public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(IntroductionForgedHeader, IsRefusedWithAMessageAndAReport)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    std::optional<service::ItemFile> forged = sampleData().itemFile(304);
    ASSERT_TRUE(forged);
    forged->header[0] = QString::fromUtf8(GetParam().first);
    forged->header[1] = QString::fromUtf8(GetParam().second);
    const QByteArray served = common::deflateZlib(forged->compose().toLatin1());
    m_service.server().addPage(QStringLiteral("/qem/pri/item/2006/304.jpg"),
                               [served](service::Call& call) { call.answerBytes(served, QStringLiteral("image/jpeg")); });

    ScriptedTips tips;
    qemm::FrmIntro* intro = openIntroduction(304);
    ASSERT_NE(intro, nullptr);
    intro->PicSubCmd_Click(4);
    ASSERT_TRUE(answerQuestionPage(intro));
    ASSERT_TRUE(eventually([] { return qemm::FrmIntro::current() == nullptr; }));

    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/item/2006/304.jpg")), 1);
    EXPECT_TRUE(qemm::preparedTest().Refused);
    EXPECT_TRUE(qemm::testLibraryObject().isNull());
    for (const service::LogEntry& e : m_service.requestLog())
        EXPECT_FALSE(e.path.startsWith(QStringLiteral("/qem/dll/dl/"))) << e.path.toStdString();
    bool told = false;
    for (const platform::TipBoxRecord& box : tips.boxes())
        told = told || box.html.contains(QStringLiteral("无法验证的测验程序"));
    EXPECT_TRUE(told);
    bool reported = false;
    for (const service::LogEntry& e : m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")))
        reported = reported || (e.query.contains(QStringLiteral("func=GetItems")) && e.query.contains(QStringLiteral("REFUSED")));
    EXPECT_TRUE(reported);
}

// The test library's download failing: three failed tries end the job with "ERROR." (a
// notice, the introduction closes); a download the client stops while the library flows ends
// with "ABORT." (the introduction closes without a notice); and a file that arrives but never
// unpacks is fetched three times, after which the hand-over gives up and leaves the
// introduction open.
struct LibraryDownloadCase {
    const char* name;
    enum Fault { FailEveryTry, StoppedWhileFlowing, NeverUnpacks } fault;
    int downloads;
    bool notice;
    bool introductionStays;
};

class IntroductionLibraryDownload : public ClientSessionTest, public ::testing::WithParamInterface<LibraryDownloadCase> {};

TEST_P(IntroductionLibraryDownload, EndsAsTheDownloadEnded)
{
    const LibraryDownloadCase& c = GetParam();
    const QString path = QStringLiteral("/qem/dll/dl/qem2010.jpg");
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));

    switch (c.fault) {
    case LibraryDownloadCase::FailEveryTry:
        m_service.failNext(path, 3);
        break;
    case LibraryDownloadCase::StoppedWhileFlowing:
        m_service.addSlowPage(path, QByteArray(256 * 1024, 'x'), 40, 50);
        break;
    case LibraryDownloadCase::NeverUnpacks:
        m_service.server().addPage(path, [](service::Call& call) {
            call.answerBytes(QByteArray(4096, 'x'), QStringLiteral("image/jpeg"));
        });
        break;
    }

    ScriptedTips tips;
    qemm::FrmIntro* intro = openIntroduction(304);
    ASSERT_NE(intro, nullptr);
    // Once the library flows, the client stops the download as it stops all of its downloads.
    // The download runs inside a pumped wait of its own: a timer checks it from there, and the
    // clock moves on while the library flows.
    bool stopped = false;
    platform::Timer stopper(100, nullptr);
    QObject::connect(&stopper, &platform::Timer::timeout, [&] {
        platform::ObjectRef& job = qemm::downloadObject();
        if (!stopped && !job.isNull() && job.get(QStringLiteral("AG")).toString().toInt() > 0)
            stopped = job.set(QStringLiteral("ZL"), 1);
    });
    std::unique_ptr<TimeFlies> flies;
    if (c.fault == LibraryDownloadCase::StoppedWhileFlowing) {
        stopper.start();
        flies = std::make_unique<TimeFlies>([] { return true; }, 100);
    }
    intro->PicSubCmd_Click(4);
    ASSERT_TRUE(answerQuestionPage(intro));
    ASSERT_TRUE(eventually([&] {
        return c.introductionStays ? qemm::handOverAttempts() > 3 : qemm::FrmIntro::current() == nullptr;
    })) << "the hand-over did not end";
    EXPECT_EQ(stopped, c.fault == LibraryDownloadCase::StoppedWhileFlowing);

    EXPECT_EQ(requestCount(path), c.downloads);
    EXPECT_TRUE(qemm::testLibraryObject().isNull());
    // Nothing usable was registered (a file that never unpacked may lie there, unsigned).
    EXPECT_TRUE(platform::registeredPath(QStringLiteral("DLL_QEM.QEMTESTCLS")).isEmpty());
    EXPECT_EQ(qemm::FrmIntro::current() != nullptr, c.introductionStays);
    EXPECT_EQ(qemm::state().DownloadStop, !c.introductionStays);
    bool noticed = false;
    for (const platform::TipBoxRecord& box : tips.boxes())
        noticed = noticed || box.html.contains(QStringLiteral("发生不可预料的错误"));
    EXPECT_EQ(noticed, c.notice);
    if (c.introductionStays) {
        // A fourth entry does nothing: no further download.
        qemm::ToShowMain(rowOf(304));
        platform::pumpFor(2000);
        EXPECT_EQ(requestCount(path), c.downloads);
        qemm::FrmIntro::current()->Unload();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IntroductionLibraryDownload,
    ::testing::Values(LibraryDownloadCase{"error", LibraryDownloadCase::FailEveryTry, 3, true, false},
                      LibraryDownloadCase{"abort", LibraryDownloadCase::StoppedWhileFlowing, 1, false, false},
                      LibraryDownloadCase{"third_attempt", LibraryDownloadCase::NeverUnpacks, 3, false, true}),
    [](const ::testing::TestParamInfo<LibraryDownloadCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Headers, IntroductionForgedHeader,
    ::testing::Values(std::pair{"..\\..\\qem2010.dll", "DLL_QEM.QEMTESTCLS"}, std::pair{"/tmp/qem2010.dll", "DLL_QEM.QEMTESTCLS"},
                      std::pair{"QEMM2010.dll", "DLL_QEM.QEMTESTCLS"}, std::pair{"qem2010.so", "DLL_QEM.QEMTESTCLS"},
                      std::pair{"qem2010.dll", "QEMM.QEMMCLS"}, std::pair{"qem.dll", "DLL_DOWNLOAD.DLL_DL"}));

} // namespace
