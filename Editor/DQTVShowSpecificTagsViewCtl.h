#pragma once

#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQTVShowSpecificTagsTransformer.h"

// The TV panel: the video, TV and store fields that only the MP4 family holds. It keeps only
// the MP4-family files of the selection it is given.
class DQTVShowSpecificTagsViewCtl : public DQBaseTabItemViewCtl {
    Q_OBJECT
public:
    explicit DQTVShowSpecificTagsViewCtl(QObject* parent = nullptr);

    DQTVShowSpecificTagsTransformer* transformer() const override { return &m_transformer; }
    void buildDataSource() override;
    // The boxes are cleared only when at least one MP4-family file remains.
    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    std::optional<QList<QVariantMap>> getApplyAllItems() const override { return applyAllRecords(); }
    quint32 tagGroupType() const override { return 4; }

    static bool isM4AFile(const ZORAudioFile& file);

private:
    mutable DQTVShowSpecificTagsTransformer m_transformer;
};
