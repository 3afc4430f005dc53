#pragma once

#include "Editor/DQTagsTransformerDataSource.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QMap>
#include <QString>

namespace editortest {

// A real engine file object whose values count as read from disk.
ZORAudioFilePtr makeFile(const ZORAudioFile::TagDic& values, const QString& path = QString(),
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

#include "Editor/DQBaseTabItemViewCtl.h"
#include "app/controls/DQMyGridCollectionView.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

namespace editortest {

// The panel's cell at an index of its grid, of the expected class; null when it is another.
template <class Cell>
Cell* cellAt(DQBaseTabItemViewCtl& panel, qsizetype index)
{
    panel.view();
    return qobject_cast<Cell*>(panel.myCollectionView()->itemAtIndex(index));
}

// Counts the restore-status notifications of each tag key while it lives.
class RestoreStatusRecorder {
public:
    RestoreStatusRecorder();
    ~RestoreStatusRecorder();
    int count(const QString& key) const { return int(m_keys.count(key)); }
    int total() const { return int(m_keys.size()); }

private:
    platform::NotificationCenter::Token m_token;
    QStringList m_keys;
};

// Keeps the apply-to-all tip from opening its modal alert in tests.
void silenceSaveAllTip();

// A loaded panel of one kind and the files it was last given.
template <class Panel>
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        silenceSaveAllTip();
        panel.view();
    }
    void show(const QList<ZORAudioFilePtr>& list)
    {
        files = list;
        panel.flushWithAudioItems(list);
    }

    Panel panel;
    QList<ZORAudioFilePtr> files;
};

} // namespace editortest
