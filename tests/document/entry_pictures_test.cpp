// The row pictures as the window draws them: each is a named picture, and
// the window's list shows it in the picture column.

#include "document/document_state.h"
#include "document/entry_pictures.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QueueEntry entryFor(const QString &address)
{
    const QString domain = address.section(u'@', 1);
    return QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, QStringLiteral("--"),
                               domain);
}

} // namespace

TEST(EntryPicturesTest, EveryRowPictureIsANamedPicture)
{
    EXPECT_TRUE(entryPicturePixmap(EntryPicture::None).isNull());
    for (EntryPicture picture : {EntryPicture::Icon_Recipient_Generic, EntryPicture::Icon_OK_Thick,
                                 EntryPicture::Icon_KO_Thick, EntryPicture::IconAlert, EntryPicture::Icon_Refresh})
        EXPECT_FALSE(entryPicturePixmap(picture).isNull()) << int(picture);
}

// The window's list (the model under LB_Queue) draws the row picture in
// column 0 only, and nothing for None.
TEST(EntryPicturesTest, ColumnZeroShowsThePicture)
{
    DocumentState state;
    QueueListModel &model = state.queueList();
    for (const char *address : {"a@one.com", "b@two.com", "c@three.com"})
        model.appendEntry(entryFor(QString::fromLatin1(address)));
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_FALSE(model.data(model.index(2, 2), Qt::DecorationRole).isValid());

    model.setPicture(2, EntryPicture::None);
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::DecorationRole).isValid());
}
