// The assistant's window housekeeping, caption strip and web-window opener.
#include "assistant/core/PiloGlobals.h"
#include "common/TipBox.h"
#include "platform/Shell.h"
#include "assistant/frame/FrmFuncWB.h"
#include "assistant/frame/FrmPilo_Music.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pilo;

namespace {

// Forms are created under this owner and looked up and unloaded by it, so the two sides must agree
// for TearDown to reach what a test opened.
const QString kOwner = QString::fromLatin1(kLibraryOwner);

// A window that refuses to close whenever it is asked.
class StubbornForm : public platform::Form {
public:
    StubbornForm() : platform::Form(QStringLiteral("FrmStubborn"), kOwner) {}
    int asked = 0;

protected:
    // The unload mode is ignored, so the refusal holds however the unload is asked for.
    // UnloadForms is expected to get rid of the window all the same.
    void onQueryUnload(bool& cancel, platform::UnloadMode) override
    {
        ++asked;
        cancel = true;
    }
};

// Each test starts without a settings file and with fresh globals. Forms are created with plain
// new and no parent; a test that looks at one after an unload holds it through a QPointer, which
// turns null if the form has been deleted.
class AssistantWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings live in a file and would outlast a test, such as the own-domain list changed
        // further down, so the file goes before the globals are reset.
        QFile::remove(platform::settingsFile());
        resetGlobals();
    }
    void TearDown() override
    {
        // Windows are unloaded while the globals are still as the test left them; only then are
        // the globals reset for the next test.
        platform::unloadForms(kOwner, platform::UnloadMode::Code, true);
        resetGlobals();
    }
    // Loading and showing are separate steps: with visible false the form is loaded but hidden,
    // the state ReShowForms has to tell apart from a form that HideForms hid.
    static platform::Form* form(const QString& name, bool visible)
    {
        auto* f = new platform::Form(name, kOwner);
        f->Load();
        if (visible)
            f->Show(false);
        return f;
    }
};

// The tag carries the memory between the two calls: HideForms marks a visible window "hidden" as
// it hides it, and ReShowForms shows the marked one and empties the tag. A window that was already
// invisible gets no mark, and so stays hidden.
TEST_F(AssistantWindows, ReShowFormsBringsBackWhatHideFormsHid)
{
    QPointer<platform::Form> main = form("FrmPilo_Main", true);
    QPointer<platform::Form> strip = form("FrmPilo_Hide", true);
    QPointer<platform::Form> quiet = form("FrmPilo_Music", false);
    // Loaded but not shown, just like the music form, yet expected to be visible after
    // ReShowForms: this kind of window does not depend on having been visible before.
    auto* web = new FrmPilo_WB;
    web->Load();
    QPointer<platform::Form> hiddenWeb(web);

    // The argument names the one form to leave on screen, which is why the strip is still visible
    // below.
    HideForms(QStringLiteral("FrmPilo_Hide"));
    EXPECT_TRUE(globals().hiddenFlag);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(formTag(main), "hidden");
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(formTag(quiet), "");

    ReShowForms();
    EXPECT_FALSE(globals().hiddenFlag);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(formTag(main), "");
    EXPECT_TRUE(hiddenWeb->isVisible()); // an invisible web window comes back too
    EXPECT_FALSE(quiet->isVisible());    // what was hidden before stays hidden
    EXPECT_TRUE(FormIsLoaded("FrmPilo_Music"));
    EXPECT_FALSE(FormIsLoaded("FrmPilo_Book"));
}

TEST_F(AssistantWindows, UnloadFormsEndsEvenWhenAWindowRefuses)
{
    form("FrmPilo_Main", true);
    auto* stubborn = new StubbornForm;
    stubborn->Load();
    // Unloading may delete the form, so the check accepts either a null pointer or a form that is
    // no longer loaded.
    QPointer<StubbornForm> watch(stubborn);
    auto* last = new FrmPilo_WB;
    last->Load();
    // The first UnloadForms spares this window by its name; the second, called without a name, has
    // to close it as well.
    setFormTag(last, QStringLiteral("LAST."));

    UnloadForms(QStringLiteral("FrmPilo_WB"));
    EXPECT_TRUE(watch.isNull() || !watch->isLoaded());
    EXPECT_TRUE(FormIsLoaded("FrmPilo_WB"));
    EXPECT_FALSE(FormIsLoaded("FrmPilo_Main"));

    UnloadForms();
    EXPECT_TRUE(platform::openForms(kOwner).isEmpty());
}

TEST_F(AssistantWindows, DrawTitleBands)
{
    platform::PictureBox box(nullptr, QStringLiteral("PicTitle"));
    // The size is in pixels, while the points read below are in twips: at 15 twips to the pixel,
    // (30, 630) is pixel (2, 42), inside the 60 rows.
    box.resize(400, 60);
    box.setBackColor(Qt::white);
    DrawTitle(box, QStringLiteral("会员中心"), 9, QColor(10, 20, 30), false);
    EXPECT_EQ(box.fillColor(), QColor(Qt::black));
    EXPECT_EQ(box.Point(30, 30), QColor(Qt::white)); // no band
    DrawTitle(box, QStringLiteral("会员中心"), 8, QColor(10, 20, 30), true);
    // The same point that was white without the band now has the passed colour; the point lower
    // down has another one, so the band is not a single fill.
    EXPECT_EQ(box.Point(30, 30), QColor(10, 20, 30));
    EXPECT_EQ(box.Point(30, 630), QColor(174, 158, 132));
    EXPECT_EQ(titleColour(3), QColor(79, 128, 149));
    EXPECT_EQ(titleColour(0x0000FF), QColor(255, 0, 0)); // a colour number: red + 256 green + 65536 blue
}

TEST_F(AssistantWindows, SideWindowsAndState)
{
    // No service is started in this test, so the music window has to open and show without waiting
    // for a page.
    globals().BaseURL = QStringLiteral("http://127.0.0.1:9");
    MusicBoxOpen(QString());
    ASSERT_NE(FrmPilo_Music::instance(), nullptr);
    EXPECT_TRUE(FrmPilo_Music::instance()->isVisible());
    StateToSub();
    EXPECT_EQ(globals().state, "SUB.");
}

TEST_F(AssistantWindows, WebWindowsPostOwnAddressesAndLoadForeignOnes)
{
    ScopedManualClock clock;
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    // The service's own address: posted.
    FrmPilo_WB* own = Pilo_UrlToGo(service.url("/qem/download.asp"), QString(), QStringLiteral("a=1"), false);
    ASSERT_NE(own, nullptr);
    // Both conditions are needed: the request is logged before the page has finished loading, and
    // the caption checked below is the title of the loaded page.
    ASSERT_TRUE(platform::waitUntil([&] { return !service.requestsTo("/qem/download.asp").isEmpty() && !own->WB->isLoading(); }, 30000));
    EXPECT_EQ(service.requestsTo("/qem/download.asp").value(0).method, "POST");
    // The caption strip keeps the opener's caption; the window's own caption is the page's title.
    EXPECT_EQ(own->vMyCap, "Korvane Helper 2011");
    EXPECT_EQ(own->caption(), "Download");
    // Once the own-domain list no longer names it, the same service is foreign: loaded plainly.
    platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QStringLiteral("korvane.com"));
    // The address still belongs to the same service; only the changed list makes it foreign. The
    // query is left out when the request is looked up, since requestsTo goes by the path.
    FrmPilo_WB* foreign = Pilo_UrlToGo(service.url("/test/2008/uninstall.asp?Ver=1"), QStringLiteral("外"), {}, false);
    ASSERT_NE(foreign, nullptr);
    ASSERT_TRUE(platform::waitUntil([&] { return !service.requestsTo("/test/2008/uninstall.asp").isEmpty() && !foreign->WB->isLoading(); }, 30000));
    EXPECT_EQ(service.requestsTo("/test/2008/uninstall.asp").value(0).method, "GET");
    EXPECT_EQ(foreign->vMyCap, "外");
    EXPECT_EQ(foreign->caption(), "Uninstall");
    // A failed ASSERT above returns before this line; the removal of the settings file in SetUp
    // then covers the next test.
    platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QVariant());
}

} // namespace

namespace {

TEST_F(AssistantWindows, TheHiddenLoaderWaitsForExactlyItsPage)
{
    ScopedManualClock clock;
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    auto* loader = new FrmFuncWB;
    loader->Load();
    QString html;
    // The call returns only once the page is there, so the html can be read straight away, and the
    // window stays invisible throughout.
    ASSERT_TRUE(loader->loadPage(service.url("/qem/download.asp"), QStringLiteral("a=1"), &html));
    EXPECT_TRUE(html.contains("The newest launcher")) << html.toStdString();
    EXPECT_EQ(service.requestsTo("/qem/download.asp").value(0).method, "POST");
    EXPECT_FALSE(loader->isVisible());

    // A page that never comes: given up after 20 seconds.
    service.hang(QStringLiteral("/slow.asp"), -1, 60000);
    // Both readings come from the manual clock, so the 20 seconds are counted on it and not in
    // real time.
    const qint64 start = clock->monotonicMs();
    EXPECT_FALSE(loader->loadPage(service.url("/slow.asp"), {}, &html));
    EXPECT_GE(clock->monotonicMs() - start, 20000);
    service.clearSwitches();
}

} // namespace

namespace {

TEST_F(AssistantWindows, KeysFormsAndTheCardOffer)
{
    EXPECT_TRUE(IsBlockedKey(116, false));
    EXPECT_TRUE(IsBlockedKey(65, true));
    EXPECT_FALSE(IsBlockedKey(27, false)); // Esc is left to the page
    EXPECT_GT(MaxFormWidth(), 0);
    EXPECT_LE(MaxFormWidth(), 15360);

    platform::WebPane pane;
    pane.resize(400, 300);
    pane.show();
    // The input's offset parents are the positioned div and then the body. The form is not
    // positioned, so it is no level of its own: level 1 holds no form, level 2 does, and level 11
    // lies beyond the chain.
    ASSERT_TRUE(pane.writeDocument(QStringLiteral("<html><body><form><div style=\"position:relative\">"
                                                  "<input id=i></div></form></body></html>")));
    // InFormAtLevel is given no element and starts from the focused one, so the input needs the
    // focus first.
    ASSERT_TRUE(pane.evaluate(QStringLiteral("document.getElementById('i').focus();true")).toBool());
    EXPECT_FALSE(InFormAtLevel(&pane, 1)); // the positioned block inside the form
    EXPECT_TRUE(InFormAtLevel(&pane, 2));  // the body holding the form
    EXPECT_FALSE(InFormAtLevel(&pane, 11));

    ScopedManualClock clock;
    platform::ShellRecorder shell;
    globals().BaseURL = QStringLiteral("http://127.0.0.1:9");
    form("FrmPilo_Main", false);
    // CardOfferShow does not return until its box is answered, so the key press has to be
    // scheduled beforehand. The timer looks for a shown, unanswered box every 10 ms and presses
    // the key once; with 3000 repeats it gives up after about 30 seconds.
    auto answer = [](int key) {
        std::function<void(int)> poll = [key, &poll](int left) {
            QTimer::singleShot(10, [key, left, &poll] {
                for (platform::Form* f : platform::openForms(kOwner))
                    if (auto* box = qobject_cast<common::TipBox*>(f); box && box->isPageShown() && !box->isAnswered()) {
                        box->pressKey(key);
                        return;
                    }
                if (left > 0)
                    poll(left - 1);
            });
        };
        poll(3000);
        CardOfferShow(QStringLiteral("http://example.org/card"));
    };
    // Esc sends the address to the system's browser, which the recorder catches. Enter opens it in
    // a web window instead, so the recorder's count stays at one.
    answer(common::TipBox::kEsc);
    EXPECT_EQ(shell.opened(), QStringList({"http://example.org/card"}));
    answer(common::TipBox::kEnter);
    EXPECT_EQ(shell.opened().size(), 1);
    ASSERT_NE(platform::findForm(QStringLiteral("FrmPilo_WB"), kOwner), nullptr);
    EXPECT_EQ(qobject_cast<FrmPilo_WB*>(platform::findForm(QStringLiteral("FrmPilo_WB"), kOwner))->vMyCap, "QEM专业心理测验充值卡");
}

} // namespace
