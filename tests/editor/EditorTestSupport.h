#pragma once

#include "Editor/DQTagsTransformerDataSource.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QMap>
#include <QString>

namespace editortest {

// A real engine file object whose values count as read from disk.
ZORAudioFilePtr makeFile(const QMap<QString, QString>& values, const QString& path = QString(),
                         qint32 fileType = ZORFileTypeMPEG);

// A data source over a fixed list of files.
class FileListSource : public DQTagsTransformerDataSource {
public:
    explicit FileListSource(QList<ZORAudioFilePtr> files = {})
        : m_files(std::move(files))
    {
    }
    QList<ZORAudioFilePtr> getTransformSourceSelectedFiles() const override { return m_files; }
    void setFiles(QList<ZORAudioFilePtr> files) { m_files = std::move(files); }

private:
    QList<ZORAudioFilePtr> m_files;
};

// Every file's working value of the key.
QStringList valuesOf(const QList<ZORAudioFilePtr>& files, const QString& key);

} // namespace editortest
