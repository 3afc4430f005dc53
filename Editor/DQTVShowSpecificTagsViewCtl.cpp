/*
 * Lists the fields of the TV panel and narrows each selection to MP4-family files.
 * flushWithAudioItems filters with isM4AFile and hands the result to the base class, while
 * m_transformer has this controller as its data source for the files it works on.
 */
#include "Editor/DQTVShowSpecificTagsViewCtl.h"

DQTVShowSpecificTagsViewCtl::DQTVShowSpecificTagsViewCtl(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transformer.setDataSource(this);
}

bool DQTVShowSpecificTagsViewCtl::isM4AFile(const ZORAudioFile& file)
{
    return file.eumFileType() == ZORFileTypeMP4;
}

void DQTVShowSpecificTagsViewCtl::buildDataSource()
{
    auto text = [](const char* key) { return DQTagEditorItem::textFieldItemWithKey(QLatin1String(key)); };
    auto cell = [](const char* key, const char* identifier) {
        return DQTagEditorItem::itemWithKey(QLatin1String(key), QLatin1String(identifier));
    };
    // Each key is used as a string, so the spelling "iTuens" has to stay the same wherever these
    // keys appear. The second argument of cell names the edit-cell class, and text gives the plain
    // text-field cell.
    setEditorItems({cell("tvMediaType", "DQTVMediaTypeEditItem"), cell("tvRating", "DQTVRatingEditItem"),
                    cell("tvContentRating", "DQiTunesContentRatingEditViewItem"), text("studio"), text("cast"),
                    text("directors"), text("producers"), text("codirectors"), text("screenwriters"),
                    text("execProducer"), text("tvShow"), text("tvEpisodeNumber"), text("tvEpisodeName"),
                    text("tvNetwork"), text("tvSeason"), text("iTuensAccount"),
                    cell("iTuensAccountType", "DQiTunesAccountTypeEditViewItem"),
                    cell("iTuensCountry", "DQiTunesCountryEditViewItem"),
                    cell("tvLongDesc", "DQCollectionTextViewEditItem"),
                    cell("tvSeriesDesc", "DQCollectionTextViewEditItem"), text("tvPurchaseDate"),
                    text("tvAcknowledgement"), text("tvCredits"), text("tvDirector"), text("tvEQ"),
                    text("tvRecordCompany"), text("tvThanks"), text("tvContentID"), text("tvArtistID"),
                    text("tvGenreID"), text("tvPlaylistID"), text("tvXID")});
}

void DQTVShowSpecificTagsViewCtl::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    QList<ZORAudioFilePtr> mp4Files;
    for (const ZORAudioFilePtr& file : files) {
        // Null entries are dropped before the dereference; one MP4 and one MP3 file leave a list
        // of one.
        if (file && isM4AFile(*file))
            mp4Files.append(file);
    }
    DQBaseTabItemViewCtl::flushWithAudioItems(mp4Files);
    if (!mp4Files.isEmpty())
        unCheckAllButtons();
    else
        reloadGrid();
}
