#include "tests/library/LibraryTestFiles.h"
#include "tests/common/AudioFileTestAccess.h"

#include <QTableView>

#include <algorithm>

namespace librarytest {

ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags, double duration)
{
    auto file = std::make_shared<ZORAudioFile>();
    file->setFilePath(path);
    asRead(*file).setDicReadInfo(tagDic(tags));
    file->setDuration(duration);
    file->dumpMediaAttribInfo();
    return file;
}

ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags, const QMap<QString, QString>& custom,
                         const QMap<QString, QString>& urls)
{
    auto file = makeFile(path, tags);
    asRead(*file).setDicCustomTags(tagDic(custom));
    asRead(*file).setDicURLCustomTags(tagDic(urls));
    return file;
}

void selectRows(QTableView& table, const QList<int>& rows)
{
    auto* selection = table.selectionModel();
    selection->clearSelection();
    for (int row : rows) {
        const QModelIndex index = table.model()->index(row, 0);
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

QList<int> selectedRows(const QTableView& table)
{
    QList<int> rows;
    for (const QModelIndex& index : table.selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace librarytest
