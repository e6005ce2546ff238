/*
 * Defines one accessor per named picture through a macro. Each accessor keeps a heap slot that is
 * never freed. While the slot is null, a call registers the pictures resource (at most once per
 * process) and loads ":/pictures/<name>.png" into the slot. A picture that fails to load leaves
 * the slot null, so the next call tries again.
 */
#include "app/gui/named_pictures.h"

// The resources of a static library are registered by hand, once.
static void initPictureResources()
{
    static bool registered = false;
    if (registered)
        return;
    // The flag is set before Q_INIT_RESOURCE, so every later call returns at once.
    registered = true;
    Q_INIT_RESOURCE(pictures);
}

namespace namedpictures {

QPixmap loadPictureOnce(QPixmap &slot, const QString &path)
{
    // A null slot means either not loaded yet or not found, so a missing file is read again on
    // each call.
    if (slot.isNull())
        slot = QPixmap(path);
    return slot;
}

} // namespace namedpictures

namespace {

QPixmap namedPicture(QPixmap &slot, const char *name)
{
    // Only an empty slot needs the resources, so a loaded picture skips the registration check
    // entirely.
    if (slot.isNull())
        initPictureResources();
    // The macro passes #name, the accessor's own name as text, so Btn_Run_Blue() reads
    // ":/pictures/Btn_Run_Blue.png".
    return namedpictures::loadPictureOnce(slot, QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
}

} // namespace

// The slots are never destroyed: a picture is kept until the process ends, and
// a QPixmap must not be destroyed after the application object.
#define CORVANE_PICTURE(name)              \
    QPixmap name()                         \
    {                                      \
        static QPixmap *slot = new QPixmap; \
        return namedPicture(*slot, #name); \
    }

// Each line expands to a QPixmap Name() function that matches its declaration in the header.
CORVANE_PICTURE(Icon_Recipient_Generic)
CORVANE_PICTURE(Icon_OK_Thick)
CORVANE_PICTURE(Icon_KO_Thick)
CORVANE_PICTURE(IconAlert)
CORVANE_PICTURE(Icon_Refresh)
CORVANE_PICTURE(Icon_Cards)
CORVANE_PICTURE(IconUser)
CORVANE_PICTURE(Icon_Good_45x45)
CORVANE_PICTURE(Icon_Bad_45x45)
CORVANE_PICTURE(Icon_UnableToTest_45x45)
CORVANE_PICTURE(Icon_DropZone)
CORVANE_PICTURE(Icon_DropZone_DragOver)
CORVANE_PICTURE(IconUnplugged)
CORVANE_PICTURE(IconPlugged)
CORVANE_PICTURE(Btn_Run_Blue)
CORVANE_PICTURE(Btn_Stop_Red)
CORVANE_PICTURE(Btn_Reset_Orange)
CORVANE_PICTURE(Btn_Import_Green)
CORVANE_PICTURE(Btn_Export_Green)
CORVANE_PICTURE(Btn_Delete_Red)
CORVANE_PICTURE(Btn_Search_Brown)
CORVANE_PICTURE(Btn_Support_Blue)
CORVANE_PICTURE(Btn_Prefs)
CORVANE_PICTURE(Btn_Prefs_Advanced_Blue)
CORVANE_PICTURE(Btn_Prefs_Rules_Red)
CORVANE_PICTURE(Icon_Add_Deactivated)
CORVANE_PICTURE(Icon_Add_Activated)
CORVANE_PICTURE(Icon_Add_Pressed)
CORVANE_PICTURE(Icon_Remove_Deactivated)
CORVANE_PICTURE(Icon_Remove_Activated)
CORVANE_PICTURE(Icon_Remove_Pressed)
CORVANE_PICTURE(Icon_DoubleArrow)
CORVANE_PICTURE(Icon_Menu_TextFile)
CORVANE_PICTURE(Icon_Menu_License_Show)
CORVANE_PICTURE(Icon_Menu_License_ResetPrefs)
CORVANE_PICTURE(Icon_App_128x128)
CORVANE_PICTURE(Icon_App_Default)
CORVANE_PICTURE(LogoOrvenal)
CORVANE_PICTURE(LogoOrvenal_Inverted)
CORVANE_PICTURE(Btn_small_others)
CORVANE_PICTURE(Icon_Star_Rating_on)
CORVANE_PICTURE(Icon_Star_Rating_blue)
CORVANE_PICTURE(Icon_Star_Rating_off)

#undef CORVANE_PICTURE
