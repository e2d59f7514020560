// Forms: region, fade, title bar, topmost, drag, unload with query, registry, modal show, keys.
#include "platform/CodePage.h"
#include "platform/Form.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QWindow>
#include <QScreen>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// The first and last pixel of each row inside the rounded region of a W x H window: corners
// cut in steps of 2, 1 and 1 pixels, nothing in the outermost row and column.
bool insideRoundRegion(int x, int y, int W, int H)
{
    if (y < 1 || y > H - 2)
        return false;
    // Top and bottom rows are treated alike through the distance to the nearer edge: with H = 50,
    // y = 48 gives 1, the same as y = 1.
    const int fromTop = std::min(y, H - 1 - y);
    int first = 1;
    if (fromTop == 1)
        first = 5;
    else if (fromTop == 2)
        first = 3;
    else if (fromTop <= 4)
        first = 2;
    // With W = 100, row 1 runs from 5 to 94 and the middle rows from 1 to 98, so each row is
    // symmetric about the window's centre.
    const int last = W - 1 - first; // right edges lie one pixel further in
    return x >= first && x <= last;
}

// Collects each alpha a fade reports. The observer captures this object, so the destructor has to
// clear it; otherwise a later fade would write into a destroyed vector.
struct FadeLog {
    FadeLog()
    {
        setFadeObserver([this](QWidget*, int a) { alphas.push_back(a); });
    }
    ~FadeLog() { setFadeObserver({}); }
    std::vector<int> alphas;
};

// Sets the release that the system information reads and clears it on leaving the scope, also when
// an ASSERT ends the test early.
struct SysRelease {
    explicit SysRelease(const QString& release) { setSetting("SysInfo/Release", release); }
    ~SysRelease() { setSetting("SysInfo/Release", QString()); }
};

} // namespace

TEST(FormRegion, HundredByFiftyWindowHasItsCornersCutInStepsOfTwoOneOne)
{
    Form form("FrmMain");
    form.setScaleMode(ScaleMode::Twips);
    // 1500 x 750 twips at 15 twips per pixel make the 100 x 50 pixel window.
    form.Move(0, 0, 1500, 750);
    SetRoundRgn(&form);
    const QRegion mask = form.mask();
    ASSERT_FALSE(mask.isEmpty());
    int mismatches = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            if (mask.contains(QPoint(x, y)) != insideRoundRegion(x, y, 100, 50))
                ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // The top-left corner as rows: starts at 5, 3, 2, 2, 1.
    EXPECT_TRUE(mask.contains(QPoint(5, 1)));
    EXPECT_FALSE(mask.contains(QPoint(4, 1)));
    EXPECT_TRUE(mask.contains(QPoint(3, 2)));
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));
    EXPECT_TRUE(mask.contains(QPoint(2, 4)));
    EXPECT_FALSE(mask.contains(QPoint(1, 4)));
    EXPECT_TRUE(mask.contains(QPoint(1, 5)));
    EXPECT_EQ(form.scaleMode(), ScaleMode::Twips);
}

TEST(FormRegion, EdgeLinesAndCornerPixelsTakeTheFrameColours)
{
    const QColor dark(58, 90, 130), middle(82, 114, 157), light(104, 131, 164), pale(168, 187, 211);
    const QColor back(0, 0, 0);
    Form form("FrmMain");
    form.resize(100, 50);
    auto* pic = new PictureBox(&form, "PicPB");
    pic->resize(100, 50);
    for (Surface* s : {static_cast<Surface*>(&form), static_cast<Surface*>(pic)}) {
        s->setBackColor(back);
        SetRoundRgn(s);
        const int W = 100, H = 50;
        // Reads the surface's own drawing and not the screen, so pixels cut away by the mask can
        // be checked too.
        auto at = [s](int x, int y) { return QColor(s->image().pixel(x, y)); };
        // Edges: left x=0 from 4 to H-6, bottom y=H-3, right x=W-3, top y=0, from 4 to W-6.
        for (int y = 4; y <= H - 6; ++y) {
            EXPECT_EQ(at(0, y), dark) << y;
            EXPECT_EQ(at(W - 3, y), dark) << y;
        }
        for (int x = 5; x <= W - 7; ++x) {
            EXPECT_EQ(at(x, 0), dark) << x;
            EXPECT_EQ(at(x, H - 3), dark) << x;
        }
        // Neighbours of the frame lines keep the background: (0, 3) lies just above the left line,
        // x = 98 just outside the right line at 97, and y = 48 just below the bottom line at 47.
        EXPECT_EQ(at(0, 3), back);
        EXPECT_EQ(at(W - 2, 20), back);
        EXPECT_EQ(at(20, H - 2), back);
        // Offsets from the top left corner, mirrored for the other three around W - 3 and H - 3.
        // The entry (4, 0) is checked at (93, 0), (4, 47) and (93, 47) as well.
        const struct {
            int x, y;
            QColor c;
        } pattern[] = {{4, 0, dark}, {3, 1, middle}, {2, 1, dark}, {2, 2, light}, {1, 2, dark}, {1, 3, middle}, {1, 4, pale}};
        for (const auto& p : pattern) {
            EXPECT_EQ(at(p.x, p.y), p.c) << "top left " << p.x << "," << p.y;
            EXPECT_EQ(at(W - 3 - p.x, p.y), p.c) << "top right " << p.x << "," << p.y;
            EXPECT_EQ(at(p.x, H - 3 - p.y), p.c) << "bottom left " << p.x << "," << p.y;
            EXPECT_EQ(at(W - 3 - p.x, H - 3 - p.y), p.c) << "bottom right " << p.x << "," << p.y;
        }
        EXPECT_EQ(at(0, 0), back);
        EXPECT_EQ(at(3, 0), back);
    }
    EXPECT_FALSE(pic->mask().isEmpty());
}

TEST(FormFade, ShowingFromZeroToFullBy15PassesEighteenAlphasWhileEventsRun)
{
    // A 5.x release makes FormFade ramp whatever system the test runs on; with 4.19 it only shows
    // the window, as the next test checks.
    SysRelease release("5.10.0");
    FadeLog log;
    Form form("FrmInetB");
    int timerRuns = 0;
    QTimer::singleShot(0, [&] { ++timerRuns; });
    int step = 15;
    FormFade(&form, true, step, 0, 255);
    // The values 0, 15, 30 and so on to 255 are 255 / 15 + 1 = 18, both ends included.
    ASSERT_EQ(log.alphas.size(), 18u);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(log.alphas[i], 15 * i);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(step, 15);
    EXPECT_EQ(timerRuns, 1);

    // Hiding runs backwards and turns the caller's step round.
    log.alphas.clear();
    FormFade(&form, false, step, 0, 255);
    // The step is passed by reference and comes back with its sign changed, so a caller who reuses
    // the variable must reckon with -15 after hiding. The limits are still given as 0 and 255.
    EXPECT_EQ(step, -15);
    ASSERT_EQ(log.alphas.size(), 18u);
    EXPECT_EQ(log.alphas.front(), 255);
    EXPECT_EQ(log.alphas.back(), 0);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormFade, OldSystemOnlyShowsAndOddRampsBehave)
{
    FadeLog log;
    {
        // Kept in a block of its own, so that its destructor has cleared the setting before 6.1.0
        // is set; the other way round the later release would be wiped.
        SysRelease release("4.19.0");
        Form form("FrmLogin");
        int step = 15;
        FormFade(&form, true, step, 0, 255);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(log.alphas.empty());
    }
    SysRelease release("6.1.0");
    Form form("FrmLogin");
    // An alpha beyond a byte keeps the one before it.
    int step = 100;
    FormFade(&form, true, step, 0, 300);
    // 300 does not fit a byte, so the fourth step reports 200 again: the ramp still takes the
    // step, but the window keeps its last alpha.
    EXPECT_EQ(log.alphas, (std::vector<int>{0, 100, 200, 200}));
    // A zero step only sets the visibility instead of running for ever.
    log.alphas.clear();
    step = 0;
    FormFade(&form, false, step, 0, 255);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(log.alphas.empty());
}

TEST(FormFade, DownloadVariantRampsOnlyWhenToldAndProcessesNoEvents)
{
    FadeLog log;
    Form form("FrmInetB");
    int step = 15;
    FormFadeNoPump(&form, true, step, 0, 255, false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(log.alphas.empty());
    form.hide();
    int timerRuns = 0;
    QTimer::singleShot(0, [&] { ++timerRuns; });
    FormFadeNoPump(&form, true, step, 0, 255, true);
    EXPECT_EQ(log.alphas.size(), 18u);
    EXPECT_TRUE(form.isVisible());
    // The zero timer is due all through the fade, yet runs only in processEvents afterwards: the
    // ramp never returned to the event loop.
    EXPECT_EQ(timerRuns, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(timerRuns, 1);
}

TEST(FormHelpers, RemoveTitleBarKeepsThePlaceAndShrinksOnEveryCall)
{
    Form form("FrmMain");
    form.Move(1500, 900, 7005, 5230);
    form.show();
    RemoveTitleBar(&form);
    EXPECT_EQ(form.Left(), 1500);
    EXPECT_EQ(form.Top(), 900);
    EXPECT_EQ(form.Width(), 7005 - 90);
    EXPECT_EQ(form.Height(), 4860); // 5230 lands on 349 pixels (5235); less 370 is 324 pixels
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // Qt hides a widget when its window flags change, so the helper has to show it again.
    EXPECT_TRUE(form.isVisible());
    // A second call takes off another 90 and 370 twips, so calls add up. 4860 - 370 = 4490 is
    // 299.3 pixels, rounded to 299, which reads back as 4485.
    RemoveTitleBar(&form);
    EXPECT_EQ(form.Width(), 7005 - 180);
    EXPECT_EQ(form.Height(), 4485);
    EXPECT_EQ(form.Left(), 1500);
}

TEST(FormBorder, EachBorderGivesItsTitleBarButtonsAndSizing)
{
    struct Case {
        BorderStyle style;
        bool minButton;
        bool frameless, title, close, minimise, maximise, tool, fixed;
    };
    const Case cases[] = {
        {BorderStyle::None, false, true, false, false, false, false, false, false},
        {BorderStyle::FixedSingle, false, false, true, true, false, false, false, true},
        {BorderStyle::FixedSingle, true, false, true, true, true, false, false, true},
        {BorderStyle::Sizable, false, false, true, true, true, true, false, false},
        {BorderStyle::FixedDialog, false, false, true, true, false, false, false, true},
        {BorderStyle::FixedToolWindow, false, false, true, true, false, false, true, true},
        {BorderStyle::SizableToolWindow, false, false, true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Style times ten plus the button flag, so that the two FixedSingle rows can be told apart
        // in a failure.
        SCOPED_TRACE(int(c.style) * 10 + c.minButton);
        Form form("FrmReport");
        EXPECT_EQ(form.borderStyle(), BorderStyle::None); // every window starts without a frame
        form.Move(1500, 900, 6000, 4500);
        form.show();
        // Visibility, place and the topmost flag are set before the border, because changing the
        // border changes the window flags and could lose any of them.
        SetFormTopmost(&form, true);
        const QRect before = form.geometry();
        form.setBorderStyle(c.style, c.minButton);
        const Qt::WindowFlags f = form.windowFlags();
        EXPECT_EQ(form.borderStyle(), c.style);
        EXPECT_EQ(bool(f & Qt::FramelessWindowHint), c.frameless);
        EXPECT_EQ(bool(f & Qt::WindowTitleHint), c.title);
        EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), c.close);
        EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.maximise);
        // The window type is a value spread over several bits, and Qt::Tool shares bits with other
        // types; it has to be compared under the mask, not tested as a single flag.
        EXPECT_EQ((f & Qt::WindowType_Mask) == Qt::Tool, c.tool);
        EXPECT_EQ(form.hasFixedBorder(), c.fixed);
        // Place, size, visibility and the topmost band stay.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.geometry(), before);
        EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
        // A fixed border tells the window system one size only, and each size the program
        // gives the window becomes that size; other borders leave the user free to size it.
        ASSERT_NE(form.windowHandle(), nullptr);
        // Equal minimum and maximum sizes on the native window are what stop the user from
        // resizing it, so the test reads them there and not from the widget.
        const auto sizeHints = [&form] { return std::pair(form.windowHandle()->minimumSize(), form.windowHandle()->maximumSize()); };
        if (c.fixed)
            EXPECT_EQ(sizeHints(), std::pair(form.size(), form.size()));
        else
            EXPECT_NE(sizeHints().first, sizeHints().second);
        form.Move(1500, 900, 7500, 3000);
        // 7500 / 15 = 500 and 3000 / 15 = 200. For a fixed border both hints must follow, or the
        // window system would go on holding the window to its old size.
        EXPECT_EQ(form.size(), QSize(500, 200));
        if (c.fixed)
            EXPECT_EQ(sizeHints(), std::pair(QSize(500, 200), QSize(500, 200)));
        // Hidden and shown again (a new native window), the hints hold.
        form.hide();
        form.show();
        if (c.fixed)
            EXPECT_EQ(sizeHints(), std::pair(QSize(500, 200), QSize(500, 200)));
    }
}

TEST(FormBorder, TheBordersCloseButtonUnloadsAsAUserCloseThatTheWindowMayRefuse)
{
    QPointer<Form> form = new Form("FrmReport", "client");
    form->setBorderStyle(BorderStyle::FixedSingle);
    form->Show();
    std::vector<int> modes;
    bool refuse = true;
    QObject::connect(form, &Form::queryUnload, [&](bool* cancel, int mode) {
        modes.push_back(mode);
        *cancel = refuse;
    });
    // The window system's close button arrives as a close event of the window.
    QCloseEvent first;
    QApplication::sendEvent(form, &first);
    EXPECT_TRUE(form->isLoaded());
    EXPECT_TRUE(form->isVisible());
    refuse = false;
    QCloseEvent second;
    QApplication::sendEvent(form, &second);
    EXPECT_EQ(modes, (std::vector<int>{int(UnloadMode::UserClose), int(UnloadMode::UserClose)}));
    // Unloading takes effect at once, but the object lives on until deferred deletes are
    // processed. No event loop runs here, so they are sent by hand below, and only then does the
    // QPointer turn null.
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isLoaded());
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(FormHelpers, TopmostSwitchesWithoutMovingOrHiding)
{
    Form form("FrmInetB");
    form.Move(1800, 1800, 6165, 3435);
    form.show();
    const QRect before = form.geometry();
    SetFormTopmost(&form, true);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), before);
    SetFormTopmost(&form, false);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), before);
    // A hidden window stays hidden.
    form.hide();
    SetFormTopmost(&form, true);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormHelpers, DragByTheBodyFollowsTheMouseUntilTheButtonComesUp)
{
    Form form("FrmMain");
    form.Move(1500, 1500, 3000, 3000);
    form.show();
    QObject::connect(&form, &Surface::mouseDown, [&form] { ObjectDragMove(&form); });
    const QPoint start = form.pos();
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(10, 10));
    const QPointF pressed = Surface::lastPressGlobalPosition();
    // delta counts from the press, not from the previous move. After (30, 20) a move of (-5, 40)
    // must therefore land at start + (-5, 40) and not at start + (25, 60).
    auto move = [&](QPointF delta, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(10, 10) + delta, pressed + delta, Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&form, &e);
    };
    move(QPointF(30, 20), Qt::LeftButton);
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
    move(QPointF(-5, 40), Qt::LeftButton);
    EXPECT_EQ(form.pos(), start + QPoint(-5, 40));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 50), pressed + QPointF(-5, 40), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &up);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This move still claims that the left button is down, so only the release seen before can
    // have ended the drag.
    move(QPointF(100, 100), Qt::LeftButton);
    EXPECT_EQ(form.pos(), start + QPoint(-5, 40));
}

TEST(FormUnload, QueryUnloadCancelsTheUsersCloseAndTheProgramsUnloadPasses)
{
    QPointer<Form> form = new Form("FrmInetB", "downloader");
    form->Show();
    std::vector<int> modes;
    int unloads = 0;
    QObject::connect(form, &Form::queryUnload, [&](bool* cancel, int mode) {
        modes.push_back(mode);
        if (mode == int(UnloadMode::UserClose))
            *cancel = true;
    });
    QObject::connect(form, &Form::unloaded, [&] { ++unloads; });
    form->close();
    EXPECT_TRUE(form->isLoaded());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(findForm("FrmInetB", "downloader"), form.data());
    EXPECT_FALSE(form->Unload(UnloadMode::UserClose));
    EXPECT_TRUE(form->Unload());
    // close() and Unload(UserClose) ask with mode 0, the plain Unload() with 1. unloaded fires
    // once, since the first two were cancelled.
    EXPECT_EQ(modes, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(findForm("FrmInetB"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(FormUnload, HandlerThatUnloadsTheFormItselfWhileCancellingTheCloseLeavesItUnloaded)
{
    // The download window's close asks, and on Yes cancels the job, which unloads the window.
    QPointer<Form> form = new Form("FrmInetB", "downloader");
    form->Show();
    QObject::connect(form, &Form::queryUnload, [&](bool* cancel, int mode) {
        if (mode == int(UnloadMode::UserClose)) {
            // Unload is entered from within the close's own question. The cancel set afterwards
            // applies to the outer close alone and must not bring the form back.
            form->Unload(UnloadMode::Code);
            *cancel = true;
        }
    });
    form->close();
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isLoaded());
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(FormUnload, RegistryFindsFormsByNameAndUnloadsOneOwnersFormsAtOnce)
{
    QPointer<Form> a = new Form("FrmFace", "tests");
    QPointer<Form> b = new Form("FrmTest022", "tests");
    QPointer<Form> c = new Form("FrmMainClient", "client");
    std::vector<QString> loadedNames;
    auto conn = QObject::connect(FormRegistry::instance(), &FormRegistry::formLoaded,
                                 [&](Form* f) { loadedNames.push_back(f->name()); });
    int loads = 0;
    QObject::connect(b, &Form::loaded, [&] { ++loads; });
    b->Show();
    b->Show();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(loadedNames, (std::vector<QString>{"FrmTest022"}));
    // The registry outlives this test, while the lambda writes to a local vector.
    QObject::disconnect(conn);

    const QList<Form*> tests = openForms("tests");
    ASSERT_EQ(tests.size(), 2);
    EXPECT_EQ(tests.at(0), b.data()); // newest first
    EXPECT_EQ(findForm("FrmMainClient"), c.data());
    EXPECT_EQ(findForm("FrmMainClient", "tests"), nullptr);

    // One window refuses; only force takes it down, at once.
    QObject::connect(a, &Form::queryUnload, [](bool* cancel, int) { *cancel = true; });
    // The result counts the forms that stay: b goes and a refuses, so 1. With force the refusal no
    // longer protects a, which is deleted before the call returns, without waiting for deferred
    // deletes.
    EXPECT_EQ(unloadForms("tests"), 1);
    EXPECT_TRUE(a->isLoaded());
    EXPECT_FALSE(b->isLoaded());
    EXPECT_EQ(unloadForms("tests", UnloadMode::Code, true), 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c->isLoaded());
    // Deleting a form directly must take it out of the registry too, or openForms would return a
    // dangling pointer.
    delete c.data();
    EXPECT_TRUE(openForms("client").isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FormShow, ModalShowReturnsWhenTheFormHidesOrUnloadsWhileTimersRun)
{
    Form pause("FrmPause");
    // The form is a local variable, so unloading must not schedule its deletion.
    pause.setDeleteOnUnload(false);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        EXPECT_TRUE(pause.isShownModal());
        if (ticks == 3) {
            timer.stop();
            // Hiding is what lets Show(true) return. The timer is stopped first, so the count
            // stays at exactly 3.
            pause.Hide();
        }
    });
    timer.start();
    pause.Show(true);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(pause.isShownModal());
    EXPECT_FALSE(pause.isVisible());
    // Modality is taken back on return, so that a later plain Show() does not block other windows.
    EXPECT_EQ(pause.windowModality(), Qt::NonModal);

    // Unloaded (and deleted) from inside its own modal show.
    QPointer<Form> tip = new Form("FrmTip");
    QTimer::singleShot(5, [&] { tip->Unload(); });
    tip->Show(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());

    // A form kept after unloading loads again when shown.
    ticks = 0;
    pause.Unload();
    EXPECT_FALSE(pause.isLoaded());
    pause.Show();
    EXPECT_TRUE(pause.isLoaded());
    EXPECT_EQ(findForm("FrmPause"), &pause);
}

TEST(FormShow, HiddenWindowLetsGoOfItsScreenCopyAndShowsItsDrawingWhenShownAgain)
{
    auto form = std::make_unique<Form>("FrmInetB", "downloader");
    form->resize(120, 80);
    form->setBackColor(QColor(200, 0, 0));
    form->Show();
    // What the screen shows of the window: the colour of a pixel well inside it.
    const auto shown = [&] {
        // Reads what the window system displays, not the form's own picture. A failed grab gives
        // an invalid colour, which equals none of the expected ones, so the waiting just goes on.
        const QImage grab = QGuiApplication::primaryScreen()->grabWindow(form->winId()).toImage();
        return grab.isNull() ? QColor() : QColor(grab.pixel(60, 40));
    };
    ASSERT_TRUE(waitUntil([&] { return shown() == QColor(200, 0, 0); }, 10000));
    ASSERT_EQ(form->backingStore()->size(), QSize(120, 80));

    // A box drawn on the window is packed while it is hidden and read back the same.
    form->setScaleMode(ScaleMode::Pixels);
    form->Line(10, 10, 50, 30, QColor(0, 150, 0), LineKind::FilledBox);
    form->Hide();
    // One pixel is kept: never an empty size, which the X server would be asked for as a
    // picture of 65535 x 65535.
    EXPECT_EQ(form->backingStore()->size(), QSize(1, 1));
    // 120 x 80 = 9600 bytes is one byte per pixel, a quarter of the 38400 that a 32-bit picture
    // takes, so the drawing must really be packed.
    EXPECT_LE(form->heldDrawingBytes(), 120 * 80);
    EXPECT_EQ(form->Point(30, 20), QColor(0, 150, 0));
    EXPECT_EQ(form->Point(60, 40), QColor(200, 0, 0));
    // Drawn while hidden; shown again, the screen has the window's drawing as it is now.
    form->setBackColor(QColor(0, 0, 200));
    form->Show();
    EXPECT_TRUE(waitUntil([&] { return shown() == QColor(0, 0, 200); }, 10000)) << shown().name().toStdString();
    EXPECT_EQ(form->backingStore()->size(), QSize(120, 80));
    // Unload schedules a deferred delete while the unique_ptr still owns the object. The
    // unique_ptr destroys it first at the end of the test, and Qt drops the pending event with it.
    form->Unload();
}

TEST(FormKeys, KeyPreviewSeesTheControlsKeysFirstOnceEachAndMaySwallowThem)
{
    Form form("FrmTest022");
    form.setKeyPreview(true);
    auto* edit = new QLineEdit(&form);
    form.show();
    std::vector<int> downs, ups, presses;
    QObject::connect(&form, &Form::keyDown, [&](int* code, int) {
        downs.push_back(*code);
        // Setting the code to 0 swallows the key: B gives no keyPress and no letter in the edit,
        // yet its keyUp still arrives.
        if (*code == 'B')
            *code = 0;
    });
    QObject::connect(&form, &Form::keyUp, [&](int* code, int) { ups.push_back(*code); });
    QObject::connect(&form, &Form::keyPress, [&](int* ascii) { presses.push_back(*ascii); });
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_B);
    QTest::keyClick(edit, Qt::Key_D);
    EXPECT_EQ(edit->text(), "ad");
    // Key codes name the key, hence 65 for A, while keyPress gives the typed character, hence 97
    // for "a". Each key must appear once, even though Qt passes an event that a control ignores on
    // to its parent.
    EXPECT_EQ(downs, (std::vector<int>{65, 66, 68}));
    EXPECT_EQ(presses, (std::vector<int>{97, 100}));
    EXPECT_EQ(ups, (std::vector<int>{65, 66, 68}));

    // Without preview, keys that a control leaves reach the form all the same.
    Form plain("FrmTest021");
    auto* pic = new PictureBox(&plain, "PicShow");
    plain.show();
    std::vector<int> plainDowns;
    QObject::connect(&plain, &Form::keyDown, [&](int* code, int) { plainDowns.push_back(*code); });
    QTest::keyClick(pic, Qt::Key_Escape);
    QTest::keyClick(&plain, Qt::Key_F5);
    EXPECT_EQ(plainDowns, (std::vector<int>{27, 116}));
}

TEST(FormKeys, ClassicKeyNumbers)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        // code is the key and ascii the character, with -1 for a key that types nothing. The two
        // number ranges overlap: 97 is the character "a" but also the key 1 on the keypad, whose
        // character is 49.
        int code, ascii;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 65, 97},
        {Qt::Key_G, Qt::ShiftModifier, "G", 71, 71},
        {Qt::Key_F5, Qt::NoModifier, "", 116, -1},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27, 27},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13, 13},
        {Qt::Key_1, Qt::KeypadModifier, "1", 97, 49},
        {Qt::Key_Down, Qt::NoModifier, "", 40, -1},
        {0x4E2D, Qt::NoModifier, QString(QChar(0x4E2D)), 0, codepage::charCode(QChar(0x4E2D))},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(classicKeyCode(&e), c.code) << c.key;
        EXPECT_EQ(classicKeyAscii(&e), c.ascii) << c.key;
    }
    // The table row takes its expected value from charCode itself, so the sign is checked here
    // separately.
    EXPECT_LT(codepage::charCode(QChar(0x4E2D)), 0); // a double-byte character reads negative
}
