#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagsTransformerAccessors.h"

// The transformer of the lyrics panel: the lyric the selected files share.
class DQLyricTagsTransformer : public DQBaseTagsTransformer {
public:
    DQ_DECLARE_TRANSFORMER_ACCESSOR(lyric, setLyric)
};
