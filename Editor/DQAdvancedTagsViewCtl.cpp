/*
 * Builds the advanced panel as one flat list in which section items stand between the fields, and
 * refreshes it for the selected files. The order of the list therefore decides which header a
 * field follows.
 */
#include "Editor/DQAdvancedTagsViewCtl.h"

DQAdvancedTagsViewCtl::DQAdvancedTagsViewCtl(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transformer.setDataSource(this);
}

void DQAdvancedTagsViewCtl::buildDataSource()
{
    auto text = [](const char* key) { return DQTagEditorItem::textFieldItemWithKey(QLatin1String(key)); };
    // The headers share one key and differ by title, so a header cannot be found by its key alone.
    auto section = [](const char* title) {
        return DQTagEditorItem::itemWithKey(DQTagEditorSectionKey, QString::fromLatin1(title),
                                            QStringLiteral("DQCollectionViewSectionItem"));
    };
    setEditorItems({section("Podcast"), DQTagEditorItem::checkboxItemWithKey(QStringLiteral("podcast")),
                    text("podcastCategory"), text("podcastDesc"), text("podcastID"), text("podcastURL"),
                    section("Sort"), text("sortTitle"), text("sortAlbum"), text("sortAlbumArtist"), text("sortArtist"),
                    text("sortComposer"), section("Webpage"), text("fileInfoURL"), text("audioSrcURL"),
                    text("artistURL"), text("radioStationURL"), text("buyCDURL")});
}

void DQAdvancedTagsViewCtl::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    DQBaseTabItemViewCtl::flushWithAudioItems(files);
    if (files.isEmpty())
        clearEdittingFields();
    else
        unCheckAllButtons();
}

void DQAdvancedTagsViewCtl::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    // A null file leaves the panel as it was; passing an empty list to flushWithAudioItems is what
    // resets it.
    if (file)
        flushWithAudioItems({file});
}
