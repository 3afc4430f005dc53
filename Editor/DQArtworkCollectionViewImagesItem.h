#pragma once

#include "Editor/DQBaseArtworkCollectionViewItem.h"

// The actions of the placeholder that stands for differing lists: they reach every picture of
// every selected file.
class DQArtworkCollectionViewImagesItem : public DQBaseArtworkCollectionViewItem {
    Q_OBJECT
public:
    using DQBaseArtworkCollectionViewItem::DQBaseArtworkCollectionViewItem;

    // Takes the common cover type of the selected files' pictures.
    void setMultiImageItem(const DQArtworkMultipleItemPtr& item);
    // The placeholder's title for a common cover type: "<Multiple>" for mixed types or no
    // picture, else the type's name.
    static QString titleFor(qint64 coverType);

    // Every picture of every selected file outside the MP4 family gets the type.
    void coverTypeItemClicked(qint64 coverType) override;
    // Writes every picture into a folder the user chooses, under unique names; pictures that
    // cannot be written are reported.
    void saveImageToLocal() override;
    void deleteClicked() override;

protected:
    std::optional<qint64> tickedCoverType() const override;
    QString saveTitle() const override;

private:
    DQArtworkMultipleItemPtr m_multiItem;
    // The common cover type, -1 for no picture, -2 for mixed types.
    qint64 m_coverType = -1;
};
