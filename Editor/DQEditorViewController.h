#pragma once

#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQStandardTagsTransformer.h"

// The general panel: title, artists, album, numbering and the other common fields.
class DQEditorViewController : public DQBaseTabItemViewCtl {
    Q_OBJECT
public:
    explicit DQEditorViewController(QObject* parent = nullptr);

    DQStandardTagsTransformer* transformer() const override { return &m_transformer; }
    void buildDataSource() override;
    // Every selection change clears the boxes, also when nothing is selected.
    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    void flushWithAudioItem(const ZORAudioFilePtr& file);
    // The track record carries the shared total only; the title record also says whether
    // every file takes its own name.
    std::optional<QList<QVariantMap>> getApplyAllItems() const override;
    quint32 tagGroupType() const override { return 0; }
    bool titleUseNameChecked() const;

protected:
    // Every field and caption of the general panel stays whole, whatever the window's scale.
    void viewDidLoad() override;
    std::optional<QVariantMap> recordForItem(const DQTagEditorItem& item) const override;

private:
    mutable DQStandardTagsTransformer m_transformer;
};
