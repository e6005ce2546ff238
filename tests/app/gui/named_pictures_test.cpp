/*
 * Checks the named picture accessors. Each must give a non-null pixmap with alpha at its listed
 * size and have a double-size @2x resource. Repeated calls must hand back the same pixmap, and
 * each picture must differ from every other of the same size. kPictures pairs each accessor with
 * its name and expected size through the PICTURE macro. The NamedPictureSlot tests cover
 * loadPictureOnce, which fills a caller's pixmap slot from a file: it tries again while the slot
 * is still empty, then keeps what it found.
 */
#include "app/gui/named_pictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// name is the accessor's own identifier as text, used in failure messages and to build the @2x
// resource path.
struct NamedPicture {
    const char *name;
    QPixmap (*accessor)();
    int width;
    int height;
};

// #name stringises the accessor, so an entry's name and function always match.
#define PICTURE(name, width, height) NamedPicture{#name, name, width, height}

const NamedPicture kPictures[] = {
    PICTURE(Icon_Recipient_Generic, 16, 16), PICTURE(Icon_OK_Thick, 16, 16),
    PICTURE(Icon_KO_Thick, 16, 16), PICTURE(IconAlert, 16, 16),
    PICTURE(Icon_Refresh, 16, 16), PICTURE(Icon_Cards, 16, 16),
    PICTURE(IconUser, 16, 16), PICTURE(Icon_Good_45x45, 45, 45),
    PICTURE(Icon_Bad_45x45, 45, 45), PICTURE(Icon_UnableToTest_45x45, 45, 45),
    PICTURE(Icon_DropZone, 111, 113), PICTURE(Icon_DropZone_DragOver, 111, 113),
    PICTURE(IconUnplugged, 22, 11), PICTURE(IconPlugged, 22, 11),
    PICTURE(Btn_Run_Blue, 32, 32), PICTURE(Btn_Stop_Red, 32, 32),
    PICTURE(Btn_Reset_Orange, 32, 32), PICTURE(Btn_Import_Green, 32, 32),
    PICTURE(Btn_Export_Green, 32, 32), PICTURE(Btn_Delete_Red, 32, 32),
    PICTURE(Btn_Search_Brown, 32, 32), PICTURE(Btn_Support_Blue, 32, 32),
    PICTURE(Btn_Prefs, 32, 32), PICTURE(Btn_Prefs_Advanced_Blue, 32, 32),
    PICTURE(Btn_Prefs_Rules_Red, 32, 32), PICTURE(Icon_Add_Deactivated, 16, 16),
    PICTURE(Icon_Add_Activated, 16, 16), PICTURE(Icon_Add_Pressed, 16, 16),
    PICTURE(Icon_Remove_Deactivated, 16, 16), PICTURE(Icon_Remove_Activated, 16, 16),
    PICTURE(Icon_Remove_Pressed, 16, 16), PICTURE(Icon_DoubleArrow, 9, 12),
    PICTURE(Icon_Menu_TextFile, 16, 16), PICTURE(Icon_Menu_License_Show, 16, 16),
    PICTURE(Icon_Menu_License_ResetPrefs, 16, 16), PICTURE(Icon_App_128x128, 128, 128),
    PICTURE(Icon_App_Default, 128, 128), PICTURE(LogoOrvenal, 90, 20),
    PICTURE(LogoOrvenal_Inverted, 90, 20), PICTURE(Btn_small_others, 26, 18),
    PICTURE(Icon_Star_Rating_on, 23, 23), PICTURE(Icon_Star_Rating_blue, 23, 23),
    PICTURE(Icon_Star_Rating_off, 23, 23),
};

#undef PICTURE

} // namespace

TEST(NamedPictures, ThereAreFortyThree)
{
    // The fixed count catches a picture dropped from, or added to, the table.
    EXPECT_EQ(std::size(kPictures), 43u);
}

TEST(NamedPictures, EveryPictureLoadsAtItsSize)
{
    for (const NamedPicture &picture : kPictures) {
        const QPixmap pixmap = picture.accessor();
        ASSERT_FALSE(pixmap.isNull()) << picture.name;
        EXPECT_EQ(pixmap.size(), QSize(picture.width, picture.height)) << picture.name;
        EXPECT_TRUE(pixmap.hasAlphaChannel()) << picture.name;
    }
}

TEST(NamedPictures, EveryPictureHasItsDoubleSizeVariant)
{
    Icon_OK_Thick(); // registers the pictures' resources
    for (const NamedPicture &picture : kPictures) {
        const QPixmap twice(QStringLiteral(":/pictures/%1@2x.png").arg(QLatin1String(picture.name)));
        EXPECT_EQ(twice.size(), QSize(2 * picture.width, 2 * picture.height)) << picture.name;
    }
}

TEST(NamedPictures, SuccessiveCallsShareOnePicture)
{
    for (const NamedPicture &picture : kPictures)
        EXPECT_EQ(picture.accessor().cacheKey(), picture.accessor().cacheKey()) << picture.name;
}

TEST(NamedPictures, PicturesAreDistinct)
{
    // No two accessors hand out the same drawing (a copy-and-paste slip).
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        const QImage first = kPictures[i].accessor().toImage();
        for (size_t j = i + 1; j < std::size(kPictures); ++j) {
            // Only pictures of equal size are compared, since images of different sizes can never
            // compare equal.
            if (kPictures[j].width == kPictures[i].width && kPictures[j].height == kPictures[i].height) {
                EXPECT_NE(first, kPictures[j].accessor().toImage())
                    << kPictures[i].name << " and " << kPictures[j].name;
            }
        }
    }
}

TEST(NamedPictureSlot, MissingPictureIsLookedForAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("late.png"));
    QPixmap slot;
    // The file does not exist yet, so the call returns a null pixmap and leaves the slot empty for
    // a later try.
    EXPECT_TRUE(namedpictures::loadPictureOnce(slot, path).isNull());
    EXPECT_TRUE(slot.isNull());

    ASSERT_TRUE(Icon_Cards().save(path, "PNG"));
    // Once the file exists, the next call on the same slot loads it at its 16 x 16 size.
    const QPixmap found = namedpictures::loadPictureOnce(slot, path);
    EXPECT_EQ(found.size(), QSize(16, 16));

    ASSERT_TRUE(QFile::remove(path));
    // After the file is removed, the slot still returns the same pixmap, so a found picture is
    // never read again.
    EXPECT_EQ(namedpictures::loadPictureOnce(slot, path).cacheKey(), found.cacheKey()) << "kept once found";
}

TEST(NamedPictureSlot, SlotsAreIndependent)
{
    QTemporaryDir dir;
    QPixmap missing;
    QPixmap present;
    const QString path = dir.filePath(QStringLiteral("one.png"));
    ASSERT_TRUE(IconUser().save(path, "PNG"));
    EXPECT_FALSE(namedpictures::loadPictureOnce(present, path).isNull());
    // Each slot is filled on its own: the missing file leaves its slot null while the other stays
    // filled.
    EXPECT_TRUE(namedpictures::loadPictureOnce(missing, dir.filePath(QStringLiteral("none.png"))).isNull());
    EXPECT_FALSE(present.isNull());
}
