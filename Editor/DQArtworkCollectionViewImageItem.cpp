/*
 * Carries out the cover type, save and delete actions of one picture cell. The picture and its
 * list position are set together beforehand. The current file, the transformer and the window come
 * from auidoDS() at the moment of each action, so that source must be set before any of them runs.
 */
#include "Editor/DQArtworkCollectionViewImageItem.h"

#include "DQUIKit/DQPrompter.h"
#include "Editor/DQArtworkPictureFiles.h"
#include "Editor/DQEditorNotifications.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"

#include <QDir>

void DQArtworkCollectionViewImageItem::setAlbumImgItem(const ZORAudioAlbumImgItemPtr& item, qsizetype index)
{
    // The index must be this picture's position in the transformer's list: type changes go by
    // index, while saving and deleting use the item.
    m_imgItem = item;
    m_index = index;
}

std::optional<qint64> DQArtworkCollectionViewImageItem::tickedCoverType() const
{
    // Without a picture no type is ticked.
    return m_imgItem ? std::optional<qint64>(m_imgItem->coverType()) : std::nullopt;
}

QString DQArtworkCollectionViewImageItem::saveTitle() const
{
    return DQLocalizedString(QStringLiteral("Save to Local..."));
}

void DQArtworkCollectionViewImageItem::coverTypeItemClicked(qint64 coverType)
{
    const ZORAudioFilePtr current = auidoDS()->collectionImgItemGetAudioFile();
    // Checked before the transformer is touched, so a refused change leaves nothing modified.
    if (current && current->eumFileType() == ZORFileTypeMP4) {
        DQPrompter::current().runWarning(
            QStringLiteral("The \"M4A\" file type is not available for cover type changing currently!"), QString(),
            {QStringLiteral("OK")});
        return;
    }
    DQArtworksTransformer* transformer = auidoDS()->collectionImgItemGetTransformer();
    // A false result means no update took place, so nothing is marked dirty and no observer is
    // told.
    if (!transformer || !transformer->updateCoverArtTypeAtIndex(m_index, coverType))
        return;
    // The change is marked before observers hear of it, and the notification carries the picture
    // it concerns.
    transformer->notifyArtworkDirty();
    platform::NotificationCenter::defaultCenter().post(DQAudioArtworkCoverTypeChangedNotification, m_imgItem);
}

void DQArtworkCollectionViewImageItem::saveImageToLocal()
{
    const ZORAudioFilePtr current = auidoDS()->collectionImgItemGetAudioFile();
    if (!m_imgItem || !current)
        return;
    DQSavePanelRequest request;
    request.title = QStringLiteral("Save %1 to Local").arg(m_imgItem->coverTypeName());
    request.prompt = DQLocalizedString(QStringLiteral("Save"));
    request.proposedName = DQArtworkPictureFiles::proposedFileName(*current, *m_imgItem);
    const std::optional<QString> path = DQPrompter::current().runSavePanel(request, auidoDS()->collectionImgItemGetWindow());
    // No path means the user cancelled, which ends the action without a message.
    if (!path)
        return;
    if (DQArtworkPictureFiles::writePicture(*m_imgItem, *path))
        platform::Workspace::revealInFileManager(*path);
    else
        DQPrompter::current().runWarning(DQLocalizedString(QStringLiteral("The picture could not be saved.")),
                                         QDir::toNativeSeparators(*path), {QStringLiteral("OK")});
}

void DQArtworkCollectionViewImageItem::deleteClicked()
{
    // Passing the picture limits the request to it; the placeholder cell passes null instead.
    auidoDS()->imageItemDeleteClicked(m_imgItem);
}
