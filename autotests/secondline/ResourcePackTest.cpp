// Resource packs: an outside resource library built as signed data by the pack tool, registered
// like a component and read through the test-list library's pack class.
#include "common/CallerToken.h"
#include "secondline/core/ResLibProtocol.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "support/ScopedClock.h"
#include "support/ServedComponents.h"

#include <QFile>
#include <gtest/gtest.h>

using common::token::ResLibKind;

namespace {

// Installs the test-list library before the pack, so every test has both registered. An empty path
// from either installation fails SetUp, and the test body is then not run. m_pack keeps the
// installed pack's path, because the tampering test rewrites that file in place.
class ResourcePacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(installServedComponent("ZUB_TestList.dll", {QEM_SERVED_DIR}).isEmpty());
        m_pack = installServedComponent("Kyx0007_TST.dll", {QEM_TEST_PACK_DIR});
        ASSERT_FALSE(m_pack.isEmpty());
    }
    ScopedManualClock m_clock;
    QString m_pack;
};

} // namespace

TEST_F(ResourcePacks, APackSpeaksTheConversationWithItsKindsToken)
{
    // The identifier is written in lower case here and in mixed case below, and both open, so its
    // lookup ignores case.
    zub::ResLibProtocol lib(QStringLiteral("kyx0007_tst.zub_res_cls"), ResLibKind::TestPack);
    ASSERT_TRUE(lib.isOpen()) << lib.failure().toStdString();
    EXPECT_EQ(lib.text("0007_1"), QStringLiteral("第一部分：请根据最近两周的感受作答。\n"));
    const std::optional<QByteArray> picture = lib.item("0007_TEST", "png");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->startsWith("\x89PNG"));
    EXPECT_FALSE(lib.item("0007_NOR", "PNG"));

    // Another kind's token is refused, and so is the test list's name for the same item.
    zub::ResLibProtocol music(QStringLiteral("Kyx0007_TST.ZUB_RES_CLS"), ResLibKind::Music);
    // A wrong kind shows only on reading: the library opens, then hands out no text.
    ASSERT_TRUE(music.isOpen());
    EXPECT_FALSE(music.text("0007_1"));
    // This object gets neither MyName_Let nor IniL, so Value_Get answers INVALID even for an item
    // the pack holds.
    platform::ObjectRef raw = platform::createObject(QStringLiteral("Kyx0007_TST.ZUB_RES_CLS"));
    raw.set("Title_Let", "0007_1");
    raw.set("Type_Let", "KOS");
    EXPECT_EQ(raw.get("Value_Get").toString(), "INVALID");
}

TEST_F(ResourcePacks, ATamperedPackIsNeverRead)
{
    QFile f(m_pack);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("0007_1 ");
    ASSERT_GT(at, 0);
    // Flips one bit, 13 bytes past the end of the seven-byte search text. The file keeps its
    // length, so only the content differs from what was signed.
    bytes[at + 20] = char(bytes[at + 20] ^ 0x20);
    // readAll left the position at the end; without the seek the changed bytes would be appended
    // and the original content would stay intact.
    f.seek(0);
    f.write(bytes);
    f.close();
    QString why;
    platform::ObjectRef obj = platform::createObject(QStringLiteral("Kyx0007_TST.ZUB_RES_CLS"), &why);
    EXPECT_TRUE(obj.isNull());
    EXPECT_EQ(obj.lastError(), platform::componentError::CannotCreate);
    // Registering the file again is refused too, so the check does not depend on the earlier
    // registration.
    EXPECT_EQ(platform::registerComponent(m_pack), platform::RegistrationCode::CannotLoad);
}
