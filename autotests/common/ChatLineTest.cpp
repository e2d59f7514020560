/*
 * Pins how chat data is cut and read, and which names are plain or reserved. Received bytes are
 * split into frames at "~"; FrameReader keeps unfinished bytes between calls of feed, so the cases
 * vary where the segments break. Member records are read from text and written back, and names are
 * tested for separators and against the reserved list with its look-alikes.
 */
#include "common/ChatLine.h"
#include "common/ReservedNames.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace common::chatline;

namespace {

// A character whose second code page 936 byte is "~".
QChar tildeTrailCharacter()
{
    // Code page 936 allows 0x7E as the second byte of a character, the same byte that ends a
    // frame. The scan finds such a character by converting each one; a null result means there was
    // none, and the test asserts against that.
    for (char16_t u = 0x4E00; u < 0x9FA5; ++u) {
        const QByteArray b = platform::codepage::toGbk(QString(QChar(u)));
        if (b.size() == 2 && b.at(1) == '~')
            return QChar(u);
    }
    return {};
}

} // namespace

TEST(ChatLineTest, FramesComeWholeHoweverTheBytesArrive)
{
    const QChar tilde = tildeTrailCharacter();
    ASSERT_FALSE(tilde.isNull());
    const QString chinese = QStringLiteral("SPEAKTOALL0#admi#你好") + tilde + QStringLiteral("世界");
    // The first ten characters, SPEAKTOALL, are the command and the rest is its content.
    const QByteArray chineseBytes = frameBytes(chinese.left(10), chinese.mid(10));
    struct Case {
        const char* what;
        QList<QByteArray> segments;
        QStringList frames;
        QByteArray pending;
    };
    // Commands have ten characters, as SOMEONEEND does, so SHORT with its five is dropped. The
    // last case cuts between the two bytes of one character: the second segment then begins with a
    // "~" byte that must not end the frame.
    const QList<Case> cases = {
        {"two frames in one segment", {"SOMEONEENDann~SOMEONEENDbob~"}, {"SOMEONEENDann", "SOMEONEENDbob"}, {}},
        {"a frame split across segments", {"SOMEONE", "ENDann~"}, {"SOMEONEENDann"}, {}},
        {"a piece shorter than a command dropped", {"SHORT~SOMEONEENDann~"}, {"SOMEONEENDann"}, {}},
        {"blanks kept", {"  SOMEONEENDann  ~"}, {"  SOMEONEENDann  "}, {}},
        {"an unfinished frame waits", {"SOMEONEENDann~ANNEW"}, {"SOMEONEENDann"}, "ANNEW"},
        {"a character whose trail byte is a tilde", {chineseBytes}, {chinese}, {}},
        {"a double-byte character split across segments",
         {chineseBytes.left(chineseBytes.indexOf(platform::codepage::toGbk(QString(tilde))) + 1),
          chineseBytes.mid(chineseBytes.indexOf(platform::codepage::toGbk(QString(tilde))) + 1)},
         {chinese},
         {}},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        QStringList frames;
        for (const QByteArray& s : c.segments)
            frames += reader.feed(s);
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(reader.pending(), c.pending) << c.what;
    }
}

TEST(ChatLineTest, RecordsReadAndWriteTheListedFields)
{
    // Reads as index 7, then after "#" two digits of age, one of sex, one of level, one tag
    // character, and the name up to the end.
    const auto r = parseRecord(QStringLiteral("7#3511B王小明"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->index, 7);
    EXPECT_EQ(r->age, 35);
    EXPECT_EQ(r->sex, 1);
    EXPECT_EQ(r->level, 1);
    EXPECT_EQ(r->tag, QLatin1Char('B'));
    EXPECT_EQ(r->name, QStringLiteral("王小明"));
    EXPECT_EQ(recordText(*r), QStringLiteral("7#3511B王小明"));
    MemberRecord young{3, 8, 0, 2, QLatin1Char('A'), QStringLiteral("ann")};
    // Age 8 is written as 08. The fields after "#" have fixed widths, so a single digit would
    // shift sex, level and tag by one place.
    EXPECT_EQ(recordText(young), QStringLiteral("3#0802Aann"));
    EXPECT_FALSE(parseRecord(QStringLiteral("7#35")).has_value());
    EXPECT_FALSE(parseRecord(QStringLiteral("x#3511Bbob")).has_value());
}

TEST(ChatLineTest, PlainNamesHoldNoSeparatorOrMarkup)
{
    EXPECT_TRUE(isPlainMemberName(QStringLiteral("王小明")));
    for (const char* bad : {"", "a#b", "a$b", "a~b", "<b>x", "a&b", "a\"b"})
        EXPECT_FALSE(isPlainMemberName(QString::fromUtf8(bad))) << bad;
}

TEST(ReservedNamesTest, TheServicesNamesAndTheirLookAlikesAreReserved)
{
    namespace reserved = common::reservednames;
    // Another case, full-width letters, a zero-width space or an added number still leave a name
    // reserved. Staff is matched more strictly: pilosys is staff, PiloSys1 is reserved but not
    // staff. A longer word such as pilot stays free.
    const struct {
        const char* name;
        bool reserved, voice, staff;
    } cases[] = {
        {"admi", true, true, false},         {"ADMI", true, true, false},        {"admi 2", true, true, false},
        {"pilo", true, true, false},         {"ｐｉｌｏ", true, true, false},   {"pi\u200Blo", true, true, false},
        {"pilosys", true, false, true},      {"PiloSys1", true, false, false},   {"korvane", true, false, true},
        {"qemdev", true, false, true},       {"qem_staff", true, false, false},  {"互助管理员1", true, false, true},
        {"互助管理员9", true, false, false}, {"互助管理员 12", true, false, false},
        {"zhangwei", false, false, false},   {"pilot", false, false, false},     {"administrator", false, false, false},
        {"王小明", false, false, false},     {"12345", false, false, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(reserved::isReserved(name), c.reserved) << c.name;
        EXPECT_EQ(reserved::isServiceVoice(name), c.voice) << c.name;
        EXPECT_EQ(reserved::isStaffAccount(name), c.staff) << c.name;
    }
    // The assistant's setting holds the same list, its own system account in place.
    const QString text = reserved::listText(QStringLiteral("sysacct"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("#admi#pilo#sysacct#")));
    for (const QString& n : reserved::names()) {
        if (n != QLatin1String(reserved::kSystemAccount)) {
            // The "#" on both sides makes this a match of whole names: "#pilo#" is not found
            // within "#pilosys#".
            EXPECT_TRUE(text.contains(QLatin1Char('#') + n + QLatin1Char('#'))) << qPrintable(n);
        }
    }
    EXPECT_FALSE(text.contains(QStringLiteral("#pilosys#")));
}
