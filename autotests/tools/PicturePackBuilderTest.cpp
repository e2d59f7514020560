// The picture-pack builder: pictures turned over where asked, padded to their ends behind
// their image data (which a picture reader ignores), the ends written into the item texts, the
// wrap inflating back to the pack; and what it refuses.
#include "common/Inflate.h"
#include "tools/PicturePackBuilder.h"

#include <QImage>
#include <gtest/gtest.h>

using tools::BuiltPicturePack;
using tools::PackPicture;
using tools::Raster;

namespace {

// A picture whose left and right halves differ.
Raster twoHalves(int width, int height, int hue)
{
    Raster r(width, height, Raster::fromHsv(hue, 200, 200));
    r.drawRect(QRect(0, 0, width / 2, height), 0xffffff, 0xffffff);
    return r;
}

QImage pictureOf(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PicturePackBuilder, PicturesArePaddedToTheirEndsAndStoredTurnedOverWhereAsked)
{
    const Raster first = twoHalves(40, 30, 10);
    const Raster second = twoHalves(50, 20, 200);
    const std::optional<BuiltPicturePack> pack =
        tools::buildPicturePack({{first, false, 5000}, {second, true, 0}, {first, false, 12000}});
    ASSERT_TRUE(pack.has_value());
    ASSERT_EQ(pack->ends, (QList<qint64>{5000, pack->ends.at(1), 12000}));
    EXPECT_EQ(pack->bytes.size(), 12000);
    EXPECT_GT(pack->ends.at(1), 5000);

    // Each piece, padding and all, reads as its picture.
    const QImage a = pictureOf(pack->bytes.left(5000));
    const QImage b = pictureOf(pack->bytes.mid(5000, pack->ends.at(1) - 5000));
    const QImage c = pictureOf(pack->bytes.mid(pack->ends.at(1)));
    ASSERT_EQ(a.size(), QSize(40, 30));
    ASSERT_EQ(b.size(), QSize(50, 20));
    EXPECT_EQ(c, a);
    EXPECT_EQ(a.pixel(1, 1) & 0xffffff, 0xffffffu);
    EXPECT_EQ(b.pixel(48, 1) & 0xffffff, 0xffffffu); // the white half now on the right
    EXPECT_EQ(b.pixel(1, 1) & 0xffffff, second.pixel(48, 1));
    // The padding is zeros behind the image data.
    EXPECT_EQ(pack->bytes.at(4999), '\0');

    QByteArray inflated;
    const QByteArray wrapped = tools::wrapPicturePack(pack->bytes);
    ASSERT_EQ(common::inflateZlib(wrapped.mid(common::kPictureHeadBytes), &inflated, 1 << 20), common::InflateResult::Ok);
    EXPECT_EQ(inflated, pack->bytes);

    EXPECT_EQ(tools::itemTextsWithEnds(pack->ends.mid(0, 2), {QStringLiteral("4#5#6"), QStringLiteral("x"), QStringLiteral("y")}),
              (QStringList{QStringLiteral("5000$4#5#6"), QString::number(pack->ends.at(1)) + QStringLiteral("$x"), QStringLiteral("y")}));
}

TEST(PicturePackBuilder, AnEndThatLeavesNoRoomForItsPictureIsRefused)
{
    const Raster picture = twoHalves(40, 30, 90);
    const qint64 size = picture.png().size();
    QString why;
    EXPECT_FALSE(tools::buildPicturePack({{picture, false, size - 1}}, &why).has_value());
    EXPECT_TRUE(why.contains(QStringLiteral("picture 0"))) << why.toStdString();
    // An end before the previous picture's end cannot hold the picture either.
    EXPECT_FALSE(tools::buildPicturePack({{picture, false, 4000}, {picture, false, 3000}}).has_value());
    EXPECT_TRUE(tools::buildPicturePack({{picture, false, size}}).has_value());
}

TEST(PicturePackBuilder, TheFigurePuzzlePacksEndWhereTheirTableSays)
{
    // Practice sheet (4 rows) and formal sheet (24 rows) of 14 cells of 1657 twips.
    Raster practice(14 * 1657 / 15, 4 * 1657 / 15, 0xf0f0f0);
    Raster formal(14 * 1657 / 15, 24 * 1657 / 15, 0xf0f0f0);
    for (int k = 0; k < 14; ++k) {
        practice.drawEllipse(QRect(k * 110 + 10, 10, 90, 90), Raster::fromHsv(k * 25, 200, 180), 0);
        formal.drawRect(QRect(k * 110 + 10, 10 + (k % 24) * 110, 90, 90), Raster::fromHsv(k * 25, 200, 180), 0);
    }
    for (const qint64 end : {603138, 565687, 663546, 645114, 628914, 594945, 691242, 685125}) {
        SCOPED_TRACE(end);
        const std::optional<BuiltPicturePack> pack = tools::buildPicturePack({{practice, false, 59493}, {formal, false, end}});
        ASSERT_TRUE(pack.has_value());
        EXPECT_EQ(pack->bytes.size(), end);
        EXPECT_EQ(pictureOf(pack->bytes.left(59493)).size(), QSize(practice.width(), practice.height()));
        EXPECT_EQ(pictureOf(pack->bytes.mid(59493)).size(), QSize(formal.width(), formal.height()));
    }
}
