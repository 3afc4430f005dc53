#include "EditorTestSupport.h"

namespace editortest {

ZORAudioFilePtr makeFile(const QMap<QString, QString>& values, const QString& path, qint32 fileType)
{
    auto file = std::make_shared<ZORAudioFile>();
    file->setFilePath(path);
    file->setEumFileType(fileType);
    file->setDicReadInfo(values);
    file->dumpMediaAttribInfo();
    return file;
}

QStringList valuesOf(const QList<ZORAudioFilePtr>& files, const QString& key)
{
    QStringList values;
    for (const ZORAudioFilePtr& file : files)
        values.append(file->getter(key));
    return values;
}

} // namespace editortest
