#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagsTransformerAccessors.h"
#include "engine/ZORM4AAudioFile.h"

// The transformer of the TV panel, over MP4-family files only.
class DQTVShowSpecificTagsTransformer : public DQBaseTagsTransformer {
public:
    ZOR_M4A_TV_SHOW_TAG_FIELDS(DQ_DECLARE_TRANSFORMER_ACCESSOR)

    // The episode-name atom holds an unsigned 32-bit number only, so any other text is refused.
    std::optional<QString> refusalForValue(const QString& key, const QString& value) const override;
};
