/*
 * Declares the controller that ties the additional fields to their transformer, which it owns by
 * value and which lives as long as the panel.
 */
#pragma once

#include "Editor/DQAdditinalTagsTransformer.h"
#include "Editor/DQBaseTabItemViewCtl.h"

// The additional panel: credits, mood, media kind, rating, compilation flag and description.
class DQAdditinalTagsViewCtl : public DQBaseTabItemViewCtl {
    Q_OBJECT
public:
    explicit DQAdditinalTagsViewCtl(QObject* parent = nullptr);

    // The member is mutable so that this const getter can hand out a pointer through which it can
    // be changed.
    DQAdditinalTagsTransformer* transformer() const override { return &m_transformer; }
    void buildDataSource() override;
    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    void flushWithAudioItem(const ZORAudioFilePtr& file);
    std::optional<QList<QVariantMap>> getApplyAllItems() const override { return applyAllRecords(); }
    void clearEdittingFields() { unCheckAllButtons(); }
    // Sets this panel apart from the advanced one, which returns 2.
    quint32 tagGroupType() const override { return 1; }

private:
    mutable DQAdditinalTagsTransformer m_transformer;
};
