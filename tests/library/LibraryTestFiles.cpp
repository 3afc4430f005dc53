#include "tests/library/LibraryTestFiles.h"

namespace librarytest {

ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags, double duration)
{
    auto file = std::make_shared<ZORAudioFile>();
    file->setFilePath(path);
    file->setDicReadInfo(tags);
    file->setDuration(duration);
    file->dumpMediaAttribInfo();
    return file;
}

ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags, const QMap<QString, QString>& custom,
                         const QMap<QString, QString>& urls)
{
    auto file = makeFile(path, tags);
    file->setDicCustomTags(custom);
    file->setDicURLCustomTags(urls);
    return file;
}

} // namespace librarytest
