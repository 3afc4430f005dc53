/*
 * Keeps the additional panel's tag fields in one macro list and expands it inside the transformer
 * class, so that each field gets its accessors from a single entry.
 */
#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagsTransformerAccessors.h"

// Each entry pairs a getter name with its setter name. Every line but the last needs its trailing
// backslash, or the list ends early.
#define DQ_ADDITIONAL_TRANSFORMER_FIELDS(X) \
    X(originArtist, setOriginArtist) \
    X(lyricist, setLyricist) \
    X(mixer, setMixer) \
    X(originAlbum, setOriginAlbum) \
    X(radioStationName, setRadioStationName) \
    X(mood, setMood) \
    X(partOfCompilation, setPartOfCompilation) \
    X(conductor, setConductor) \
    X(originLyricist, setOriginLyricist) \
    X(remixer, setRemixer) \
    X(encodedBy, setEncodedBy) \
    X(ISRC, setISRC) \
    X(catalog, setCatalog) \
    X(initialKey, setInitialKey) \
    X(descStr, setDescStr) \
    X(mediaType, setMediaType) \
    X(arranger, setArranger) \
    X(engineer, setEngineer) \
    X(producer, setProducer) \
    X(dj_mixer, setDj_mixer) \
    X(rating, setRating)

// The transformer of the additional panel.
class DQAdditinalTagsTransformer : public DQBaseTagsTransformer {
public:
    DQ_ADDITIONAL_TRANSFORMER_FIELDS(DQ_DECLARE_TRANSFORMER_ACCESSOR)
};
