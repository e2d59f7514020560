// Pictures of the windows a program shows, for runs without a display.
#include "platform/Form.h"
#include "platform/Wait.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FormSnapshot, AFormSavesItsPictureWhenShownAndWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Created while the test has not yet set the variable, this form must return an empty path.
    platform::Form off(QStringLiteral("FrmQuiet"));
    off.Move(0, 0, 1500, 900);
    off.Show();
    // Runs the event loop briefly after showing the form.
    platform::pumpFor(50);
    EXPECT_TRUE(off.saveSnapshot(QStringLiteral("x")).isEmpty()) << "no pictures unless asked for";

    // Set before the second form is created and shown, so that its first showing already saves a
    // picture.
    qputenv("QEM_SNAPSHOT_DIR", dir.path().toLocal8Bit());
    platform::Form form(QStringLiteral("FrmPicture"));
    form.Move(0, 0, 3000, 1500);
    form.setBackColor(QColor(10, 200, 30));
    form.Show();
    platform::pumpFor(50);
    const QString asked = form.saveSnapshot(QStringLiteral("stage"));
    form.Hide();
    EXPECT_TRUE(form.saveSnapshot(QStringLiteral("hidden")).isEmpty());
    // Cleared before the assertions below, since a failing ASSERT returns at once and would leave
    // the variable set for later tests.
    qunsetenv("QEM_SNAPSHOT_DIR");

    const QStringList files = QDir(dir.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
    // Exactly two files also means that the quiet form and the request on the hidden form wrote
    // nothing here.
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].endsWith("-FrmPicture-shown.png"));
    EXPECT_TRUE(files[1].endsWith("-FrmPicture-stage.png"));
    EXPECT_EQ(asked, dir.filePath(files[1]));
    const QImage picture(asked);
    // 3000 x 1500 twips at 15 to a pixel.
    ASSERT_EQ(picture.size(), QSize(200, 100));
    EXPECT_EQ(picture.pixelColor(100, 50), QColor(10, 200, 30));
}
