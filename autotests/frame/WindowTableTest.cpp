// Every test index of the window table started through the engine's introduction page: the
// window the table names opens and runs, or, where this library does not carry that window
// yet, the run ends in "ERROR." with the cannot-create error; nothing crashes either way.
#include "WindowFixture.h"

#include "tests/engine/FrmFace.h"
#include "tests/frame/TestWindow.h"

#include "platform/MessageBox.h"

#include <QSet>

using namespace qemtest;

namespace {

// One entry per index, so the indexes run side by side.
class WindowTable : public WindowTest, public ::testing::WithParamInterface<qint32> {};

// Every index the table lists (the rest run in the generic questionnaire).
const qint32 kTableIndexes[] = {
    21,  22,  25,  31,  54,  55,  119, 120, 121, 125, 126, 130, 131, 135, 136, 137, 139, 146, 147, 148,
    154, 155, 156, 157, 159, 161, 162, 163, 165, 166, 167, 168, 172, 173, 175, 176, 181, 182, 184, 185,
    186, 188, 194, 195, 198, 201, 204, 206, 209, 212, 214, 227, 233, 234, 237, 238, 239, 240, 241, 242,
    243, 244, 248, 249, 250, 251, 252, 253, 254, 255, 256, 258, 259,
};

// Windows that build screens, groups or grids from their whole list refuse a short one at
// the start, and windows that make their items from codes refuse texts that are no codes:
// they end "ERROR." with their own report, never the cannot-create error.
const QSet<qint32> kRefusesAShortList = {175, 181, 182, 185, 206, 209, 212, 214, 227, 233, 234, 238,
                                         239, 240, 241, 242, 243, 244, 248, 249, 250, 251, 252,
                                         253, 254, 255, 256, 259};

} // namespace

TEST_P(WindowTable, EveryIndexOpensItsWindowOrEndsInACannotCreateError)
{
    const qint32 index = GetParam();
    const QString name = TestFormTable(index);
    ASSERT_NE(name, QStringLiteral("FrmTest0"));
    makeClass(index, 4);
    m_cls.set(QStringLiteral("jl"), QStringLiteral("Q.#A#B#C@#$@2+3$4#5#6#7#8#9#10@#$@x@#$@y@#$@"));
    m_cls.set(QStringLiteral("LL"), 3);
    // A box a window asks gets the neutral answer.
    platform::MsgBoxScript anyBox;
    start();
    auto* face = qobject_cast<FrmFace*>(platform::findForm(QStringLiteral("FrmFace"), QString::fromLatin1(kOwner)));
    ASSERT_NE(face, nullptr);
    face->CmdStartClick(4);
    if (kRefusesAShortList.contains(index)) {
        EXPECT_TRUE(isTestWindowRegistered(name));
        advanceClock(clock(), 10);
        advanceClock(clock(), 6000);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        EXPECT_NE(rs().LastErrorNumber, 429);
    } else if (isTestWindowRegistered(name)) {
        ASSERT_NE(rs().CurrentTestForm.data(), nullptr);
        EXPECT_EQ(rs().CurrentTestForm->name(), name);
        EXPECT_EQ(state(), QStringLiteral("DOING."));
        advanceClock(clock(), 10);
        advanceClock(clock(), 6000); // through any start countdown into the first item
        EXPECT_NE(state(), QStringLiteral("ERROR."));
    } else {
        EXPECT_EQ(rs().CurrentTestForm.data(), nullptr);
        EXPECT_EQ(state(), QStringLiteral("ERROR."));
        EXPECT_EQ(rs().LastErrorNumber, 429);
    }
    // The client releases the library whatever the state; its windows go with it.
    platform::TipBoxScript unanswered;
    m_cls.release();
    platform::unloadForms(QString::fromLatin1(kOwner), platform::UnloadMode::Code, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(platform::openForms(QString::fromLatin1(kOwner)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Indexes, WindowTable, ::testing::ValuesIn(kTableIndexes),
                         [](const ::testing::TestParamInfo<qint32>& info) { return "Test" + std::to_string(info.param); });
