/*
 * Holds the fixed tag keys of the editor's groups in one map from group number to key list. The
 * constructor fills the map when the shared instance is first asked for, and lookups then hand out
 * copies of the lists. A map set later through setDicTags() replaces the whole table for the
 * lookups that follow.
 */
#include "Editor/DQEditorGroupHelper.h"

using namespace Qt::Literals::StringLiterals;

// The language makes the first call's construction thread-safe, but the map is not locked
// afterwards, so replacing it while another thread reads needs ordering by the callers.
DQEditorGroupHelper& DQEditorGroupHelper::sharedHelper()
{
    static DQEditorGroupHelper helper;
    return helper;
}

DQEditorGroupHelper::DQEditorGroupHelper()
{
    m_dicTags.insert(DQTagGroupGeneral,
                     {u"title"_s, u"artist"_s, u"albumArtist"_s, u"album"_s, u"date"_s, u"genre"_s, u"track"_s,
                      u"publisher"_s, u"discNumber"_s, u"composer"_s, u"grouping"_s, u"copyright"_s, u"BPM"_s,
                      u"comment"_s, u"releaseTime"_s, u"lyric"_s, u"AlbumImg"_s});
    m_dicTags.insert(DQTagGroupAdditional,
                     {u"originArtist"_s, u"conductor"_s,        u"lyricist"_s,  u"originLyricist"_s, u"originAlbum"_s,
                      u"remixer"_s,      u"radioStationName"_s, u"encodedBy"_s, u"encodingTool"_s,   u"arranger"_s,
                      u"mood"_s,         u"engineer"_s,         u"ISRC"_s,      u"producer"_s,       u"catalog"_s,
                      u"dj_mixer"_s,     u"initialKey"_s,       u"mixer"_s,     u"mediaType"_s,      u"descStr"_s,
                      u"rating"_s,       u"partOfCompilation"_s});
    m_dicTags.insert(DQTagGroupAdvanced,
                     {u"podcast"_s, u"podcastCategory"_s, u"podcastDesc"_s, u"podcastID"_s, u"podcastURL"_s,
                      u"sortTitle"_s, u"sortAlbum"_s, u"sortArtist"_s, u"sortAlbumArtist"_s, u"sortComposer"_s,
                      u"fileInfoURL"_s, u"audioSrcURL"_s, u"artistURL"_s, u"radioStationURL"_s, u"buyCDURL"_s});
    // The empty entry is needed: it makes group 3 a known group without keys, where a missing
    // entry would read as an unknown group.
    m_dicTags.insert(DQTagGroupCustom, {});
    // Keys are compared as exact strings, so spellings such as "iTuensAccount" must stay the same
    // as those used by whoever looks them up.
    m_dicTags.insert(DQTagGroupTV,
                     {u"tvMediaType"_s,
                      u"tvRating"_s,
                      u"tvContentRating"_s,
                      u"studio"_s,
                      u"cast"_s,
                      u"directors"_s,
                      u"producers"_s,
                      u"codirectors"_s,
                      u"screenwriters"_s,
                      u"execProducer"_s,
                      u"tvShow"_s,
                      u"tvEpisodeNumber"_s,
                      u"tvEpisodeName"_s,
                      u"tvNetwork"_s,
                      u"tvSeason"_s,
                      u"iTuensAccount"_s,
                      u"iTuensAccountType"_s,
                      u"iTuensCountry"_s,
                      u"tvLongDesc"_s,
                      u"tvSeriesDesc"_s,
                      u"tvPurchaseDate"_s,
                      u"tvAcknowledgement"_s,
                      u"tvCredits"_s,
                      u"tvDirector"_s,
                      u"tvEQ"_s,
                      u"tvRecordCompany"_s,
                      u"tvThanks"_s,
                      u"tvContentID"_s,
                      u"tvArtistID"_s,
                      u"tvGenreID"_s,
                      u"tvPlaylistID"_s,
                      u"tvXID"_s});
}

std::optional<QStringList> DQEditorGroupHelper::getContentTagKeys(quint32 group) const
{
    // Looked up with constFind() to keep two cases apart: with the built-in table, 3 gives an
    // empty list and 7 gives none.
    const auto it = m_dicTags.constFind(group);
    if (it == m_dicTags.constEnd())
        return std::nullopt;
    return *it;
}
