/*
 * Supplies the panel for the main tag fields, from title to release time, on top of the shared tab
 * behaviour of its base class. It lists the cells to show, clears the ticks when other files
 * arrive, and builds its own apply-to-all records for track and title.
 */
#include "Editor/DQEditorViewController.h"

#include "Editor/DQCollectionViewTitleEditItem.h"

#include <QCheckBox>

DQEditorViewController::DQEditorViewController(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transformer.setDataSource(this);
}

void DQEditorViewController::buildDataSource()
{
    auto text = [](const char* key) { return DQTagEditorItem::textFieldItemWithKey(QLatin1String(key)); };
    auto cell = [](const char* key, const char* identifier) {
        return DQTagEditorItem::itemWithKey(QLatin1String(key), QLatin1String(identifier));
    };
    // Title, track and disc number name a cell class of their own and genre is a combo box; the
    // rest are plain text fields.
    setEditorItems({cell("title", "DQCollectionViewTitleEditItem"), text("artist"), text("albumArtist"), text("album"),
                    text("date"), DQTagEditorItem::comboxItemWithKey(QStringLiteral("genre")),
                    cell("track", "DQCollectionViewTrackEditItem"), text("publisher"),
                    cell("discNumber", "DQCollectionViewDiscEditItem"), text("composer"), text("grouping"),
                    text("copyright"), text("BPM"), text("comment"), text("releaseTime")});
}

void DQEditorViewController::viewDidLoad()
{
    DQBaseTabItemViewCtl::viewDidLoad();
    keepCellsWhole();
}

void DQEditorViewController::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    DQBaseTabItemViewCtl::flushWithAudioItems(files);
    // The ticks were made for the previous files and must not carry over to the new ones.
    unCheckAllButtons();
}

void DQEditorViewController::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    // A null file becomes an empty list, so that no null pointer enters the file list.
    flushWithAudioItems(file ? QList<ZORAudioFilePtr>{file} : QList<ZORAudioFilePtr>{});
}

bool DQEditorViewController::titleUseNameChecked() const
{
    // Stays false while there is no title cell.
    bool checked = false;
    for (DQCollectionViewBaseItem* cell : cells()) {
        if (auto* title = qobject_cast<DQCollectionViewTitleEditItem*>(cell))
            checked = title->chkUseFilename()->isChecked();
    }
    return checked;
}

// Track takes its text from totoalTrack(), and title also carries the file name choice; a missing
// value is recorded as "". Other keys use the base record.
std::optional<QVariantMap> DQEditorViewController::recordForItem(const DQTagEditorItem& item) const
{
    if (item.tagKey() == QLatin1String("track"))
        return QVariantMap{{DQApplyAllMapKey, item.tagKey()},
                           {DQApplyAllStringKey, m_transformer.totoalTrack().value_or(QString())}};
    if (item.tagKey() == QLatin1String("title"))
        return QVariantMap{{DQApplyAllMapKey, item.tagKey()},
                           {DQApplyAllStringKey, m_transformer.title().value_or(QString())},
                           {DQApplyAllUseFilenameKey, titleUseNameChecked()}};
    return DQBaseTabItemViewCtl::recordForItem(item);
}

std::optional<QList<QVariantMap>> DQEditorViewController::getApplyAllItems() const
{
    return applyAllRecords();
}
