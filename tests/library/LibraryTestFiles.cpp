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

} // namespace librarytest
