/*
 * Maps each EntryPicture to its named pixmap, and gives a null pixmap for None or for any value
 * the switch does not cover; entryPictureDecoration wraps that same pixmap in a QVariant.
 */
#include "document/entry_pictures.h"

#include "app/gui/named_pictures.h"

QPixmap entryPicturePixmap(EntryPicture picture)
{
    switch (picture) {
    case EntryPicture::None:
        return QPixmap();
    case EntryPicture::Icon_Recipient_Generic:
        return Icon_Recipient_Generic();
    case EntryPicture::Icon_OK_Thick:
        return Icon_OK_Thick();
    case EntryPicture::Icon_KO_Thick:
        return Icon_KO_Thick();
    case EntryPicture::IconAlert:
        return IconAlert();
    case EntryPicture::Icon_Refresh:
        return Icon_Refresh();
    }
    return QPixmap();
}

QVariant entryPictureDecoration(EntryPicture picture)
{
    return entryPicturePixmap(picture);
}
