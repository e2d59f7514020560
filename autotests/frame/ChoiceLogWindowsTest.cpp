// The questionnaire windows that send their run logs: the most-and-least choice (181), the
// relationship inventory (185) and the done-or-not test (201). Their rules without a window,
// and their runs from the engine's introduction page on the manual clock with a seeded source,
// the upload caught by a stand-in log page.
#include "WindowFixture.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "support/ServiceFixture.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/FrmTest181.h"
#include "tests/selfreport/FrmTest185.h"
#include "tests/selfreport/FrmTest201.h"

#include <QPointer>
#include <memory>
#include <mutex>

using namespace qemtest;

namespace {

class LogWindows : public SeededWindowTest {
protected:
    // The seed is set in the constructor, before SetUp runs, so each test draws from the same
    // random sequence on every run.
    LogWindows() { m_random = SeededRandom(181); }
    void SetUp() override
    {
        SeededWindowTest::SetUp();
        ASSERT_TRUE(m_service.start());
        // The page handler keeps its own share of the list, so the list lives as long as the
        // handler does, whichever is destroyed first.
        auto seen = m_seen;
        m_service.server().addPage(QStringLiteral("/qem/pri/log/savelog.asp"), [seen](service::Call& call) {
            std::lock_guard lock(seen->mutex);
            seen->codes << call.query(QStringLiteral("code"));
            call.answer(QStringLiteral("OK."));
        });
    }
    // Opens the window against the local service, then moves the manual clock over the first tick
    // and over firstGapMs, which differs from window to window, so that the first item is live on
    // return.
    template <class Window>
    Window* startRun(qint32 testIndex, const QStringList& items, int firstGapMs, int timeoutLimit = 3)
    {
        auto* w = openWindow<Window>(testIndex, items, timeoutLimit, m_service.baseUrl());
        advanceClock(clock(), 10);
        advanceClock(clock(), firstGapMs);
        return w;
    }
    QStringList uploads()
    {
        // The handler adds to the list under the same mutex, so the copy is made while the lock is
        // held.
        std::lock_guard lock(m_seen->mutex);
        return m_seen->codes;
    }
    // The answer string holds two characters for each item, counted from 1, so item 7 is read from
    // offset 12.
    QString answerAt(int item) { return answers().mid(2 * (item - 1), 2); }

    struct Seen {
        std::mutex mutex;
        QStringList codes;
    };
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
    ServiceFixture m_service;
};

// Each text is a key, a # and the statement. The keys repeat 3, 5, 2, 4, 1, so item 1 is
// "3#Statement 1" and item 2 is "5#Statement 2".
QStringList items181()
{
    QStringList items;
    for (int i = 1; i <= 99; ++i)
        items << QStringLiteral("%1#Statement %2").arg(1 + (i * 7) % 5).arg(i);
    return items;
}

// Items 1 to 42 are rated once and 43 to 122 twice. The empty texts from 123 on are places for the
// partner's ratings, each 80 behind its item: 43 goes to 123 and 122 to 202.
QStringList items185(int count = 202)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << (i <= 42 ? QStringLiteral("Statement %1").arg(i) : i <= 122 ? QStringLiteral("Trait %1").arg(i) : QString());
    return items;
}

} // namespace

TEST(ChoiceLogRules, KeyRanksMemberRanksAndScores)
{
    using namespace mostleast;
    // Keys 1, 2, 3: the three clicks of the examples.
    const QVector<int> keys = keyRanks({1, 2, 3});
    EXPECT_EQ(keys, (QVector<int>{1, 2, 3}));
    auto scores = [&](int first, int second) {
        // The first click takes rank 1, the second rank 3 and the statement left over rank 2.
        // Clicks on 2 and then 1 therefore give 3, 1, 2.
        const QVector<int> ranks = memberRanks(first, second);
        QVector<int> out;
        for (int k = 0; k < 3; ++k)
            out << (ranks[k] == keys[k] ? 1 : 0);
        return std::make_pair(ranks, out);
    };
    EXPECT_EQ(scores(1, 3), std::make_pair(QVector<int>{1, 2, 3}, QVector<int>{1, 1, 1}));
    EXPECT_EQ(scores(2, 1), std::make_pair(QVector<int>{3, 1, 2}, QVector<int>{0, 0, 0}));
    EXPECT_EQ(scores(2, 3), std::make_pair(QVector<int>{2, 1, 3}, QVector<int>{0, 0, 1}));
    // Equal keys share the higher rank number, so no statement in this group has key rank 1 and a
    // first click cannot score.
    EXPECT_EQ(keyRanks({2, 2, 5}), (QVector<int>{2, 2, 3}));
    // p walks over the first place of each group of three. Only the groups at 1, 22 and 61 open a
    // part and so have a box text.
    for (int p = 1; p <= 97; p += 3)
        EXPECT_EQ(partBox(p).text.isEmpty(), p != 1 && p != 22 && p != 61) << p;
    EXPECT_EQ(partBox(22).title, QStringLiteral("测验 2/3"));
    QVector<QString> texts{QString(), QStringLiteral("x#no key")};
    // Place 0 is unused, since items count from 1. A text without a number before its # must throw
    // rather than pass as key 0.
    EXPECT_THROW(takeKeys(texts, 1), common::Error);

    using namespace inventory;
    EXPECT_EQ(rating(10, 2).answer, 2);
    EXPECT_EQ(rating(10, 2).digit, 3);
    EXPECT_EQ(rating(50, 2).answer, 2);  // member C
    EXPECT_EQ(rating(50, 5).item, 130);  // partner A at the item + 80
    EXPECT_EQ(rating(50, 5).answer, 4);
    // The member's digit stands first whichever row is clicked first, so both orders give 35.
    EXPECT_EQ(addToRecord(addToRecord(QString(), 50, 2), 50, 5), QStringLiteral("35"));
    EXPECT_EQ(addToRecord(addToRecord(QString(), 50, 5), 50, 2), QStringLiteral("35"));
    EXPECT_FALSE(complete(50, QStringLiteral("3")));
    EXPECT_TRUE(complete(10, QStringLiteral("3")));
    EXPECT_EQ(timedOutRecord(10, QString(), false, false), QStringLiteral("10"));
    // A missing rating leaves 0 in its own place: a 5 from the member alone gives 50, a 4 from the
    // partner alone gives 04.
    EXPECT_EQ(timedOutRecord(50, QStringLiteral("5"), true, false), QStringLiteral("50"));
    EXPECT_EQ(timedOutRecord(50, QStringLiteral("4"), false, true), QStringLiteral("04"));
    EXPECT_EQ(timedOutRecord(50, QString(), false, false), QStringLiteral("00"));

    EXPECT_EQ(doneornot::tickMs(49), 9333);
    EXPECT_EQ(doneornot::paneHeight(21, 550), 1100); // two lines
    // 3435 is no multiple of the 550 pitch, so a long text's height is not simply its lines times
    // the pitch.
    EXPECT_EQ(doneornot::paneHeight(108, 550), 3435);
    EXPECT_EQ(doneornot::logDigit(-1), QStringLiteral("9"));
    EXPECT_EQ(doneornot::logDigit(1), QStringLiteral("1"));
}

TEST_F(LogWindows, MostAndLeastScoresAgainstTheKeyRanksAndSendsTheRecords)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("第一部分"));
    boxes.answer(platform::mb::Ok, QStringLiteral("第二部分"));
    boxes.answer(platform::mb::Ok, QStringLiteral("最后一部分"));
    FrmTest181* w = startRun<FrmTest181>(181, items181(), 400);
    ASSERT_NE(w, nullptr);
    // This comes to 90 seconds for each of the 33 groups.
    EXPECT_EQ(rs().BudgetSeconds, 2970);
    QMap<int, QString> records;
    QMap<int, int> scores;
    for (int g = 1; g <= 33; ++g) {
        SCOPED_TRACE(g);
        ASSERT_TRUE(w->isItemLive());
        EXPECT_EQ(w->LblItemNumber()->caption(), QStringLiteral("- %1 / 33 -").arg(g));
        // While a group is shown, CurrentItem stands on its last place, so two less is its first:
        // in group 2 it is 6 and p is 4.
        const int p = rs().CurrentItem - 2;
        EXPECT_EQ(p, 3 * g - 2);
        // Statement 2 first, statement 1 second: ranks 3, 1, 2.
        QVector<int> keys;
        for (int k = 0; k < 3; ++k)
            keys << w->keys().at(rs().ItemOrder[p + k]);
        const QVector<int> keyRank = mostleast::keyRanks(keys);
        const int ranks[] = {3, 1, 2};
        for (int k = 0; k < 3; ++k) {
            const int item = rs().ItemOrder[p + k];
            // Items are shuffled only inside their own part, so the part found from the place must
            // agree with the part found from the item number.
            EXPECT_EQ(mostleast::partOf(p), item <= 21 ? 1 : item <= 60 ? 2 : 3);
            records[item] = QStringLiteral("%1.%2").arg(g).arg(ranks[k]);
            // A statement scores 1 only when the member's rank equals its key rank, so one group
            // can give anything from no points to three.
            scores[item] = ranks[k] == keyRank[k] ? 1 : 0;
        }
        waitItemTime(1000);
        w->statementClicked(1);
        EXPECT_TRUE(w->isItemLive());
        // The second click completes the group, because the third rank follows from the other two.
        // The times checked at the end are 1000 for all three statements, including the one not
        // clicked.
        waitItemTime(3001);
        w->statementClicked(0);
        if (g < 33)
            advanceClock(clock(), 600);
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(boxes.boxes().size(), 3);
    QString expected, fields;
    // Records were collected in the shown order but are joined by item number, as the window must
    // store and send them. A field such as 1.3@1000@1a starts with the group and the rank.
    for (int item = 1; item <= 99; ++item) {
        expected += QStringLiteral("0%1").arg(scores[item]);
        fields += records[item] + QStringLiteral("@1000@1a");
    }
    EXPECT_EQ(answers(), expected);
    EXPECT_EQ(times(), QStringLiteral("1000.").repeated(99));
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("member01(77) 181 99 ") + fields});
}

TEST_F(LogWindows, MostAndLeastAbandonsAtTheFirstGroupThatRunsOutOfTime)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok);
    FrmTest181* w = startRun<FrmTest181>(181, items181(), 400);
    ASSERT_NE(w, nullptr);
    // Abandoning the run may destroy the window, so it is watched through a guarded pointer
    // instead of being used directly afterwards.
    QPointer<FrmTest181> alive(w);
    // One millisecond before the limit the group must still be live. The next one ends the run,
    // although the time-out limit passed to the window is 3.
    waitItemTime(55000 - 1);
    EXPECT_TRUE(w->isItemLive());
    advanceClock(clock(), 1);
    platform::pump();
    EXPECT_TRUE(alive.isNull() || !alive->isLoaded());
    EXPECT_EQ(state(), QStringLiteral("ABORT."));
}

TEST_F(LogWindows, TheInventoryStoresThePartnersRatingsBehindTheItems)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("第一部分"));
    boxes.answer(platform::mb::Ok, QStringLiteral("第二部分"));
    FrmTest185* w = startRun<FrmTest185>(185, items185(), 400, 5);
    ASSERT_NE(w, nullptr);
    // This is 15 seconds for each of the 122 rated items; the 80 partner places add nothing.
    EXPECT_EQ(rs().BudgetSeconds, 1830);
    QMap<int, QString> records;
    for (int k = 1; k <= 122; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(w->isItemLive());
        const int item = rs().ItemOrder[k];
        if (k <= 42) {
            EXPECT_FALSE(w->levelBox(5)->isVisible());
            clickAt(w->levelBox(2), 800);
            records[item] = QStringLiteral("3");
        } else if (k == 50) {
            // The member's A, then the time runs out: the partner's rating is missed.
            clickAt(w->levelBox(0), 800);
            EXPECT_FALSE(w->levelBox(1)->isEnabled());
            EXPECT_TRUE(w->isItemLive());
            // The time-out limit is 5 here, so this single time-out is recorded and the run goes
            // on.
            waitItemTime(55000);
            records[item] = QStringLiteral("5") + QLatin1Char(inventory::kMissedMark);
            // The missed partner rating is stored as 9 in its own place, while the member's A
            // keeps its value 4.
            EXPECT_EQ(rs().ItemAnswers[item + 80], 9);
            EXPECT_EQ(rs().ItemAnswers[item], 4);
        } else if (k % 2) {
            clickAt(w->levelBox(2), 800); // member C
            clickAt(w->levelBox(5), 600); // partner A, timed from the member's rating
            records[item] = QStringLiteral("35");
            EXPECT_EQ(rs().ItemTimes[item + 80], 600);
        } else {
            clickAt(w->levelBox(5), 800); // partner A first
            clickAt(w->levelBox(2), 600);
            records[item] = QStringLiteral("35");
        }
        if (k < 122)
            advanceClock(clock(), 600);
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    EXPECT_EQ(answers().size(), 404); // 202 entries
    // The item that timed out has a different record and is skipped; the others must hold C as 02
    // at the item and A as 04 at the item + 80.
    for (int item = 43; item <= 122; ++item) {
        if (records[item] != QStringLiteral("35"))
            continue;
        EXPECT_EQ(answerAt(item), QStringLiteral("02")) << item;
        EXPECT_EQ(answerAt(item + 80), QStringLiteral("04")) << item;
    }
    EXPECT_EQ(answerAt(7), QStringLiteral("02"));
    QString fields;
    // The log has one field for each of the 122 shown items, with both ratings in one record and
    // the time from the item's own place, though its header counts all 202 places.
    for (int item = 1; item <= 122; ++item)
        fields += records[item] + QLatin1Char('@') + QString::number(qint64(rs().ItemTimes[item])) + QStringLiteral("@1a");
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("member01(77) 185 202 ") + fields});
}

TEST_F(LogWindows, AnAbandonedInventoryStillSavesAllItsPlaces)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok);
    boxes.answer(platform::mb::Ok);
    ScriptedTips tips;
    FrmTest185* w = startRun<FrmTest185>(185, items185(), 400, 5);
    ASSERT_NE(w, nullptr);
    for (int k = 1; k <= 60; ++k) {
        clickAt(w->levelBox(0), 500);
        // From place 43 on an item stays live until the partner's row is answered too; box 9 is
        // the partner's E.
        if (k > 42)
            clickAt(w->levelBox(9), 500);
        advanceClock(clock(), 600);
    }
    // The answer must be queued before the unload, which asks for confirmation when the user
    // closes the window.
    tips.answer(platform::TipBoxAnswer::Confirm);
    w->Unload(platform::UnloadMode::UserClose);
    platform::pump();
    ASSERT_EQ(state(), QStringLiteral("ABORT."));
    EXPECT_EQ(answers().size(), 404);
    // Item 61 was live but unrated, so the untouched places start there and hold 99. A rated E is
    // 00 and must not be mistaken for them.
    for (int k = 61; k <= 122; ++k)
        EXPECT_EQ(answerAt(rs().ItemOrder[k] + 80), QStringLiteral("99")) << k;
    EXPECT_EQ(answerAt(rs().ItemOrder[43] + 80), QStringLiteral("00")); // partner E
}

TEST_F(LogWindows, AnInventoryListWithoutRoomForThePartnerFailsAtOnce)
{
    // Item 122 needs place 202, which a list of 201 lacks. The window is opened without startRun
    // because the error must come before the clock moves.
    FrmTest185* w = openWindow<FrmTest185>(185, items185(201), 5, m_service.baseUrl());
    Q_UNUSED(w)
    EXPECT_EQ(state(), QStringLiteral("ERROR."));
}

TEST_F(LogWindows, DoneOrNotTakesTheConfidenceAfterTheFirstStepAndLogsThatStep)
{
    const QStringList items{QStringLiteral("Ride a bicycle across the whole city"), QStringLiteral("Bake bread"),
                            QString(20, QChar(0x505A)), QStringLiteral("Sing on a stage")};
    ASSERT_EQ(items[0].size(), 36);
    FrmTest201* w = startRun<FrmTest201>(201, items, 1000);
    ASSERT_NE(w, nullptr);
    QMap<int, QString> log;
    QMap<int, int> codes;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(w->isItemLive());
        const int item = rs().ItemOrder[k];
        EXPECT_FALSE(w->PicEva(0)->isVisible());
        if (item == 1)
            EXPECT_EQ(w->TmrItem()->interval(), 9333);
        if (k == 1) {
            // The mark before the task holds the first cell of the grid and draws nothing there.
            auto inked = [&](int cell) {
                // Steps of 15 twips visit each pixel of the 360 by 550 cell, so even a thin dark
                // stroke is found.
                for (int x = 0; x < 360; x += 15)
                    for (int y = 0; y < 550; y += 15)
                        if (w->PicShow()->Point(rs().WordX[cell] + x, rs().WordY[cell] + y).lightness() < 128)
                            return true;
                return false;
            };
            EXPECT_FALSE(inked(1));
            EXPECT_TRUE(inked(2));
        }
        // The mark and the 20 characters fill 21 cells, one more than a line holds here, which
        // gives two lines of 550.
        if (item == 3)
            EXPECT_NEAR(w->PicShow()->Height(), 1100, 15); // two line pitches, to the pixel
        // The confidence row takes no click before the first step.
        w->evaClicked(3);
        EXPECT_TRUE(w->isItemLive());
        if (k == 2) {
            // No first step was taken, so the log digit and the stored code are both 9.
            waitItemTime(11 * w->TmrItem()->interval()); // times out before the first step
            log[item] = QStringLiteral("9");
            codes[item] = 9;
        } else {
            const int first = k == 1 ? 0 : 1;
            const int confidence = k == 1 ? 3 : 0;
            clickAt(w->PicSel(first), 700);
            EXPECT_TRUE(w->PicEva(confidence)->isVisible());
            clickAt(w->PicEva(confidence), 1500);
            log[item] = QString::number(first);
            codes[item] = confidence;
            // The time runs from the start of the item: it is 1500, not the 800 between the two
            // clicks.
            EXPECT_EQ(rs().ItemTimes[item], 1500);
        }
        if (k < 4)
            advanceClock(clock(), 600);
    }
    ASSERT_EQ(state(), QStringLiteral("END."));
    QString expected, digits;
    for (int item = 1; item <= 4; ++item) {
        // The stored answer is the confidence, while the first step goes only into the uploaded
        // digits.
        expected += QStringLiteral("0%1").arg(codes[item]);
        digits += log[item];
    }
    EXPECT_EQ(answers(), expected);
    EXPECT_EQ(uploads(), QStringList{QStringLiteral("member01(77) 201 4 ") + digits});
}
