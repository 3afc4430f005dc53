/*
 * Applies the cover type, save and delete actions to whole sets of pictures when one cell stands
 * for several files. The multiple item supplies the common type and the count for display, while
 * the work itself uses the transformer and files that auidoDS() returns at the time of the action.
 */
#include "Editor/DQArtworkCollectionViewImagesItem.h"

#include "DQUIKit/DQPrompter.h"
#include "Editor/DQArtworkPictureFiles.h"
#include "Editor/DQEditorNotifications.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"

#include <QDir>

void DQArtworkCollectionViewImagesItem::setMultiImageItem(const DQArtworkMultipleItemPtr& item)
{
    m_multiItem = item;
    // Read once here, so a later type change shows after the item is set again. A missing item or
    // transformer counts as no picture.
    m_coverType = item && item->transformer ? item->transformer->getCoverArtType() : -1;
}

QString DQArtworkCollectionViewImagesItem::titleFor(qint64 coverType)
{
    // Both negative values, -1 and -2, share this title.
    return coverType < 0 ? QStringLiteral("<Multiple>") : ZORAudioAlbumImgItem::getCoverTypeName(coverType);
}

std::optional<qint64> DQArtworkCollectionViewImagesItem::tickedCoverType() const
{
    // A negative type is no real choice, so no type is ticked.
    return m_coverType < 0 ? std::nullopt : std::optional<qint64>(m_coverType);
}

QString DQArtworkCollectionViewImagesItem::saveTitle() const
{
    return DQLocalizedString(QStringLiteral("Save All to Local..."));
}

void DQArtworkCollectionViewImagesItem::coverTypeItemClicked(qint64 coverType)
{
    if (DQArtworksTransformer* transformer = auidoDS()->collectionImgItemGetTransformer()) {
        if (transformer->updateAllCoverArtTypes(coverType))
            transformer->notifyArtworkDirty();
    }
    // Sent without a picture because no single one is concerned, and sent even if no type changed.
    platform::NotificationCenter::defaultCenter().post(DQAudioArtworkCoverTypeChangedNotification);
}

void DQArtworkCollectionViewImagesItem::saveImageToLocal()
{
    // The count serves the dialog title alone; the files written come from auidoDS().
    const qint64 total = m_multiItem ? m_multiItem->totalImgCount : 0;
    const std::optional<QString> folder = DQPrompter::current().chooseFolder(
        QStringLiteral("Save %1 album covers to Local").arg(total), QDir::homePath());
    if (!folder)
        return;
    // One failed picture does not hide the others: the failures come back as a list and are shown
    // together, one per line.
    const QStringList failures =
        DQArtworkPictureFiles::writePicturesToFolder(auidoDS()->collectionImgItemGetAudioFiles(), *folder);
    if (failures.isEmpty())
        return;
    DQPrompter::current().runWarning(DQLocalizedString(QStringLiteral("Some pictures could not be saved.")),
                                     failures.join(u'\n'), {QStringLiteral("OK")});
}

void DQArtworkCollectionViewImagesItem::deleteClicked()
{
    // Null tells the receiver that no single picture is meant.
    auidoDS()->imageItemDeleteClicked(nullptr);
}
