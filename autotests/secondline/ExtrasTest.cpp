// The second line's extras: the biorhythm numbers, the extras page and its music box, MIDI
// playback on the null output, the book reader's texts and the community pages.
#include "secondline/core/Biorhythm.h"
#include "secondline/core/BookPages.h"
#include "secondline/core/GiftList.h"
#include "secondline/core/PiloClass.h"

#include "autotests/support/ManualTime.h"
#include "autotests/support/ScopedClock.h"
#include "common/Scrambler.h"
#include "platform/Midi.h"
#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zub;

// Day 9016 is a multiple of both 23 and 28, so the first two cycles stand at phase 0 and read
// 50.00. It leaves 7 of 33 for the third: sin(2π·7/33) is about 0.9718, and (0.9718 + 1) · 50
// gives 98.59. The mean (50 + 50 + 98.59) / 3 rounds to 66.20.
TEST(Biorhythm, TodaysIndexAndPhasesAroundIt)
{
    const bio::Chart chart = bio::compute(9016);
    EXPECT_EQ(chart.todayIndex[0], QStringLiteral("50.00"));
    EXPECT_EQ(chart.todayIndex[1], QStringLiteral("50.00"));
    EXPECT_EQ(chart.todayIndex[2], QStringLiteral("98.59"));
    EXPECT_EQ(chart.todayIndex[3], QStringLiteral("66.20")); // the plain mean of the three
    // Phase 0 today: the day before is phase P - 1, the one after phase 1.
    for (int row = 0; row < 2; ++row) {
        const int p = bio::kPeriods[row];
        // Column 10 stands for today, so column 9 is yesterday and column 11 tomorrow. Only rows 0
        // and 1 are checked this way, because the expected phases assume a cycle that is at phase
        // 0 today.
        EXPECT_NEAR(chart.values[row][9], std::sin(2 * M_PI * (p - 1) / p), 1e-12);
        EXPECT_NEAR(chart.values[row][8], std::sin(2 * M_PI * (p - 2) / p), 1e-12);
        EXPECT_NEAR(chart.values[row][11], std::sin(2 * M_PI * 1 / p), 1e-12);
    }
    // The index maps a sine of -1..1 onto 0..100: (-0.99 + 1) · 50 = 0.50. Two decimals and the
    // leading zero are kept.
    EXPECT_EQ(bio::indexText(-0.99), QStringLiteral("0.50"));
    // The columns are not evenly spaced: 8 to 9 is a step of 255, while 9 to 39 averages 270 (8100
    // over 30 columns). A single multiplication by one step would miss one of these positions.
    EXPECT_EQ(bio::columnLeft(8), 2385);
    EXPECT_EQ(bio::columnLeft(9), 2640);
    EXPECT_EQ(bio::columnLeft(39), 10740);
    EXPECT_DOUBLE_EQ(bio::valueY(0), 4180);
    // The chart needs both a name and more than 365 days: 365 is refused and 366 accepted, and an
    // empty name is refused however large the day count.
    EXPECT_FALSE(bio::opens(QStringLiteral("张"), 365));
    EXPECT_FALSE(bio::opens(QString(), 9016));
    EXPECT_TRUE(bio::opens(QStringLiteral("张"), 366));
}

TEST(ExtrasPage, ListsValidBooksUpToTheLimit)
{
    QString books = QStringLiteral("<BOOKS><BOOK VALID=\"1\"><ID>7</ID><PATH>SEA</PATH><TITLE>海边</TITLE><AUTHOR>甲</AUTHOR><NOTE>n</NOTE></BOOK>"
                                   "<BOOK VALID=\"0\"><ID>8</ID><PATH>HID</PATH><TITLE>隐藏</TITLE></BOOK></BOOKS>");
    const QString page = gift::GiftListSet(books);
    // The link name is built from the ID padded to four digits and the PATH, so 7 and SEA become
    // BRs0007_SEA. The reader later takes the book name back out of such a link.
    EXPECT_TRUE(page.contains(QStringLiteral("<a href='book.BRs0007_SEA.asp'>海边</a>")));
    EXPECT_FALSE(page.contains(QStringLiteral("隐藏")));
    // Music links count from 0 and labels from 1, so the last piece is link 30 under the label
    // MUSIC31.
    EXPECT_TRUE(page.contains(QStringLiteral("midi_play.30.asp")));
    EXPECT_TRUE(page.contains(QStringLiteral("MUSIC31")));
    QString many;
    for (int i = 1; i <= 1001; ++i)
        many += QStringLiteral("<BOOK VALID=\"1\"><ID>%1</ID><PATH>B</PATH><TITLE>t</TITLE></BOOK>").arg(i);
    // 1001 valid books go in and 999 entries come out: the list is cut at its limit rather than
    // refused.
    EXPECT_EQ(gift::GiftListSet(many).count(QStringLiteral("<li><SPAN>")), 999);
}

TEST(MusicBox, PlayAllCyclesAndOnePieceRepeats)
{
    QList<int> fetched;
    int replays = 0;
    // What the status hook reports: 2 while a piece is playing, 1 once it has ended, 0 when
    // nothing plays. The hooks capture by reference, so changing this variable steers the box from
    // here on.
    int end = 2;
    QStringList notices;
    // The four hooks are, in order, fetch a piece by its number, replay the current piece, report
    // the play status and show a notice. With all four faked, the box runs without sound, files or
    // a real timer.
    gift::MusicBox box({[&](int n) {
                            fetched << n;
                            return true;
                        },
                        [&] { ++replays; }, [&] { return end; }, [&](const QString& h) { notices << h; }});
    ASSERT_TRUE(box.playLink(QStringLiteral("midi_play.all.asp")));
    EXPECT_TRUE(box.playAll());
    EXPECT_EQ(fetched, QList<int>({0}));
    EXPECT_TRUE(notices.last().contains(QStringLiteral("MUSIC01 is playing")));
    EXPECT_TRUE(box.TmrMidi_Timer()); // still playing: nothing
    end = 1;
    // Each tick sees an ended piece and fetches the next. With the first fetch of piece 0, 31
    // ticks make 32 fetches: 0 to 30, then 0 again.
    for (int i = 0; i < 31; ++i)
        box.TmrMidi_Timer();
    EXPECT_EQ(fetched.size(), 32);
    EXPECT_EQ(fetched[30], 30);
    EXPECT_EQ(fetched[31], 0); // MUSIC31 wraps to MUSIC01
    // One piece: played again each time it ends.
    fetched.clear();
    ASSERT_TRUE(box.playLink(QStringLiteral("midi_play.5.asp")));
    box.TmrMidi_Timer();
    box.TmrMidi_Timer();
    // A single piece is fetched once. Each later tick that finds it ended goes through the replay
    // hook instead, hence one fetch and two replays.
    EXPECT_EQ(fetched, QList<int>({5}));
    EXPECT_EQ(replays, 2);
    end = 0;
    EXPECT_FALSE(box.TmrMidi_Timer()); // nothing playing: the timer stops
    // Not a piece: the notice hides and nothing plays.
    for (const char* link : {"midi_play.x.asp", "midi_play.31.asp", "midi_play.-1.asp", "midi_play.05.asp"}) {
        fetched.clear();
        EXPECT_FALSE(box.playLink(QString::fromLatin1(link))) << link;
        EXPECT_TRUE(fetched.isEmpty());
        EXPECT_TRUE(notices.last().isEmpty());
    }
}

namespace {

// A standard MIDI file of one note of `beats` quarter notes at 120 beats a minute.
QByteArray oneNote(int beats)
{
    QByteArray track;
    // Writes a MIDI variable-length number: seven bits to a byte, highest group first, with the
    // top bit set on every byte but the last. The first prepend stands outside the loop so that 0
    // still yields one byte.
    auto vlq = [&track](quint32 v) {
        QByteArray b;
        b.prepend(char(v & 0x7F));
        while (v >>= 7)
            b.prepend(char((v & 0x7F) | 0x80));
        track += b;
    };
    vlq(0);
    track += QByteArray::fromHex("c000");
    vlq(0);
    track += QByteArray::fromHex("903c64");
    // The note's length is the delta time before its note-off, at 96 ticks to a quarter note. Two
    // beats are 192 ticks, written as the bytes 81 40.
    vlq(quint32(96 * beats));
    track += QByteArray::fromHex("803c00");
    vlq(0);
    track += QByteArray::fromHex("ff2f00");
    QByteArray f = QByteArray::fromHex("4d546864000000060000000100604d54726b");
    // The track chunk carries its byte count in front, so the header can only be finished once the
    // track is built. The count is written big-endian, as the format demands; the two-beat track
    // is 16 bytes long.
    const quint32 n = quint32(track.size());
    f += char(n >> 24);
    f += char(n >> 16);
    f += char(n >> 8);
    f += char(n);
    return f + track;
}

} // namespace

TEST(MidiPlayer, TheNullOutputCarriesAPieceToItsEndOnTheManualClock)
{
    ScopedManualClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("now.mid"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(oneNote(2)); // one second
    // Closing flushes the buffered bytes, so the player opens a complete file.
    f.close();
    platform::setSetting(QStringLiteral("Midi/Output"), QStringLiteral("null"));
    ASSERT_TRUE(platform::midi::soundValid());
    EXPECT_EQ(platform::midi::status(), platform::midi::Status::None);
    ASSERT_TRUE(platform::midi::play(path));
    EXPECT_EQ(platform::midi::status(), platform::midi::Status::Playing);
    // 400 ms falls inside the one-second note, so the piece must still be playing. Time moves only
    // through these calls, which keeps the test quick and independent of the machine's speed.
    advanceClock(*clock, 400);
    EXPECT_EQ(platform::midi::status(), platform::midi::Status::Playing);
    // The synthesizer lets the last notes ring out for a few seconds before the player is done.
    advanceClock(*clock, 6000);
    EXPECT_EQ(platform::midi::status(), platform::midi::Status::Done);
    platform::midi::close();
    // Done lasts until the player is closed; only then does the status go back to None.
    EXPECT_EQ(platform::midi::status(), platform::midi::Status::None);
    EXPECT_FALSE(platform::midi::play(dir.filePath(QStringLiteral("missing.mid"))));
    // A configured sound font that does not exist makes sound unavailable even with the null
    // output chosen.
    platform::setSetting(QStringLiteral("Midi/SoundFont"), dir.filePath(QStringLiteral("none.sf2")));
    EXPECT_FALSE(platform::midi::soundValid());
    // Both settings are cleared because they are not tied to this test's objects and could
    // otherwise carry over into later tests.
    platform::setSetting(QStringLiteral("Midi/SoundFont"), QVariant());
    platform::setSetting(QStringLiteral("Midi/Output"), QVariant());
}

// Each entry tries one way of splitting a chapter text into heading and title: plain space,
// ideographic space, full-width colon and ASCII colon. Then come a text with no separator, one
// with nothing after it and one that begins with it.
TEST(BookReader, ChapterListFollowsEveryHeadingSplitAndStopsAtANonNumber)
{
    const QString index = QStringLiteral(
        "<title>山水集</title>"
        "<id>1</id><tt>第一章 出发</tt>"
        "<id>2</id><tt>第二章　归来</tt>"
        "<id>3</id><tt>卷三：远方</tt>"
        "<id>4</id><tt>Part4:End</tt>"
        "<id>5</id><tt>无分隔</tt>"
        "<id>6</id><tt>结尾：</tt>"
        "<id>7</id><tt>　开头空格</tt>"
        "<id>x8</id><tt>不会出现</tt>"
        "<id>9</id><tt>也不会</tt>");
    const book::BookIndex b = book::GetBookCat_List(index);
    EXPECT_EQ(b.title, QStringLiteral("山水集"));
    // The list ends at the first ID that is not a number: x8 is dropped, and so is the valid 9
    // behind it.
    EXPECT_EQ(b.ids, QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    const QString heading = QStringLiteral("padding-bottom:4px;color:#CCC;font-size:12px;'>");
    EXPECT_TRUE(b.listPage.contains(heading + QStringLiteral("第一章</div>")));
    EXPECT_TRUE(b.listPage.contains(heading + QStringLiteral("第二章</div>")));
    EXPECT_TRUE(b.listPage.contains(heading + QStringLiteral("卷三</div>")));
    EXPECT_TRUE(b.listPage.contains(heading + QStringLiteral("Part4</div>")));
    EXPECT_TRUE(b.listPage.contains(heading + QStringLiteral("</div>"))); // the ideographic space opens an empty heading
    // Chapters 1 to 4 and 7 get a heading. A separator with nothing after it does not split, so
    // "结尾：" stays whole as the chapter's own text.
    EXPECT_EQ(b.listPage.count(heading), 5);                              // none for "无分隔" and "结尾："
    EXPECT_TRUE(b.listPage.contains(QStringLiteral("id='6'>结尾：</span>")));
    EXPECT_FALSE(b.listPage.contains(QStringLiteral("不会出现")));
    // A CRLF counts as one line break, so two lines give two indented paragraphs and not a third,
    // empty one.
    EXPECT_EQ(book::chapterHtml(QStringLiteral("一\r\n二")).count(QStringLiteral("'>　　")), 2);
}

TEST(BookReader, OnlyListedBooksAreNamedAndTextAnswersAreMissing)
{
    const QString books = QStringLiteral("<BOOK VALID=\"1\"><ID>7</ID><PATH>Sea</PATH></BOOK><BOOK VALID=\"0\"><ID>9</ID><PATH>OFF</PATH></BOOK>");
    // The name comes back in upper case and matches the listed ID and path whatever the case of
    // the link.
    EXPECT_EQ(book::bookNameOf(QStringLiteral("book.BRs0007_Sea.asp"), books), QStringLiteral("BRS0007_SEA"));
    // In turn: a book that is listed but not valid, a path climbing out of the folder, an empty
    // name, and a valid name with a path attached. Each must give an empty name, so that no link
    // can reach outside the list.
    for (const char* link : {"book.BRS0009_OFF.asp", "book.../../x.asp", "book..asp", "book.BRS0007_SEA/../A.asp"})
        EXPECT_TRUE(book::bookNameOf(QString::fromLatin1(link), books).isEmpty()) << link;
    EXPECT_TRUE(book::isMissingAnswer("NOTHING"));
    EXPECT_TRUE(book::isMissingAnswer("INVALID"));
    EXPECT_FALSE(book::isMissingAnswer("\xff\xd8"));
}

namespace {

// Basse64 breaks its output into lines. The breaks are removed so that the encoded text sits in
// its field as one run.
QString b64(const QString& t) { return common::Basse64(t).remove(QStringLiteral("\r\n")); }

} // namespace

TEST(CommunityPages, MainClassesInReverseThreeARow)
{
    // The fields are parallel lists joined by "#": entry i of each belongs to the same class. NAME
    // and DES are encoded as a whole, separators included, while ID and COUNT stay plain.
    const QString item = QStringLiteral("<CLASS><NAME>") + b64(QStringLiteral("甲#乙#丙#丁")) +
                         QStringLiteral("</NAME><ID>1#2#3#4</ID><COUNT>1#1#1#1</COUNT><DES>") + b64(QStringLiteral("#说明二#说明三#说明四")) +
                         QStringLiteral("</DES></CLASS>");
    const QString page = pilo::PiloClassList(item, 0, QStringLiteral("1.0.2"), QStringLiteral("Pilo "), 2026);
    const int d = int(page.indexOf(QStringLiteral("丁"))), c = int(page.indexOf(QStringLiteral("丙"))), a = int(page.indexOf(QStringLiteral("甲")));
    EXPECT_TRUE(d < c && c < a);
    // Four classes at three a row fill one row and start a second, which makes exactly one row
    // break.
    EXPECT_EQ(page.count(QStringLiteral("</tr><tr bgcolor=#FFFFFF>")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("</a></div>-</td>"))); // an empty description shows "-"
    EXPECT_TRUE(page.contains(QStringLiteral("v1.0.2")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("Pilo 2026</div>")));
}

TEST(CommunityPages, ClassPagePathSubClassesAndPapers)
{
    // In the first "#" entry, "$" joins the path: 1 and 5 are the parents, 9 is the class asked
    // for and 11 its first sub-class. DES uses "#" throughout, so its third text belongs to class
    // 9. The second paper has an empty WHERE.
    const QString item =
        QStringLiteral("<CLASS><NAME>") + b64(QStringLiteral("情感$婚恋$已婚$tmp#空类")) + QStringLiteral("</NAME><ID>1$5$9$11#12</ID>") +
        QStringLiteral("<COUNT>9$9$3$2#0</COUNT><DES>") + b64(QStringLiteral("a#b#关于婚姻的讨论#c#d")) + QStringLiteral("</DES></CLASS>") +
        QStringLiteral("<PAPER><NAME>") + b64(QStringLiteral("第一篇#第二篇#第三篇")) + QStringLiteral("</NAME><ID>101#102#103</ID>") +
        QStringLiteral("<RE>1#2#3</RE><PBYTE>2048#100#300</PBYTE><BYTE>2#1#1</BYTE><VIEW>5#6#7</VIEW>") +
        QStringLiteral("<WHERE>2009/3/7/GP.101.htm##2010/12/1/GP.103.htm</WHERE><URNAME>") + b64(QStringLiteral("李#王#赵")) +
        QStringLiteral("</URNAME><URSEX>1#2#2</URSEX><URYEAR>1980#1975#1990</URYEAR><URRC>") + b64(QStringLiteral("北京.朝阳##上海")) +
        QStringLiteral("</URRC></PAPER>");
    pilo::PaperLists papers;
    const QString page = pilo::PiloClassList(item, 9, QStringLiteral("1.0.2"), {}, 2026, &papers);
    EXPECT_TRUE(page.contains(QStringLiteral("<a href=pilo_class_sub.1.asp>情感</a> |> <a href=pilo_class_sub.5.asp>婚恋</a> |> "
                                             "<span style='color:#888;'>已婚 .</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("关于婚姻的讨论</div>")));
    // A sub-class named "tmp" is shown as "未分类" but keeps its own ID in the link.
    EXPECT_TRUE(page.contains(QStringLiteral("01.</span><b><a href=pilo_class_sub.11.asp>未分类</a>")));
    // A class with a count of 0 still takes a number but is plain text, without a link.
    EXPECT_TRUE(page.contains(QStringLiteral("02.</span><b><span style='font-size:14px;font-weight:normal;color:#888;'>空类</span>")));
    EXPECT_FALSE(page.contains(QStringLiteral("pilo_class_sub.12.asp")));
    // The empty place is not listed and takes no number; the third paper is number 02.
    EXPECT_TRUE(page.contains(QStringLiteral("pilopaper.1.asp")));
    EXPECT_FALSE(page.contains(QStringLiteral("pilopaper.2.asp")));
    // The hidden 7 is the third paper's VIEW value, which proves that number 02 is the third paper
    // and not the second.
    EXPECT_TRUE(page.contains(QStringLiteral("02.</span><span style='display:none;'>7</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("男[1980]")));
    EXPECT_TRUE(page.contains(QStringLiteral("女[1990]")));
    EXPECT_TRUE(page.contains(QStringLiteral(">北京</span>")));
    // The date is taken from the WHERE path: 2009/3/7 becomes 09.03.07, with a two-digit year and
    // padded month and day.
    EXPECT_TRUE(page.contains(QStringLiteral(">09.03.07</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">10.12.01</span>")));
    // Links carry the paper's place in the answer, not the number shown: the paper shown as 02 is
    // opened by link 3. Place 2 was not listed, 4 is past the end and x is no number, so those
    // give -1.
    EXPECT_EQ(pilo::paperEntryOf(QStringLiteral("pilopaper.3.asp"), papers), 3);
    EXPECT_EQ(pilo::paperEntryOf(QStringLiteral("pilopaper.2.asp"), papers), -1);
    EXPECT_EQ(pilo::paperEntryOf(QStringLiteral("pilopaper.4.asp"), papers), -1);
    EXPECT_EQ(pilo::paperEntryOf(QStringLiteral("pilopaper.x.asp"), papers), -1);
    // Without "$" there is no heading: every entry is a sub-class.
    const QString flat = QStringLiteral("<CLASS><NAME>") + b64(QStringLiteral("甲#乙")) + QStringLiteral("</NAME><ID>3#4</ID><COUNT>1#1</COUNT></CLASS>");
    const QString flatPage = pilo::PiloClassList(flat, 2, QStringLiteral("1"), {}, 2026);
    EXPECT_FALSE(flatPage.contains(QStringLiteral("主类")));
    EXPECT_TRUE(flatPage.contains(QStringLiteral("02.</span><b><a href=pilo_class_sub.4.asp>乙</a>")));
}

TEST(CommunityPages, PaperRequestLinkFiltersAndProgress)
{
    // The time is form-encoded, with the space as "+" and each colon as %3A, while the "@" of the
    // mail address stays as it is.
    EXPECT_EQ(pilo::paperPostBody(QStringLiteral("101"), QStringLiteral("a@b.com"), QStringLiteral("7"), QStringLiteral("2048"),
                                  QStringLiteral("2026-03-02 10:00:00")),
              QStringLiteral("gp_id=101&gp_uremail=a@b.com&gp_urindex=7&b=2048&nt=2026-03-02+10%3A00%3A00"));
    const QString base = QStringLiteral("http://127.0.0.1:5000");
    // One address per rule, each with whether it may be followed. The last shares /paper/ with the
    // refused .htm page, so the folder alone does not block a link.
    const QPair<const char*, bool> links[] = {
        {"http://127.0.0.1:5000/zub/a.asp", false}, {"http://x/paper/a.htm", false}, {"http://x/info.asp", false},
        {"http://x/a.asp#top", false},             {"http://x/paper/next.asp", true},
    };
    for (const auto& l : links)
        EXPECT_EQ(pilo::paperLinkFollows(QString::fromLatin1(l.first), base), l.second) << l.first;
    // Progress starts at 30 and the download fills the other 70: 5 of 10 gives 30 + 35 = 65. A
    // total of 0 has no ratio and gives -1.
    EXPECT_EQ(pilo::paperProgress(0, 10), 30);
    EXPECT_EQ(pilo::paperProgress(5, 10), 65);
    EXPECT_EQ(pilo::paperProgress(10, 10), 100);
    EXPECT_EQ(pilo::paperProgress(1, 0), -1);
}
