// The definition window's store: elements found by id in the text as written, values read
// through the library's tag rule, and one definition at a time.
#include "secondline/core/FrmWb.h"
#include "support/ScopedClock.h"

#include <gtest/gtest.h>

using namespace zub;

namespace {

const char* const kDefinition =
    "<div id=\"TESTINFO\"><type>2</type><CHS>5</CHS><NAME></NAME><name>情绪稳定</name>"
    "<SCORE>20</SCORE><ABR>ES</ABR></div>\r\n"
    "<div id=\"ITEMS\"><ITEM_ORDER>1</ITEM_ORDER></div>\r\n"
    "<div id='i1'>1我常感到平静#是#否</div>\r\n"
    "<div id=i2>0我容易<b>紧张</b>#是#否</div>\r\n"
    "<div id=\"EXPS\"><div id=\"inner\"><COUNT>9</COUNT></div><COUNT>3</COUNT></div>\r\n"
    "<span id=\"n1\" t=\"成人 &amp; 学生\"><S>1</S><SE>2</SE><M>30.5</M><A>1</A><I>3</I><D>6.2</D><P>0.5</P></span>\r\n"
    "<!-- <div id=\"hidden\">x</div> -->\r\n"
    "<img id=\"pic\" src=\"a.jpg\"><div id=\"open\"><P>left open";

} // namespace

TEST(DefinitionStore, ReadsValuesByIdAndTag)
{
    FrmWb wb;
    EXPECT_EQ(wb.GetValue("TESTINFO", "TYPE"), "") << "nothing written yet";
    wb.setBody(QString::fromUtf8(kDefinition));

    struct Case {
        const char* id;
        const char* tag;
        const char* expected;
    };
    const Case cases[] = {
        {"TESTINFO", "TYPE", "2"},        // lower-case tags found by the upper-case name
        {"TESTINFO", "NAME", "情绪稳定"}, // an empty upper-case value: the lower-case one is tried
        {"TESTINFO", "SCORE", "20"},
        {"TESTINFO", "PRICE", ""},        // no such tag
        {"ITEMS", "ITEM_ORDER", "1"},
        {"i1", "", "1我常感到平静#是#否"},
        {"i2", "", "0我容易<b>紧张</b>#是#否"}, // inner text exactly as written
        {"i3", "", ""},                          // no such element
        {"EXPS", "", "<div id=\"inner\"><COUNT>9</COUNT></div><COUNT>3</COUNT>"}, // nesting counted
        {"inner", "COUNT", "9"},
        {"n1", "S", "1"},
        {"n1", "A", "1"},
        {"n1", "P", "0.5"},
        {"n1", "", "<S>1</S><SE>2</SE><M>30.5</M><A>1</A><I>3</I><D>6.2</D><P>0.5</P>"},
        {"hidden", "", ""},     // inside a comment
        {"pic", "", ""},        // a void element has no content
        {"open", "", "<P>left open"}, // an element left open runs to the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(wb.GetValue(QString::fromUtf8(c.id), QString::fromUtf8(c.tag)), QString::fromUtf8(c.expected)) << c.id << "/" << c.tag;

    EXPECT_EQ(wb.attribute("n1", "t"), QString::fromUtf8("成人 & 学生"));
    EXPECT_EQ(wb.attribute("n1", "T"), QString::fromUtf8("成人 & 学生"));
    EXPECT_EQ(wb.attribute("n2", "t"), "");
    EXPECT_TRUE(wb.hasElement("n1"));
    EXPECT_FALSE(wb.hasElement("n2"));
}

TEST(DefinitionStore, EmptyValueBetweenBothCasesIsEmpty)
{
    FrmWb wb;
    wb.setBody("<div id=\"TESTINFO\"><TIME_LIMIT></TIME_LIMIT><time_limit></time_limit></div>");
    EXPECT_EQ(wb.GetValue("TESTINFO", "TIME_LIMIT"), "");
    EXPECT_EQ(wb.GetValue("TESTINFO", ""), "<TIME_LIMIT></TIME_LIMIT><time_limit></time_limit>");
}

TEST(DefinitionStore, WritingReplacesTheDefinitionAndStampsIt)
{
    ScopedManualClock clock(QDateTime(QDate(2020, 5, 30), QTime(9, 5, 7)));
    FrmWb wb;
    wb.WBAddHtml("<div id=\"i1\">1one#a#b</div><div id=\"i2\">1two#a#b</div>");
    EXPECT_EQ(wb.body(), "<div>testinfoshowlist2020-5-30 9:05:07</div><div id=\"i1\">1one#a#b</div><div id=\"i2\">1two#a#b</div>\r\n");
    EXPECT_EQ(wb.GetValue("i2", ""), "1two#a#b");

    wb.WBAddHtml("<div id=\"i1\">1new#a#b</div>");
    EXPECT_EQ(wb.GetValue("i1", ""), "1new#a#b");
    EXPECT_EQ(wb.GetValue("i2", ""), "") << "the old ids are gone";
    EXPECT_FALSE(wb.hasElement("i2"));
}

TEST(DefinitionStore, FirstElementOfAnIdWinsAndTheLibraryHoldsOne)
{
    FrmWb wb;
    wb.setBody("<p id=\"e0\"><TT>first</TT></p><p id=\"e0\"><TT>second</TT></p>");
    EXPECT_EQ(wb.GetValue("e0", "TT"), "first");
    EXPECT_EQ(&frmWb(), &frmWb());
}
