#pragma once

// The row pictures of the address list as the window draws them: the named
// picture of each EntryPicture. The list's model holds only the EntryPicture;
// the window hands it entryPictureDecoration (QueueListModel::
// setPictureDecoration) and the view draws what that gives.
// Main thread (the named pictures are).

#include "model/queue_entry.h"

#include <QPixmap>
#include <QVariant>

// The named picture drawn for the row picture; a null pixmap for None.
QPixmap entryPicturePixmap(EntryPicture picture);

// entryPicturePixmap as the model's Qt::DecorationRole value.
QVariant entryPictureDecoration(EntryPicture picture);
