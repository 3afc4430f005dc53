/*
 * Lists the advanced panel's tag fields once, as getter and setter names, and expands that list
 * into the accessors of its transformer class.
 */
#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagsTransformerAccessors.h"

// X is a macro applied to each getter and setter pair, so a field added here reaches every
// expansion of the list.
#define DQ_ADVANCED_TRANSFORMER_FIELDS(X) \
    X(podcast, setPodcast) \
    X(podcastCategory, setPodcastCategory) \
    X(podcastDesc, setPodcastDesc) \
    X(podcastID, setPodcastID) \
    X(podcastURL, setPodcastURL) \
    X(sortTitle, setSortTitle) \
    X(sortAlbum, setSortAlbum) \
    X(sortAlbumArtist, setSortAlbumArtist) \
    X(sortArtist, setSortArtist) \
    X(sortComposer, setSortComposer) \
    X(fileInfoURL, setFileInfoURL) \
    X(audioSrcURL, setAudioSrcURL) \
    X(artistURL, setArtistURL) \
    X(radioStationURL, setRadioStationURL) \
    X(buyCDURL, setBuyCDURL)

// The transformer of the advanced panel: podcast, sort-order and web-page fields.
class DQMoreAdditionalTagsTransformer : public DQBaseTagsTransformer {
public:
    DQ_ADVANCED_TRANSFORMER_FIELDS(DQ_DECLARE_TRANSFORMER_ACCESSOR)
};
