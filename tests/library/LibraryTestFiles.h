#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>
#include <QMap>
#include <QString>

class QTableView;

namespace librarytest {

// A file object as the reader leaves it: the path, these tag values as read, clean.
ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags = {}, double duration = 0);

// The same with custom text tags and custom URL tags.
ZORAudioFilePtr makeFile(const QString& path, const QMap<QString, QString>& tags, const QMap<QString, QString>& custom,
                         const QMap<QString, QString>& urls = {});
// Selects exactly these rows of the table, the last one current, as clicks do.
void selectRows(QTableView& table, const QList<int>& rows);
// The selected rows in row order.
QList<int> selectedRows(const QTableView& table);

} // namespace librarytest
