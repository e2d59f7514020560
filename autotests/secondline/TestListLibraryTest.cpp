// The test-list library as a real component, in the conversation every resource library speaks.
#include "common/CallerToken.h"
#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "secondline/core/ResLibProtocol.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "support/ScopedClock.h"
#include "support/ServedComponents.h"

#include <gtest/gtest.h>

using common::token::ResLibKind;

namespace {

const QString kProgId = QStringLiteral("ZUB_TestList.ZUB_CLS_TestList");

// Installs the library once for the whole suite but creates a new object for each test, because
// the object remembers the caller check and its state. A caller writes MyName_Let, then IniL, and
// after that asks for items by name and type.
class TestListLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_FALSE(installServedComponent("ZUB_TestList.dll", {QEM_SERVED_DIR}).isEmpty()); }
    void SetUp() override
    {
        m_object = platform::createObject(kProgId);
        ASSERT_FALSE(m_object.isNull());
    }
    // Joins the words, the IniL text, the kind's constant and the time, in this order, and
    // scrambles the result. Taking the parts separately lets a case swap just one of them.
    QString tokenText(const QString& words, const QString& ini, const QString& constant, const QDateTime& t)
    {
        return common::CyptSimple(words + ini + constant + common::token::formatTime(t));
    }
    QString validToken(const QString& ini, const QDateTime& t)
    {
        return tokenText(common::token::resLibWords(ResLibKind::TestList), ini,
                         common::token::resLibConstant(ResLibKind::TestList), t);
    }
    // Name and type must be written before Value_Get is read. An item comes back as a byte array,
    // and a refusal as text: "INVALID" for a caller that has not passed the check, "NOTHING" for
    // an item that does not exist.
    QVariant read(const QString& name, const QString& type)
    {
        m_object.set("Title_Let", name);
        m_object.set("Type_Let", type);
        return m_object.get("Value_Get");
    }

    ScopedManualClock m_clock;
    platform::ObjectRef m_object;
};

} // namespace

TEST_F(TestListLibrary, TheCallersToken)
{
    const QDateTime now = m_clock->now();
    const QString ini = common::token::formatTime(now);
    const QString words = common::token::resLibWords(ResLibKind::TestList);
    const QString constant = common::token::resLibConstant(ResLibKind::TestList);
    struct Case {
        QString token, iniText;
        bool valid;
    };
    // Each refused case but the last spoils one thing: the time, the words, the constant or the
    // IniL text. In the IniL case the text differs by a single second from the one inside the
    // token, so the two have to match exactly.
    const Case cases[] = {
        {validToken(ini, now), ini, true},
        {validToken(ini, now.addSecs(60)), ini, true},   // one minute ahead
        {validToken(ini, now.addSecs(120)), ini, false}, // two minutes ahead
        {validToken(ini, now.addDays(-1)), ini, true},   // a day old
        {tokenText(common::token::resLibWords(ResLibKind::TestPack), ini, constant, now), ini, false},
        {tokenText(words, ini, common::token::resLibConstant(ResLibKind::Music), now), ini, false},
        {validToken(ini, now), QStringLiteral("2026-03-02 09:59:59"), false}, // another IniL text
        {QStringLiteral("not a token"), ini, false},
    };
    for (const Case& c : cases) {
        // One object serves all the cases, so a valid caller before a bad one also shows that an
        // earlier success is not kept: the third case is refused straight after the second was
        // accepted.
        m_object.set("MyName_Let", c.token);
        m_object.set("IniL", c.iniText);
        const QVariant v = read("TL", "KOS");
        // The variant's type separates an item from a refusal, so the item's content does not
        // matter here.
        EXPECT_EQ(v.typeId() == QMetaType::QByteArray, c.valid) << c.token.toStdString();
        if (!c.valid)
            EXPECT_EQ(v.toString(), "INVALID");
    }
}

TEST_F(TestListLibrary, IniLBeforeTheTokenStaysInvalidUntilWrittenAgain)
{
    const QString ini = common::token::formatTime(m_clock->now());
    // Writing IniL is what runs the check, against the token held at that moment. With no token
    // yet it fails, and writing the token afterwards does not repeat it; only the second IniL
    // does.
    m_object.set("IniL", ini);
    EXPECT_EQ(read("TL", "KOS").toString(), "INVALID");
    m_object.set("MyName_Let", validToken(ini, m_clock->now()));
    EXPECT_EQ(read("TL", "KOS").toString(), "INVALID");
    m_object.set("IniL", ini);
    EXPECT_EQ(read("TL", "KOS").typeId(), QMetaType::QByteArray);
}

TEST_F(TestListLibrary, ItemsByNameAndTypeInAnyCase)
{
    const QString ini = common::token::formatTime(m_clock->now());
    m_object.set("MyName_Let", validToken(ini, m_clock->now()));
    m_object.set("IniL", ini);
    const QByteArray picture = read("0140_test", "png").toByteArray();
    EXPECT_TRUE(picture.startsWith("\x89PNG"));
    EXPECT_TRUE(read("h1", "GIF").toByteArray().startsWith("GIF89a"));
    // The type is part of the lookup: TL exists as KOS, but asking for it as PNG finds nothing.
    EXPECT_EQ(read("TL", "PNG").toString(), "NOTHING");
    EXPECT_EQ(read("NOSUCH", "KOS").toString(), "NOTHING");
    EXPECT_EQ(read("", "KOS").toString(), "NOTHING");
    // A name with folder parts is not resolved to the item it points at; it is just an unknown
    // name.
    EXPECT_EQ(read("../KOS/TL", "KOS").toString(), "NOTHING");
    // The lists come compressed; inflated they are code page 936 text, newest test first.
    const QByteArray tl = read("TL", "KOS").toByteArray();
    // 0x78 is the usual first byte of a zlib stream, so the library hands the list out still
    // compressed and the reader has to inflate it.
    EXPECT_EQ(uchar(tl.at(0)), 0x78);
    QByteArray text;
    ASSERT_EQ(common::inflateZlib(tl, &text, 1 << 20), common::InflateResult::Ok);
    EXPECT_TRUE(text.startsWith("<l><i>140</i>"));
    // The inflated text is still bytes, so the words searched for are converted to the same code
    // page first.
    EXPECT_TRUE(text.contains(platform::codepage::toGbk(QStringLiteral("情绪调节"))));

    // Closing answers the time and the state, and the items are still handed out.
    EXPECT_EQ(m_object.get("State_Get").toString(), "ini.");
    // Reading EndClsG is itself the closing, so the state has to be read once before it and once
    // after.
    EXPECT_EQ(m_object.get("EndClsG").toString(), "2026-03-02 10:00:00");
    EXPECT_EQ(m_object.get("State_Get").toString(), "END.");
    EXPECT_EQ(read("TL", "KOS").typeId(), QMetaType::QByteArray);
    // Items leave the library only through Value_Get.
    QVariantList args{QStringLiteral("TL"), QStringLiteral("KOS"), QByteArray()};
    // The call has the right number of arguments for a name, a type and a result, yet is answered
    // as an unknown member.
    m_object.call("ResGet", args);
    EXPECT_EQ(m_object.lastError(), platform::componentError::NoSuchMember);
}

TEST_F(TestListLibrary, TheSecondLinesCallerReadsTheList)
{
    // This class does the token exchange itself, so the test only names the kind.
    zub::ResLibProtocol lib(kProgId, ResLibKind::TestList);
    ASSERT_TRUE(lib.isOpen());
    // Unlike the raw Value_Get, text() returns the list already inflated and decoded to a QString.
    const std::optional<QString> tl = lib.text("TL");
    ASSERT_TRUE(tl);
    EXPECT_TRUE(tl->startsWith(QStringLiteral("<l><i>140</i><t>情绪调节方式问卷</t>")));
    EXPECT_TRUE(lib.item("STAR1", "PNG"));
    EXPECT_FALSE(lib.item("STAR9", "PNG"));
    // STAR1 was just found as a picture; asked for as text it gives an empty optional, not the
    // picture's bytes.
    EXPECT_FALSE(lib.text("STAR1"));

    // An identifier that is not registered leaves the reader closed, and reading from it then
    // gives an empty optional, so callers may skip the isOpen() test.
    zub::ResLibProtocol missing(QStringLiteral("Kyx0001_NONE.ZUB_RES_CLS"), ResLibKind::TestPack);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.text("0001_1"));
}
