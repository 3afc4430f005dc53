#pragma once

#include "engine/ZORAudioFile.h"

#include <QMap>
#include <QString>

namespace librarytest {

// A file object as the reader leaves it: the path, these tag values as read, clean.
ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags = {}, double duration = 0);

// The same with custom text tags and custom URL tags.
ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags, const QMap<QString, QString>& custom,
                         const QMap<QString, QString>& urls = {});

} // namespace librarytest
