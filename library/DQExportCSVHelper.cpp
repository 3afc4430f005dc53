/*
 * Turns the library into CSV text and saves it where the user chooses. exportCSV fills the tag
 * checklist, runs the save panel, then gathers files, columns and ticked tags and queues
 * doExportCSV on the event loop. That method gets the text from csvText, writes it, and either
 * reveals the file or shows an alert. The checklist is shared through the single helper instance
 * and is filled anew for each export, so ticks do not carry over.
 */
#include "library/DQExportCSVHelper.h"

#include "library/DQCsvCustomTagsViewCtl.h"
#include "library/DQLibraryUtils.h"
#include "library/DQLibraryViewController.h"

#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQTrustedPathViewCtl.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

DQExportCSVHelper& DQExportCSVHelper::sharedInstance()
{
    static DQExportCSVHelper helper;
    return helper;
}

DQCsvCustomTagsViewCtl* DQExportCSVHelper::tagsViewCtl()
{
    // Made on first use and without a parent; should it be deleted elsewhere, the QPointer is null
    // and the next call makes another.
    if (!m_tagsViewCtl)
        m_tagsViewCtl = new DQCsvCustomTagsViewCtl;
    return m_tagsViewCtl;
}

void DQExportCSVHelper::exportCSV(DQLibraryViewController* library, QWidget* window)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!library)
        return;
    DQCsvCustomTagsViewCtl* checklist = tagsViewCtl();
    // This must come before the accessory is chosen below, since tagItems() decides whether the
    // panel gets a checklist at all.
    checklist->updateTagItems(library->filteredItems());
    DQSavePanelRequest request;
    request.title = DQLocalizedString(QStringLiteral("Export current library to CSV file:"));
    request.prompt = DQLocalizedString(QStringLiteral("Export to CSV"));
    request.proposedName = QStringLiteral("MyMusicTagsLibrary.csv");
    request.accessory = checklist->tagItems().isEmpty() ? nullptr : checklist->view();
    const std::optional<QString> path = DQPrompter::current().runSavePanel(request, window);
    if (!path)
        return;
    const QList<ZORAudioFilePtr> files = library->aryItems();
    const QStringList columns = getCustomCSVColumns(library->tableColumnIdentifiers());
    QList<DQCsvCustomTagItem> checked;
    // The ticks are read only after the panel has closed with a path, because the user sets them
    // while it is open.
    for (const DQCsvCustomTagItem& item : checklist->tagItems()) {
        if (item.allChecked)
            checked << item;
    }
    // The zero timer lets exportCSV return before the writing starts. The lists and the path are
    // captured by value, so they outlive this call and later ticks do not alter the queued export.
    QTimer::singleShot(0, [this, files, columns, checked, path = *path] { doExportCSV(files, columns, checked, path); });
}

bool DQExportCSVHelper::doExportCSV(const QList<ZORAudioFilePtr>& files, const QStringList& columns,
                                    const QList<DQCsvCustomTagItem>& customTags, const QString& path)
{
    const QByteArray text = csvText(files, columns, customTags).toUtf8();
    // A new file is not writable yet: its folder may still need the user's grant. The write is
    // tried whatever the answer.
    if (!QFileInfo(path).isWritable())
        DQTrustedPathViewCtl::tryToAuthorizeFoldeWithFileList({path});
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure in
    // any of the three steps leaves an existing file as it was. The byte count is compared with
    // the UTF-8 size, not with the number of characters.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!written) {
        qWarning().noquote() << "write error :" << file.errorString();
        DQPromptRequest alert;
        alert.message = QStringLiteral("Export CSV Failed! (%1)").arg(file.errorString());
        alert.buttons = {DQLocalizedString(QStringLiteral("OK"))};
        DQPrompter::current().runAlert(alert, nullptr);
        return false;
    }
    platform::Workspace::revealInFileManager(path);
    return true;
}

QString DQExportCSVHelper::csvText(const QList<ZORAudioFilePtr>& files, const QStringList& columns,
                                   const QList<DQCsvCustomTagItem>& customTags)
{
    // Every cell is followed by a comma, and appendNewLine removes the last one. With one column
    // titled A and one tag titled B the header grows to #,"A","B", and ends as #,"A","B" plus a
    // newline.
    QString text = QStringLiteral("#,");
    for (const QString& column : columns)
        text += quoted(headerNameWithIdentifier(column)) + u',';
    for (const DQCsvCustomTagItem& tag : customTags)
        text += quoted(headerNameWithIdentifier(tag.key)) + u',';
    appendNewLine(text);
    for (qsizetype row = 0; row < files.size(); ++row) {
        const ZORAudioFile& file = *files.at(row);
        text += QString::number(row + 1) + u',';
        for (const QString& column : columns)
            text += quoted(DQLibraryUtils::getObjectValue(file, column, row)) + u',';
        for (const DQCsvCustomTagItem& tag : customTags) {
            // The type picks the dictionary, so a text tag and a URL tag of the same name stay
            // separate columns. A file without the tag gives an empty quoted cell, which keeps the
            // later cells under their headers.
            const ZORAudioFile::TagDic& dic = tag.type == 0 ? file.dicCustomTags() : file.dicURLCustomTags();
            text += quoted(dic.value(tag.key)) + u',';
        }
        appendNewLine(text);
    }
    return text;
}

QStringList DQExportCSVHelper::getCustomCSVColumns(const QStringList& tableColumns)
{
    QStringList columns;
    for (const QString& identifier : tableColumns) {
        // The number is left out here because csvText writes its own, counted from 1, in the #
        // column.
        if (identifier != DQLibraryStatusColumn && identifier != DQLibraryNumberColumn)
            columns << identifier;
    }
    return columns;
}

QString DQExportCSVHelper::headerNameWithIdentifier(const QString& identifier)
{
    const auto& columns = DQLibraryUtils::getColumnMap();
    const auto column = columns.constFind(identifier);
    // Tag keys pass through here as well as column identifiers: a key found in the column map
    // takes that column's title, any other is looked up as localized text.
    return column != columns.cend() ? column->title : DQLocalizedString(identifier);
}

void DQExportCSVHelper::appendNewLine(QString& text)
{
    // The last character is removed whatever it is, so this must be called once per line and only
    // after a cell's comma.
    if (!text.isEmpty())
        text.chop(1);
    text += u'\n';
}

QString DQExportCSVHelper::quoted(const QString& text)
{
    // Inner quotes are doubled, so say "hi" becomes "say ""hi""". Commas and line breaks need no
    // change inside the outer quotes.
    QString cell = text;
    cell.replace(u'"', QStringLiteral("\"\""));
    return u'"' + cell + u'"';
}

QList<DQCsvCustomTagItem> DQExportCSVHelper::getAllCustomTagItems(const QList<ZORAudioFilePtr>& files)
{
    QList<DQCsvCustomTagItem> items;
    for (const ZORAudioFilePtr& file : files) {
        for (qint64 type : {0, 1}) {
            const ZORAudioFile::TagDic& dic = type == 0 ? file->dicCustomTags() : file->dicURLCustomTags();
            for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
                // Equality compares key and type only, so a tag found in ten files is listed once,
                // but a key used both as text and as URL gives two entries. An empty value does
                // not list a tag; another file with a value still can.
                const DQCsvCustomTagItem item{it.key(), type};
                if (!it.value().isEmpty() && !items.contains(item))
                    items << item;
            }
        }
    }
    return items;
}
