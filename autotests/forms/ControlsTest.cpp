// Picture buttons and self-sizing labels.
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/PictureButton.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// One flat colour per face lets the test tell which picture is drawn by reading a single pixel.
QImage solid(const QColor& c)
{
    // The size matches the button below: 195 twips at 15 twips a pixel are 13 pixels, so pixel (6,
    // 6) is the centre.
    QImage img(13, 13, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
} // namespace

TEST(PictureButton, ShowsTheFaceOfItsStateAndClicksOnlyWhenReleasedInside)
{
    Form form("FrmMain");
    form.resize(200, 100);
    auto* close = new PictureButton(&form, "CmdClose");
    close->Move(300, 300, 195, 195);
    const QColor normal(10, 10, 10), hover(0, 200, 0), pressed(200, 0, 0), disabled(128, 128, 128);
    close->setFacePicture(PictureButton::Face::Normal, solid(normal));
    close->setFacePicture(PictureButton::Face::Pressed, solid(pressed));
    form.show();
    QSignalSpy clicks(close, &Surface::clicked);
    // Reads the image afresh on each call, so every check sees the state at that moment.
    auto centre = [&] { return QColor(close->image().pixel(6, 6)); };
    EXPECT_EQ(centre(), normal);

    // No hover picture: the normal one stands in.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(close, &enter);
    EXPECT_EQ(close->face(), PictureButton::Face::Hover);
    EXPECT_EQ(centre(), normal);
    // No event follows, so a new picture for the face in view has to show at once.
    close->setFacePicture(PictureButton::Face::Hover, solid(hover));
    EXPECT_EQ(centre(), hover);

    QTest::mousePress(close, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(close->face(), PictureButton::Face::Pressed);
    EXPECT_EQ(centre(), pressed);
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer is still inside after the release, so the face falls back to Hover, not Normal.
    EXPECT_EQ(close->face(), PictureButton::Face::Hover);
    EXPECT_EQ(clicks.count(), 1);

    // Pressed, then let go outside: no click.
    QTest::mousePress(close, Qt::LeftButton, {}, QPoint(5, 5));
    // (40, 40) lies outside the 13 x 13 button, so the press is dropped and the hover ends with
    // it.
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(close->face(), PictureButton::Face::Normal);

    close->setFacePicture(PictureButton::Face::Disabled, solid(disabled));
    close->setEnabled(false);
    EXPECT_EQ(centre(), disabled);
    // The release outside ended the hover, so enabling leads back to Normal.
    close->setEnabled(true);
    EXPECT_EQ(centre(), normal);

    // A painter replaces the pictures and learns the face.
    QList<PictureButton::Face> painted;
    close->setFacePainter([&](PictureButton& b, PictureButton::Face f) {
        painted.append(f);
        b.Line(0, 0, b.ScaleWidth(), b.ScaleHeight(), Qt::yellow, LineKind::FilledBox);
    });
    EXPECT_EQ(centre(), QColor(Qt::yellow));
    close->setEnabled(false);
    // Only the last entry is checked, which leaves the number of repaints open.
    EXPECT_EQ(painted.last(), PictureButton::Face::Disabled);
}

TEST(Label, SizesItselfToItsCaptionAndMeasuresLikeTheSurfaces)
{
    Form form("FrmMain");
    auto* lbl = new Label(&form, "lblSB");
    lbl->setFontName("Tahoma");
    lbl->setFontSize(8.25);
    lbl->setFontBold(true);
    lbl->setAutoSize(true);
    lbl->setCaption("5% Initializing ...");
    const double w = lbl->Width();
    EXPECT_GT(w, 0);
    EXPECT_EQ(w, measureTextTwips(lbl->font(), "5% Initializing ...").width());
    // Auto-sizing must follow each caption change, not just the first.
    lbl->setCaption("100% Initializing ...");
    EXPECT_GT(lbl->Width(), w);
    // The same text printed on a surface in the same font is as wide.
    form.setDrawFont(lbl->font());
    EXPECT_EQ(form.TextWidth("100% Initializing ..."), lbl->Width());
    // One line's height does not depend on its letters, so "x" can stand for the caption.
    EXPECT_EQ(form.TextHeight("x"), lbl->Height());
    lbl->Move(900, 1290);
    // Twips become pixels at 15 to 1: 900 / 15 = 60 and 1290 / 15 = 86.
    EXPECT_EQ(lbl->pos(), QPoint(60, 86));
}
