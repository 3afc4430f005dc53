#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagsTransformerAccessors.h"

#define DQ_TV_TRANSFORMER_FIELDS(X) \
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

// The transformer of the TV panel, over MP4-family files only.
class DQTVShowSpecificTagsTransformer : public DQBaseTagsTransformer {
public:
    DQ_TV_TRANSFORMER_FIELDS(DQ_DECLARE_TRANSFORMER_ACCESSOR)

    // The episode-name atom holds an unsigned 32-bit number only, so any other text is refused.
    std::optional<QString> refusalForValue(const QString& key, const QString& value) const override;
};
