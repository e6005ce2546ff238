#pragma once

// The named pictures: the program's fixed artwork, one accessor per picture,
// named like the picture. An accessor reads its picture from the program's
// resources on the first call and keeps it for the life of the process; every
// later call hands out the same picture (one more shared reference). A picture
// that is not found gives a null QPixmap and is looked for again at the next
// call. Main thread only; a QGuiApplication must exist.
//
// Each picture is the resource ":/pictures/<Name>.png" at its own size, with
// a sibling "<Name>@2x.png" for high-density screens that QIcon picks up by
// itself: QIcon(QStringLiteral(":/pictures/Btn_Run_Blue.png")).

#include <QPixmap>
#include <QString>

// Row and status icons of the address list (16 x 16).
QPixmap Icon_Recipient_Generic();
QPixmap Icon_OK_Thick();
QPixmap Icon_KO_Thick();
QPixmap IconAlert();
QPixmap Icon_Refresh();
QPixmap Icon_Cards();
QPixmap IconUser();
// Icons of the result counters (45 x 45).
QPixmap Icon_Good_45x45();
QPixmap Icon_Bad_45x45();
QPixmap Icon_UnableToTest_45x45();
// The drop zone of the document window (111 x 113), at rest and under a drag.
QPixmap Icon_DropZone();
QPixmap Icon_DropZone_DragOver();
// The connection indicator (22 x 11).
QPixmap IconUnplugged();
QPixmap IconPlugged();
// Toolbar buttons (32 x 32).
QPixmap Btn_Run_Blue();
QPixmap Btn_Stop_Red();
QPixmap Btn_Reset_Orange();
QPixmap Btn_Import_Green();
QPixmap Btn_Export_Green();
QPixmap Btn_Delete_Red();
QPixmap Btn_Search_Brown();
QPixmap Btn_Support_Blue();
QPixmap Btn_Prefs();
QPixmap Btn_Prefs_Advanced_Blue();
QPixmap Btn_Prefs_Rules_Red();
// Add and remove rows of the editable lists (16 x 16): at rest, under the
// pointer, pressed.
QPixmap Icon_Add_Deactivated();
QPixmap Icon_Add_Activated();
QPixmap Icon_Add_Pressed();
QPixmap Icon_Remove_Deactivated();
QPixmap Icon_Remove_Activated();
QPixmap Icon_Remove_Pressed();
// Pop-up marker of the rule cells (9 x 12).
QPixmap Icon_DoubleArrow();
// Menu icons (16 x 16).
QPixmap Icon_Menu_TextFile();
QPixmap Icon_Menu_License_Show();
QPixmap Icon_Menu_License_ResetPrefs();
// The application icon (128 x 128) and the one drawn when it is missing.
QPixmap Icon_App_128x128();
QPixmap Icon_App_Default();
// The maker's logo (90 x 20); the caller takes the inverted one while the
// desktop shows a dark appearance.
QPixmap LogoOrvenal();
QPixmap LogoOrvenal_Inverted();
// Backdrop of the about window's tools button (26 x 18).
QPixmap Btn_small_others();
// Rating stars of the review form (23 x 23): chosen, pointed at, other.
QPixmap Icon_Star_Rating_on();
QPixmap Icon_Star_Rating_blue();
QPixmap Icon_Star_Rating_off();

namespace namedpictures {

// The accessors' rule: returns the slot's picture when it holds one;
// otherwise loads the picture file at path into the slot (a null picture
// when it cannot be read) and returns it.
QPixmap loadPictureOnce(QPixmap &slot, const QString &path);

} // namespace namedpictures
