#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class DQCsvCustomTagsViewCtl;
class DQLibraryViewController;
class QWidget;

// One custom tag the user may add to the CSV file: its name and whether it is a text tag (0)
// or a web URL tag (1).
struct DQCsvCustomTagItem {
    QString key;
    qint64 type = 0;
    bool allChecked = false;
    bool operator==(const DQCsvCustomTagItem& other) const { return key == other.key && type == other.type; }
};

// Writes the library as a CSV file: the table's columns (but Status and Number) and the chosen
// custom tags, one line per file, UTF-8, every cell but the number quoted. Main thread only.
class DQExportCSVHelper {
public:
    static DQExportCSVHelper& sharedInstance();
    DQCsvCustomTagsViewCtl* tagsViewCtl();

    // Asks for the file over window, offering the custom tags of the library's shown files,
    // then writes every file of the library.
    void exportCSV(DQLibraryViewController* library, QWidget* window);
    // Writes the text and shows the file; a failed write is told in an alert.
    bool doExportCSV(const QList<ZORAudioFilePtr>& files, const QStringList& columns,
                     const QList<DQCsvCustomTagItem>& customTags, const QString& path);

    // The whole file's text.
    static QString csvText(const QList<ZORAudioFilePtr>& files, const QStringList& columns,
                           const QList<DQCsvCustomTagItem>& customTags);
    // The table's column identifiers in the order shown, without Status and Number.
    static QStringList getCustomCSVColumns(const QStringList& tableColumns);
    static QString headerNameWithIdentifier(const QString& identifier);
    // Drops the last character (the comma after the last cell) and ends the line.
    static void appendNewLine(QString& text);
    static QString quoted(const QString& text);
    // The custom tags with a value in the files, text tags before URL tags of each file.
    static QList<DQCsvCustomTagItem> getAllCustomTagItems(const QList<ZORAudioFilePtr>& files);

private:
    DQExportCSVHelper() = default;
    QPointer<DQCsvCustomTagsViewCtl> m_tagsViewCtl;
};
