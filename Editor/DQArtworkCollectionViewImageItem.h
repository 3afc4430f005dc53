#pragma once

#include "Editor/DQBaseArtworkCollectionViewItem.h"

// The actions of one picture of the grid, at its position in the shown list.
class DQArtworkCollectionViewImageItem : public DQBaseArtworkCollectionViewItem {
    Q_OBJECT
public:
    using DQBaseArtworkCollectionViewItem::DQBaseArtworkCollectionViewItem;

    void setAlbumImgItem(const ZORAudioAlbumImgItemPtr& item, qsizetype index);

    // Refused with an alert when the current file is of the MP4 family; a type equal to the
    // picture's changes nothing and posts nothing.
    void coverTypeItemClicked(qint64 coverType) override;
    // Writes the picture where the user chooses and shows it in the file manager; a picture
    // that cannot be written is reported.
    void saveImageToLocal() override;
    void deleteClicked() override;

protected:
    std::optional<qint64> tickedCoverType() const override;
    QString saveTitle() const override;

private:
    ZORAudioAlbumImgItemPtr m_imgItem;
    qsizetype m_index = 0;
};
