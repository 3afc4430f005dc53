/*
 * Builds the field list of the additional panel and refreshes it when the selected files change.
 * Each item carries a key, and the transformer is given this controller as its data source. The
 * single-file call is routed through the list version, so both follow one path.
 */
#include "Editor/DQAdditinalTagsViewCtl.h"

DQAdditinalTagsViewCtl::DQAdditinalTagsViewCtl(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transformer.setDataSource(this);
}

void DQAdditinalTagsViewCtl::buildDataSource()
{
    auto text = [](const char* key) { return DQTagEditorItem::textFieldItemWithKey(QLatin1String(key)); };
    auto combo = [](const char* key) { return DQTagEditorItem::comboxItemWithKey(QLatin1String(key)); };
    setEditorItems({text("originArtist"), text("conductor"), text("lyricist"), text("originLyricist"),
                    text("originAlbum"), text("remixer"), text("encodedBy"), text("encodingTool"), text("arranger"),
                    combo("mood"), text("engineer"), text("ISRC"), text("producer"), text("catalog"), text("dj_mixer"),
                    text("initialKey"), text("mixer"), combo("mediaType"), text("radioStationName"),
                    DQTagEditorItem::popBtnItemWithKey(QStringLiteral("rating")),
                    DQTagEditorItem::checkboxItemWithKey(QStringLiteral("partOfCompilation"),
                                                         QStringLiteral("Album is a compilation of songs by various artists")),
                    text("descStr")});
}

void DQAdditinalTagsViewCtl::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    DQBaseTabItemViewCtl::flushWithAudioItems(files);
    // The base takes the files first; unCheckAllButtons then runs in either case, since
    // clearEdittingFields forwards to it.
    if (files.isEmpty())
        clearEdittingFields();
    else
        unCheckAllButtons();
}

void DQAdditinalTagsViewCtl::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    // A null file becomes an empty list, not a list holding a null, so it is handled as no
    // selection.
    flushWithAudioItems(file ? QList<ZORAudioFilePtr>{file} : QList<ZORAudioFilePtr>{});
}
