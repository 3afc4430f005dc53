#include "Editor/DQEditorGroupHelper.h"

DQEditorGroupHelper& DQEditorGroupHelper::sharedHelper()
{
    static DQEditorGroupHelper helper;
    return helper;
}

DQEditorGroupHelper::DQEditorGroupHelper()
{
    m_dicTags.insert(DQTagGroupGeneral,
                     {"title", "artist", "albumArtist", "album", "date", "genre", "track", "publisher", "discNumber",
                      "composer", "grouping", "copyright", "BPM", "comment", "releaseTime", "lyric", "AlbumImg"});
    m_dicTags.insert(DQTagGroupAdditional,
                     {"originArtist", "conductor", "lyricist", "originLyricist", "originAlbum", "remixer",
                      "radioStationName", "encodedBy", "encodingTool", "arranger", "mood", "engineer", "ISRC",
                      "producer", "catalog", "dj_mixer", "initialKey", "mixer", "mediaType", "descStr", "rating",
                      "partOfCompilation"});
    m_dicTags.insert(DQTagGroupAdvanced,
                     {"podcast", "podcastCategory", "podcastDesc", "podcastID", "podcastURL", "sortTitle", "sortAlbum",
                      "sortArtist", "sortAlbumArtist", "sortComposer", "fileInfoURL", "audioSrcURL", "artistURL",
                      "radioStationURL", "buyCDURL"});
    m_dicTags.insert(DQTagGroupCustom, {});
    m_dicTags.insert(DQTagGroupTV,
                     {"tvMediaType", "tvRating", "tvContentRating", "studio", "cast", "directors", "producers",
                      "codirectors", "screenwriters", "execProducer", "tvShow", "tvEpisodeNumber", "tvEpisodeName",
                      "tvNetwork", "tvSeason", "iTuensAccount", "iTuensAccountType", "iTuensCountry", "tvLongDesc",
                      "tvSeriesDesc", "tvPurchaseDate", "tvAcknowledgement", "tvCredits", "tvDirector", "tvEQ",
                      "tvRecordCompany", "tvThanks", "tvContentID", "tvArtistID", "tvGenreID", "tvPlaylistID",
                      "tvXID"});
}

std::optional<QStringList> DQEditorGroupHelper::getContentTagKeys(quint32 group) const
{
    const auto it = m_dicTags.constFind(group);
    if (it == m_dicTags.constEnd())
        return std::nullopt;
    return *it;
}
