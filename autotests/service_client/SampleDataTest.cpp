// The sample content: every item file reads back by the client's rules and agrees with the
// catalogue, the picture packs agree with their items, and the stored files are what the
// catalogue source gives today.
#include "service/ReportFile.h"
#include "service/ResultRecord.h"
#include "service/SampleData.h"
#include "common/FigurePuzzlePack.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using service::ItemFile;
using service::SampleData;
using service::SampleTest;

namespace {

const SampleData& samples()
{
    static SampleData data;
    static const bool loaded = data.load();
    EXPECT_TRUE(loaded);
    return data;
}

} // namespace

TEST(SampleData, EveryItemFileDecodesAndMatchesTheCatalogue)
{
    const SampleData& data = samples();
    ASSERT_GE(data.tests().size(), 8);
    EXPECT_EQ(data.stamp().size(), 14);
    for (const SampleTest& t : data.tests()) {
        SCOPED_TRACE(t.id);
        const std::optional<ItemFile> file = data.itemFile(t.id);
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ(file->header.size(), 9);
        EXPECT_EQ(file->header[0], QStringLiteral("qem.dll"));
        EXPECT_EQ(file->header[1], QStringLiteral("DLL_QEM.QEMTESTCLS"));
        EXPECT_EQ(file->header[6], QString::number(t.scoringCode));
        EXPECT_EQ(file->header[7], t.testVersion);
        EXPECT_TRUE(file->header[8].contains(QStringLiteral("#LEN#")));
        ASSERT_EQ(file->items.size(), t.itemCount);
        for (qsizetype i = 0; i < t.items.size(); ++i) {
            EXPECT_EQ(file->items[i].key, t.items[i].key);
            EXPECT_TRUE(file->items[i].text.endsWith(t.items[i].text));
            // Questionnaire keys are response formats the generic window can show.
            if (t.scoring == QLatin1String("sum")) {
                EXPECT_GT(service::buttonsOfKey(t.items[i].key), 0);
            }
        }
        // The stored file is what the catalogue source gives now.
        EXPECT_EQ(data.itemFileText(t.id), data.generatedItemFile(t).compose());
        for (const service::Scale& s : t.scales)
            for (int item : s.items)
                EXPECT_TRUE(item >= 1 && item <= t.itemCount) << qPrintable(s.name);
    }
}

TEST(SampleData, PicturePacksAreCutByTheOffsetsOfTheirItems)
{
    const SampleData& data = samples();
    int packs = 0;
    for (const SampleTest& t : data.tests()) {
        if (t.pack == 0)
            continue;
        ++packs;
        const QByteArray pack = data.pack(t.pack);
        // The stored pack is what the builder makes of the catalogue today.
        const std::optional<tools::BuiltPicturePack> rebuilt = SampleData::buildPack(t.pack, t.itemCount);
        ASSERT_TRUE(rebuilt.has_value());
        EXPECT_EQ(pack, rebuilt->bytes) << t.id;
        const std::optional<ItemFile> file = data.itemFile(t.id);
        ASSERT_TRUE(file.has_value());
        if (const qint64 formalEnd = common::figurePuzzleFormalEnd(t.pack)) {
            // Cut by the window's own table: the practice sheet, then the formal sheet.
            QImage practice, formal;
            EXPECT_TRUE(practice.loadFromData(pack.left(common::kFigurePuzzlePracticeEnd))) << t.id;
            EXPECT_TRUE(formal.loadFromData(pack.mid(common::kFigurePuzzlePracticeEnd))) << t.id;
            EXPECT_EQ(pack.size(), formalEnd) << t.id;
            continue;
        }
        if (!SampleData::packNamesEnds(t.pack)) {
            // One picture for the whole run.
            QImage picture;
            EXPECT_TRUE(picture.loadFromData(pack)) << t.id;
            continue;
        }
        qint64 start = 0;
        for (const ItemFile::Item& item : file->items.mid(SampleData::packFirstItem(t.pack) - 1)) {
            const qsizetype dollar = item.text.indexOf(QLatin1Char('$'));
            // The picture items come first (a figure-puzzle list names its seven sheets only).
            if (dollar < 0 && start > 0)
                break;
            ASSERT_GT(dollar, 0) << qPrintable(item.text);
            const qint64 end = item.text.left(dollar).toLongLong();
            ASSERT_GT(end, start);
            QImage picture;
            EXPECT_TRUE(picture.loadFromData(pack.mid(start, end - start))) << t.id << " ends at " << end;
            start = end;
        }
        EXPECT_EQ(start, pack.size());
    }
    EXPECT_GE(packs, 1);
}

TEST(SampleData, ItemFilesLoseAnItemThatIsNotClosed)
{
    const ItemFile file{{"qem.dll", "DLL_QEM.QEMTESTCLS", "1.0.0", "0", "t", "l", "2", "1.0", "a@b"},
                        {{7, QStringLiteral("第一题")}, {12, QStringLiteral("第二题")}}};
    const QString text = file.compose();
    const std::optional<ItemFile> back = ItemFile::parse(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->header.last(), QStringLiteral("a@b"));
    ASSERT_EQ(back->items.size(), 2);
    EXPECT_EQ(back->items[1].key, 12);
    EXPECT_EQ(back->items[1].text, QStringLiteral("第二题"));
    QString open = text.simplified().remove(QLatin1Char(' '));
    open.chop(3);
    EXPECT_EQ(ItemFile::parse(open)->items.size(), 1);
    EXPECT_FALSE(ItemFile::parse(QStringLiteral("no header")).has_value());
}

TEST(ResultRecord, AnswerTextsSplitIntoTheItemsTheTestHas)
{
    struct Case {
        QString text;
        int count;
        QSet<int> allowed;
        std::optional<QList<int>> answers;
    } cases[] = {
        {"012345", 6, {}, QList<int>{0, 1, 2, 3, 4, 5}},
        {"0399", 3, {0, 1, 2, 3, 4, 9, 99}, QList<int>{0, 3, 99}},
        {"1099", 3, {0, 1, 9}, std::nullopt}, // 99 is not an answer of a test the client scored
        {"1099", 3, {1, 2, 3, 4, 5, 6, 7, 8, 10, 99}, std::nullopt},
        {"10899", 3, {1, 2, 3, 4, 5, 6, 7, 8, 10, 99}, QList<int>{10, 8, 99}},
        {"12", 3, {}, std::nullopt},
        {"1a", 2, {}, std::nullopt},
        {"", 0, {}, QList<int>{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service::splitAnswers(c.text, c.count, c.allowed), c.answers) << qPrintable(c.text);
    }
    EXPECT_EQ(service::splitTimes(QStringLiteral("1523.0.872."), 3), (QList<qint64>{1523, 0, 872}));
    EXPECT_FALSE(service::splitTimes(QStringLiteral("1523.0.872"), 3).has_value());
    EXPECT_FALSE(service::splitTimes(QStringLiteral("1523.0."), 3).has_value());
    EXPECT_EQ(service::thetaOf(QStringLiteral("<N>1</N><1>0.5213</1>,<N>1</N><1>2.1</1>")), 0.5213);
}

TEST(ResultRecord, ScoresSumPerScaleOrCountRightAnswers)
{
    const SampleData& data = samples();
    const SampleTest* mood = data.test(306);   // three buttons; scales of items 1-3 and 4-6
    const SampleTest* quiz = data.test(307);   // marked right or wrong by the client
    const SampleTest* pictures = data.test(21); // raw piece numbers against the keys
    ASSERT_TRUE(mood && quiz && pictures);
    const QList<service::ScaleScore> m = service::scoreResult(*mood, data.itemKeys(306), {0, 2, 9, 1, 1, 99}, {});
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].value, 1 + 3); // the time-out counts nothing
    EXPECT_EQ(m[1].value, 2 + 2);
    EXPECT_EQ(service::scoreResult(*quiz, data.itemKeys(307), {1, 0, 9, 1}, {}).first().value, 2);
    const QList<int> keys = data.itemKeys(21);
    EXPECT_EQ(service::scoreResult(*pictures, keys, {keys[0], keys[1], 10, 99, keys[4], 1}, {}).first().value, 3);
}

TEST(SampleData, EachTestSaysWhatItIsAndHowToAnswerAndEachScaleHowToReadIt)
{
    const SampleData& data = samples();
    const QString noRightOrWrong = QStringLiteral("没有对错之分");
    const QString mostLikeYou = QStringLiteral("选择最符合自己的一项");
    QSet<QString> introductions;
    for (const SampleTest& t : data.tests()) {
        SCOPED_TRACE(t.id);
        // Beyond the common first line on length and time, each test has its own words.
        const QStringList lines = t.instructions.split(QStringLiteral("<br>"), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << t.instructions.toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("#LEN#")));
        EXPECT_FALSE(t.instructions.contains(mostLikeYou)) << t.instructions.toStdString();
        // Tests with right answers never say that there are none.
        if (t.scoring != QLatin1String("sum"))
            EXPECT_FALSE(t.instructions.contains(noRightOrWrong)) << t.instructions.toStdString();
        introductions.insert(lines.mid(1).join(QString()));
        for (const service::Scale& scale : t.scales) {
            SCOPED_TRACE(scale.name.toStdString());
            EXPECT_GE(scale.about.size(), 20) << "says what the scale measures and how to read its score";
            EXPECT_TRUE(scale.about.contains(QStringLiteral("得分"))) << scale.about.toStdString();
        }
    }
    // Tests of the same kind may share an introduction (the parallel forms), but not all alike.
    EXPECT_GE(introductions.size(), data.tests().size() / 2);
    // The picture test tells the member that the pieces show under the pointer, and the mental
    // arithmetic test that a "no answer" box exists.
    EXPECT_TRUE(data.test(21)->instructions.contains(QStringLiteral("鼠标指针移到字母上")));
    EXPECT_TRUE(data.test(22)->instructions.contains(QStringLiteral("无答案")));
}

TEST(ReportFile, OpensForItsOwnerOnlyWhateverThePageLength)
{
    struct Case {
        int pageLength;
        QString savedBy, openedBy;
        bool opens;
    } cases[] = {
        {3000, "abc12", "abc12", true},
        {1500, "abc12", "abc12", true}, // three owner characters stored: the same three must match
        {1500, "abc12", "abd12", false},
        {3000, "abc12", "abc13", false},
        {3600, "abc12", "abc123", false}, // six characters stored: "abc12" and a blank
        {100, "zhangwei10001", "zhangwei10001", true},
    };
    for (const Case& c : cases) {
        QString page;
        for (int i = 0; page.size() < c.pageLength; ++i)
            page += QStringLiteral("报告%1;").arg(i);
        page.truncate(c.pageLength);
        const std::optional<service::ReportFile> file = service::ReportFile::decode(service::ReportFile::encode(page, c.savedBy));
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->page, page);
        EXPECT_EQ(file->owner.size(), (c.pageLength + 599) / 600);
        EXPECT_EQ(file->belongsTo(c.openedBy), c.opens) << c.pageLength << qPrintable(c.openedBy);
    }
}
