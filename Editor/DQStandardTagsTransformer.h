#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagsTransformerAccessors.h"

#define DQ_STANDARD_TRANSFORMER_FIELDS(X) \
    X(title, setTitle) \
    X(artist, setArtist) \
    X(album, setAlbum) \
    X(genre, setGenre) \
    X(publisher, setPublisher) \
    X(copyright, setCopyright) \
    X(comment, setComment) \
    X(albumArtist, setAlbumArtist) \
    X(composer, setComposer) \
    X(grouping, setGrouping) \
    X(date, setDate) \
    X(releaseTime, setReleaseTime) \
    X(BPM, setBPM)

// The transformer of the general panel; also splits the track and disc fields, each a number
// and a total joined by "/", and writes either part while keeping each file's other part.
class DQStandardTagsTransformer : public DQBaseTagsTransformer {
public:
    DQ_STANDARD_TRANSFORMER_FIELDS(DQ_DECLARE_TRANSFORMER_ACCESSOR)

    // The shared parts (none when the files differ), as written, without re-decoding.
    std::optional<QString> trackNum() const;
    std::optional<QString> totoalTrack() const;
    std::optional<QString> discNum() const;
    std::optional<QString> discTotal() const;
    // The number is written in getNumberFmt(); the track total is kept only when present,
    // the disc total always after a "/".
    void setTrackNum(const std::optional<QString>& value);
    void setTotoalTrack(const std::optional<QString>& value);
    void setDiscNum(const std::optional<QString>& value);
    void setDiscTotal(const std::optional<QString>& value);

    // The number before the first "/" as written, when it is 1 or more; else "".
    static QString getTrackNum(const std::optional<QString>& text);
    // The part after the "/" of a two-part text, when it is 1 or more; else "".
    static QString getTotoalTrack(const std::optional<QString>& text);
    // The printf format of the tag-writing preferences.
    static QString getNumberFmt();

private:
    // Rewrites one field of every file as build(current text), then recomputes its dirty state.
    template <class Build>
    void rewriteEachFile(const QString& key, Build build);
    static QString formattedNumber(const QString& value);
};
