#pragma once

#include "engine/ZORAudioFile.h"

namespace TagLib::MP4 {
class File;
class Item;
class Tag;
} // namespace TagLib::MP4

// The video, TV-show and store fields that only MP4-family files carry (the TV panel edits
// exactly these).
#define ZOR_M4A_TV_SHOW_TAG_FIELDS(X) \
    X(studio, setStudio) \
    X(cast, setCast) \
    X(directors, setDirectors) \
    X(codirectors, setCodirectors) \
    X(screenwriters, setScreenwriters) \
    X(producers, setProducers) \
    X(execProducer, setExecProducer) \
    X(tvShow, setTvShow) \
    X(tvEpisodeNumber, setTvEpisodeNumber) \
    X(tvEpisodeName, setTvEpisodeName) \
    X(tvNetwork, setTvNetwork) \
    X(tvSeason, setTvSeason) \
    X(tvMediaType, setTvMediaType) \
    X(tvLongDesc, setTvLongDesc) \
    X(iTuensAccount, setITuensAccount) \
    X(iTuensAccountType, setITuensAccountType) \
    X(iTuensCountry, setITuensCountry) \
    X(tvRating, setTvRating) \
    X(tvContentRating, setTvContentRating) \
    X(tvContentID, setTvContentID) \
    X(tvArtistID, setTvArtistID) \
    X(tvPlaylistID, setTvPlaylistID) \
    X(tvGenreID, setTvGenreID) \
    X(tvXID, setTvXID) \
    X(tvSeriesDesc, setTvSeriesDesc)

// Every field only MP4-family files carry, each with an accessor pair of its own over the
// dicReadInfo entry keyed by the getter's name: the TV-show fields and the credits.
#define ZOR_M4A_AUDIO_FILE_TAG_FIELDS(X) \
    ZOR_M4A_TV_SHOW_TAG_FIELDS(X) \
    X(tvAcknowledgement, setTvAcknowledgement) \
    X(tvCredits, setTvCredits) \
    X(tvDirector, setTvDirector) \
    X(tvEQ, setTvEQ) \
    X(tvThanks, setTvThanks) \
    X(tvRecordCompany, setTvRecordCompany) \
    X(tvPurchaseDate, setTvPurchaseDate)

// An MP4-family file (m4a, m4b, m4p, m4r, m4v, mp4, 3g2): its metadata items under the MP4
// names of the tag map, the covers, the credits list and the other text items as custom tags.
class ZORM4AAudioFile : public ZORAudioFile {
public:
    static const QString DumpErrorDomain;
    static const QString SaveErrorDomain;
    enum ErrorCode : qint64 {
        DumpFailed = -1000,
        NoTag = -1001,
        EpisodeNameNotNumber = -1002,
        CustomNameNotStorable = -1003,
    };

    ZORAudioFilePtr clone() const override;

    ZOR_M4A_AUDIO_FILE_TAG_FIELDS(ZOR_DECLARE_TAG_GETTER)

    // Reads the file at filePath(). A file that cannot be opened or holds no item list
    // gives a DumpFailed error, keeps its values and takes no snapshots.
    void dumpMediaAttribInfo(DQError* error = nullptr) override;
    // Stores one mapped item under key: text joined with blanks, or the credits list.
    void readDefaultValuesFromItem(const TagLib::MP4::Item& item, const QString& key);
    // Sets the six credit keys from a credits list; false when the text is not one.
    bool readMovieInfoFromXML(const QString& xml);

    // Writes the working values into the file at path through a checked working copy.
    // Values the container cannot hold (an episode name that is no number, a custom name
    // that is no item name) refuse the save with an error, leaving the file as it was.
    bool saveNew(const QString& path, DQError* error) override;
    void saveMP4Tag(TagLib::MP4::Tag* tag) const;
    void saveMp4AlbumImages(TagLib::MP4::Tag* tag, const ZORTagMap::TagMapDic& mapDic) const;
    void saveiTunesSpecificTags(TagLib::MP4::Tag* tag, const ZORTagMap::TagMapDic& tagMap) const;

    // The item a custom tag is written to: four Latin-1 characters as they are, a freeform
    // "----:mean:name" as it is, any other name without a colon as an iTunes freeform item;
    // none for a name that no item can carry.
    static std::optional<QString> customItemName(const QString& name);

protected:
    // The engine's setters of these fields, as those of the base class.
    friend class ZORAudioFileTestAccess;
    ZOR_M4A_AUDIO_FILE_TAG_FIELDS(ZOR_DECLARE_TAG_SETTER)

private:
    // Why the working values cannot be saved; none when they can.
    std::optional<QString> unstorableValue(qint64* code) const;
    // The items of the file's tag, when it has one.
    void readTag(TagLib::MP4::File& file);
    void readItem(const TagLib::MP4::Item& item, const QString& key, const QString& itemName);
    void readCovers(const TagLib::MP4::Item& item);
};
