#pragma once

#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQMoreAdditionalTagsTransformer.h"

// The advanced panel: podcast, sort-order and web-page fields under three section headers.
class DQAdvancedTagsViewCtl : public DQBaseTabItemViewCtl {
    Q_OBJECT
public:
    explicit DQAdvancedTagsViewCtl(QObject* parent = nullptr);

    DQMoreAdditionalTagsTransformer* transformer() const override { return &m_transformer; }
    void buildDataSource() override;
    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    // Does nothing without a file.
    void flushWithAudioItem(const ZORAudioFilePtr& file);
    std::optional<QList<QVariantMap>> getApplyAllItems() const override { return applyAllRecords(); }
    void clearEdittingFields() { unCheckAllButtons(); }
    quint32 tagGroupType() const override { return 2; }

private:
    mutable DQMoreAdditionalTagsTransformer m_transformer;
};
