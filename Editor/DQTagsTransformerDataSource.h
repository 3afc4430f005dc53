#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>

// What a tag transformer works on: the files its panel currently shows.
class DQTagsTransformerDataSource {
public:
    virtual ~DQTagsTransformerDataSource() = default;
    virtual QList<ZORAudioFilePtr> getTransformSourceSelectedFiles() const = 0;
};
