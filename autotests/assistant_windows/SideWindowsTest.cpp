// The music box and the reading room against the stand-in service's pages.
#include "AssistantFixture.h"

#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "platform/WebPane.h"

#include <QKeyEvent>

namespace {

// Each window pairs a list pane, WB, with a content pane, WB2. The tests click links in the pages
// by element id and wait for the address each pane should reach.
class AssistantSideWindows : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        globals().BaseURL = m_service.baseUrl();
    }
    QString at(const QString& path) { return m_service.baseUrl() + path; }
    // Both conditions must hold at once: an address can match while its page is still loading, and
    // a click would then find no element.
    static bool shows(platform::WebPane* pane, const QString& address)
    {
        return platform::waitUntil([&] { return pane->url().toString() == address && !pane->isLoading(); }, 20000);
    }
    // The call does not wait for any navigation it starts, so callers follow it with a wait. The
    // id goes into a quoted script string and must contain no quotes.
    static void click(platform::WebPane* pane, const QString& id)
    {
        pane->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }
};

TEST_F(AssistantSideWindows, TheMusicBoxKeepsItsSongWhenClosedAndReopened)
{
    MusicBoxOpen(at("/2005/music/SG.play.asp?id=2"));
    FrmPilo_Music* box = FrmPilo_Music::instance();
    ASSERT_TRUE(shows(box->WB, at("/2005/music/index.asp")));
    ASSERT_TRUE(shows(box->WB2, at("/2005/music/SG.play.asp?id=2")));
    // A list link plays in the player; "#" at its end is dropped for the list.
    click(box->WB, QStringLiteral("song"));
    ASSERT_TRUE(shows(box->WB2, at("/2005/music/SG.play.asp?id=1")));
    click(box->WB, QStringLiteral("next"));
    ASSERT_TRUE(shows(box->WB, at("/2005/music/index.asp?p=2")));
    // The close box hides; opening again shows the same pages.
    EXPECT_FALSE(box->Unload(platform::UnloadMode::UserClose));
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(FrmPilo_Music::open(), box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->WB2->url().toString(), at("/2005/music/SG.play.asp?id=1"));
    EXPECT_EQ(box->WB->url().toString(), at("/2005/music/index.asp?p=2"));
    // A player page without a song title, and another site, are blanked.
    box->MusicShow(at("/2005/music/player.asp"));
    EXPECT_TRUE(shows(box->WB2, QStringLiteral("about:blank")));
    // Navigating the pane directly bypasses MusicShow. The path is that of the song accepted
    // earlier and only the host name differs, so the host alone gets it blanked.
    box->WB2->navigate(QUrl(m_service.baseUrl().replace("127.0.0.1", "localhost") + "/2005/music/SG.play.asp?id=1"));
    EXPECT_TRUE(shows(box->WB2, QStringLiteral("about:blank")));
}

TEST_F(AssistantSideWindows, TheReadingRoomRoutesAndHidesItsList)
{
    FrmPilo_Book* room = FrmPilo_Book::open();
    ASSERT_TRUE(shows(room->WB, at("/2005/book/index.asp")));
    click(room->WB, QStringLiteral("book"));
    ASSERT_TRUE(shows(room->WB2, at("/2005/book/goto.asp?id=1")));
    click(room->WB2, QStringLiteral("note"));
    // The note opens in a separate form instead of either pane, so it is looked up by form name
    // and owner.
    ASSERT_TRUE(platform::waitUntil([] { return platform::findForm(QStringLiteral("FrmPilo_WB"), QLatin1String(kLibraryOwner)); }, 20000));
    // These are the baseline for both key presses, so they must be read before the first.
    const double left = platform::controlLeft(room->WB2);
    const double width = platform::controlWidth(room->WB2);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // sendEvent delivers synchronously, so the positions can be read straight afterwards.
    QCoreApplication::sendEvent(room, &f3);
    // The list is moved far off to the left, and the book pane takes over its space with its right
    // edge unchanged: a left of 3000 and width of 6000 would become 0 and 9000.
    EXPECT_LT(platform::controlLeft(room->WB), -4000);
    EXPECT_NEAR(platform::controlLeft(room->WB2), 0, 15);
    EXPECT_NEAR(platform::controlWidth(room->WB2), width + left, 15);
    QCoreApplication::sendEvent(room, &f3);
    EXPECT_NEAR(platform::controlLeft(room->WB2), left, 15);
    EXPECT_NEAR(platform::controlWidth(room->WB2), width, 15);
}

} // namespace
