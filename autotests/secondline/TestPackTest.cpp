// A test's pack: its identifier, and its definition page read from the five parts into the
// definition window's store.
#include "common/Inflate.h"
#include "common/ResourcePack.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/TestPack.h"
#include "support/ScopedClock.h"
#include "support/ServedComponents.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace zub;

namespace {

const QStringList kLines = {
    QString::fromUtf8("<div id=\"TESTINFO\"><NAME>情绪稳定</NAME><TIME_LIMIT>1800</TIME_LIMIT></div>"),
    QString(), // a blank line, lost on reading
    QString::fromUtf8("<div id=\"i1\">1我常感到平静#是#否</div>"),
    QString::fromUtf8("<div id=\"n1\" t=\"常模\"><S>1</S><A>2</A><P>0.5</P></div>"),
};

// The parts as the pack tool writes them.
QMap<QString, QByteArray> packParts(const QString& prefix)
{
    QMap<QString, QByteArray> parts;
    // The join puts a break between the lines and the added one ends the last, so each line, the
    // blank one included, is stored with its break.
    for (const common::PackItem& item : common::definitionItems(prefix, kLines.join("\n") + "\n"))
        parts.insert(item.name, item.bytes);
    return parts;
}

// The returned function holds its own copy of the parts, so a temporary map may be passed in. The
// asked list is held by pointer and must outlive the reader.
auto reader(const QMap<QString, QByteArray>& parts, QStringList* asked = nullptr)
{
    return [parts, asked](const QString& name) -> std::optional<QByteArray> {
        // The name is noted before the lookup, so a part that turns out to be missing still counts
        // as asked for.
        if (asked)
            *asked << name;
        if (!parts.contains(name))
            return std::nullopt;
        return parts.value(name);
    };
}

} // namespace

TEST(TestPack, IdentifierHasFourDigits)
{
    EXPECT_EQ(testPackProgId(7, "ES"), "Kyx0007_ES.ZUB_RES_CLS");
    EXPECT_EQ(testPackProgId(1234, "AB"), "Kyx1234_AB.ZUB_RES_CLS");
}

TEST(TestPack, DefinitionReadFromFivePartsIntoTheStore)
{
    QStringList asked;
    QList<int> progress;
    const QString definition = readDefinition(7, reader(packParts("0007"), &asked), [&](int p) { progress << p; });
    EXPECT_EQ(asked, (QStringList{"0007_1", "0007_2", "0007_3", "0007_4", "0007_5"}));
    // The lines went in with a bare line feed and come back with carriage return and line feed,
    // the last one included.
    EXPECT_EQ(definition, kLines[0] + "\r\n" + kLines[2] + "\r\n" + kLines[3] + "\r\n");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), 28);
    EXPECT_EQ(progress.last(), 90);
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));

    FrmWb wb;
    wb.WBAddHtml(definition);
    EXPECT_EQ(wb.GetValue("TESTINFO", "TIME_LIMIT"), "1800");
    // An empty field name gives the element's whole content, where a named field gives just that
    // field's text.
    EXPECT_EQ(wb.GetValue("i1", ""), QString::fromUtf8("1我常感到平静#是#否"));
    EXPECT_EQ(wb.GetValue("n1", ""), "<S>1</S><A>2</A><P>0.5</P>");
    EXPECT_EQ(wb.attribute("n1", "t"), QString::fromUtf8("常模"));
}

TEST(TestPack, MissingOrDamagedPartsGiveAnEmptyDefinition)
{
    QMap<QString, QByteArray> parts = packParts("0007");
    parts.remove("0007_3");
    QStringList asked;
    EXPECT_EQ(readDefinition(7, reader(parts, &asked)), "");
    // The three requests are parts 1, 2 and the absent 3, so parts 4 and 5 are not asked for.
    EXPECT_EQ(asked.size(), 3) << "nothing is read after the missing part";

    parts = packParts("0007");
    // All five names are found this time, so the empty result comes from bytes that cannot be
    // decoded, not from the lookup.
    parts["0007_4"] = "not a stream";
    EXPECT_EQ(readDefinition(7, reader(parts)), "");
    EXPECT_EQ(definitionFromParts({}), "");
}

TEST(TestPack, NulCharactersAndDoubleBreaksAreRemoved)
{
    // This builds the stored form by hand: each line is scrambled on its own, the breaks stay
    // plain, and the whole is turned into GBK before it is compressed. The doubled break and the
    // three trailing NULs are what the reader has to drop.
    const QByteArray stored = platform::codepage::toGbk(common::CyptSimple(kLines[0]) + "\r\n\r\n" + common::CyptSimple(kLines[2])) +
                              QByteArray(3, '\0');
    EXPECT_EQ(definitionFromParts(common::deflateZlib(stored)), kLines[0] + "\r\n" + kLines[2] + "\r\n")
        << "a last line without its break is kept";
}

TEST(TestPack, ABuiltPackGivesItsDefinitionAndAMissingOneNothing)
{
    ScopedManualClock clock;
    ASSERT_FALSE(installServedComponent("ZUB_TestList.dll", {QEM_SERVED_DIR}).isEmpty());
    ASSERT_FALSE(installServedComponent("Kyx0092_MA.dll", {QEM_TEST_PACK_DIR}).isEmpty());

    const QString definition = readTestPackDefinition(92, "MA");
    ASSERT_FALSE(definition.isEmpty());
    EXPECT_FALSE(definition.contains("\r\n\r\n")) << "the blank line is gone";
    FrmWb wb;
    wb.WBAddHtml(definition);
    EXPECT_EQ(wb.GetValue("TESTINFO", "NAME"), QString::fromUtf8("心理年龄"));
    EXPECT_EQ(wb.GetValue("TESTINFO", "HOWTOUSE"), QString::fromUtf8("01. 读题。02. 作答。"));
    EXPECT_EQ(wb.GetValue("i2", ""), QString::fromUtf8("0我常常回忆过去#是#否"));
    EXPECT_EQ(wb.GetValue("n1", "M"), "12.5");
    EXPECT_EQ(wb.attribute("n1", "t"), QString::fromUtf8("全体"));

    // The number 92 is installed under the code MA, so the number alone does not find a pack.
    EXPECT_EQ(readTestPackDefinition(92, "XX"), "") << "no such pack";
}
