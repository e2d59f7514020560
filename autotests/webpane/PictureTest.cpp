// Pictures of windows as the member sees them: web panes show their pages.
#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ReviewScreen.h"
#include "support/ScopedClock.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The three colours differ so that a single pixel tells which layer was drawn there. kPageColour
// must stay equal to the background in kPage: 30, 90, 200 is #1e5ac8.
const QColor kWindowColour(240, 220, 160);
const QColor kPageColour(30, 90, 200);
const QColor kCoverColour(200, 30, 30);

// A page in kPageColour with a line of text on it.
const QString kPage = QStringLiteral("<html><body style='margin:0;background:#1e5ac8;color:#fff;font-size:30px'>"
                                     "<p>第一页 page</p></body></html>");

void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a plain child widget such as the cover would not paint its palette's Window
    // colour and the pane would show through it.
    widget->setAutoFillBackground(true);
}

// A window with a web pane at (20, 20, 300 x 200) and a widget over the pane's lower right
// corner at (250, 150, 100 x 100).
struct PaneWindow {
    PaneWindow()
    {
        window.setObjectName(QStringLiteral("FrmPaneWindow"));
        fill(&window, kWindowColour);
        window.resize(400, 300);
        pane = new WebPane(&window);
        pane->setObjectName(QStringLiteral("WB"));
        pane->setGeometry(20, 20, 300, 200);
        // Created after the pane, so it stacks above its sibling. The window, as parent, deletes
        // both.
        cover = new QWidget(&window);
        fill(cover, kCoverColour);
        cover->setGeometry(250, 150, 100, 100);
        window.show();
    }
    QWidget window;
    WebPane* pane = nullptr;
    QWidget* cover = nullptr;
};

// Percent-encoding keeps the # of the page's colours from starting a URL fragment, and carries the
// Chinese text as UTF-8 bytes. The result is pure ASCII, so fromLatin1 loses nothing.
QUrl dataUrl(const QString& html)
{
    return QUrl(QStringLiteral("data:text/html;charset=utf-8,") + QString::fromLatin1(html.toUtf8().toPercentEncoding()));
}

} // namespace

TEST(WindowPicture, EachPaneShowsItsPageOnceDrawnWhereNoWidgetCoversIt)
{
    ScopedManualClock clock;
    const struct {
        const char* how;
        // A failed ASSERT inside one of these functions returns from that function only; the loop
        // body still goes on to take the picture.
        std::function<void(WebPane*)> show;
    } cases[] = {
        // Asked for while the page is still on its way: the picture waits for it.
        {"a page being loaded", [](WebPane* p) { p->navigate(dataUrl(kPage)); }},
        {"a written document", [](WebPane* p) { ASSERT_TRUE(p->writeDocument(kPage)); }},
        {"a document with script off", [](WebPane* p) { ASSERT_TRUE(p->writeInertDocument(kPage)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PaneWindow w;
        c.show(w.pane);
        const WindowPicture picture = takeWindowPicture(&w.window);
        ASSERT_EQ(picture.image.size(), QSize(400, 300));
        ASSERT_EQ(picture.panes.size(), 1);
        EXPECT_EQ(picture.panes[0].pane, w.pane);
        EXPECT_TRUE(picture.panes[0].painted);
        // The pane spans x 20-319 and y 20-219, the cover starts at (250, 150), so a 70 x 70
        // corner is cut out of the shown region.
        EXPECT_EQ(picture.panes[0].shown, QRegion(20, 20, 300, 200) - QRegion(250, 150, 100, 100));
        const QImage& image = picture.image;
        // The three points lie in the pane below its text, in the corner where cover and pane
        // overlap, and outside both.
        EXPECT_EQ(image.pixelColor(25, 190), kPageColour);
        EXPECT_EQ(image.pixelColor(300, 200), kCoverColour);
        EXPECT_EQ(image.pixelColor(5, 5), kWindowColour);
        EXPECT_FALSE(isOneColour(image, picture.panes[0].shown)) << "the page's text shows";
    }

    // A hidden pane is not in the picture.
    PaneWindow w;
    w.pane->hide();
    EXPECT_TRUE(takeWindowPicture(&w.window).panes.isEmpty());
}

TEST(WindowPicture, AFormsSnapshotShowsItsPanesPage)
{
    ScopedManualClock clock;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("QEM_SNAPSHOT_DIR", dir.path().toLocal8Bit());
    QString file;
    {
        Form form(QStringLiteral("FrmWithPane"));
        // Move counts 15 units to a pixel here: 4500 x 3000 gives the 300 x 200 picture checked
        // below.
        form.Move(0, 0, 4500, 3000);
        auto* pane = new WebPane(&form);
        pane->setGeometry(10, 10, 200, 150);
        pane->navigate(dataUrl(kPage));
        form.Show();
        file = form.saveSnapshot(QStringLiteral("page"));
    }
    // Unset before the next assertion, which would otherwise leave the test early with the
    // variable still set for later tests.
    qunsetenv("QEM_SNAPSHOT_DIR");
    ASSERT_FALSE(file.isEmpty());
    const QImage picture(file);
    ASSERT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(picture.pixelColor(15, 140), kPageColour);
}

TEST(ReviewPicture, ABlankPaneOrAOneColourWindowFailsTheTestThatSavesItUnlessMeant)
{
    ScopedManualClock clock;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        PaneWindow w;
        ASSERT_TRUE(w.pane->writeDocument(QStringLiteral("<html><body style='background:#fff'></body></html>")));
        // Passes only when the call raises exactly one non-fatal failure containing this text; the
        // names in it are the object names set in PaneWindow.
        EXPECT_NONFATAL_FAILURE(saveReviewPicture(&w.window, dir.filePath(QStringLiteral("blank.png"))),
                                "the web pane WB of the window FrmPaneWindow shows one colour");
        // The same blank page is accepted once its pane is listed as meant.
        EXPECT_FALSE(saveReviewPicture(&w.window, dir.filePath(QStringLiteral("gap.png")), {.panes = {w.pane}}).isEmpty());
        ASSERT_TRUE(w.pane->writeDocument(kPage));
        EXPECT_FALSE(saveReviewPicture(&w.window, dir.filePath(QStringLiteral("page.png"))).isEmpty());
    }
    QWidget black;
    black.setObjectName(QStringLiteral("FrmBlack"));
    fill(&black, Qt::black);
    black.resize(200, 100);
    black.show();
    EXPECT_NONFATAL_FAILURE(saveReviewPicture(&black, dir.filePath(QStringLiteral("black.png"))),
                            "the window FrmBlack is one colour (#000000)");
    EXPECT_FALSE(saveReviewPicture(&black, dir.filePath(QStringLiteral("meant.png")), {.window = true}).isEmpty());
}

TEST(WindowPicture, OneColourIsEveryPixelOfTheAreaAlike)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(isOneColour(image));
    // One step in one channel of one corner pixel is enough: the comparison has no tolerance.
    image.setPixelColor(9, 9, QColor(254, 255, 255));
    EXPECT_FALSE(isOneColour(image));
    // The two rectangles together cover all but (9, 9), yet their bounding box is the whole image,
    // so the check must follow the region's exact shape.
    EXPECT_TRUE(isOneColour(image, QRegion(0, 0, 9, 10) + QRegion(0, 0, 10, 9)));
    EXPECT_FALSE(isOneColour(image, QRegion(5, 5, 5, 5)));
}
