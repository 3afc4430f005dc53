#include "engine/ZORM4AAudioFile.h"

#include <type_traits>
#include <utility>

// Outside the engine a file's values and artwork change only through setter() and setValues():
// the value maps and the artwork list this code reaches are read-only, and the engine's own
// writes (mutable maps, named setters, whole-map setters, the artwork list and its mark) are
// out of its reach, so a write past the door does not compile.
namespace {

using Map = ZORAudioFile::TagDic;
using Pictures = ZORAudioFile::AlbumImgList;
using Text = std::optional<QString>;

// The formatter breaks concepts up.
// clang-format off
template <class File>
concept ReachesAMutableValueMap = requires(File& file) { file.mutableReadInfo(); } ||
                                  requires(File& file) { file.mutableCustomTags(); } ||
                                  requires(File& file) { file.mutableURLCustomTags(); };

#define ZOR_REACHES_SETTER(name, setterName) requires(File& file) { file.setterName(Text()); } ||
template <class File>
concept ReachesANamedSetter = ZOR_AUDIO_FILE_TAG_FIELDS(ZOR_REACHES_SETTER) false;
template <class File>
concept ReachesAnMP4NamedSetter = ZOR_M4A_AUDIO_FILE_TAG_FIELDS(ZOR_REACHES_SETTER) false;
#undef ZOR_REACHES_SETTER

template <class File>
concept ReachesAWholeMapSetter = requires(File& file) { file.setDicReadInfo(Map()); } ||
                                 requires(File& file) { file.setDicCustomTags(Map()); } ||
                                 requires(File& file) { file.setDicURLCustomTags(Map()); } ||
                                 requires(File& file) { file.setDicOriginalReadInfo(Map()); } ||
                                 requires(File& file) { file.setDicOriginalCustomTags(Map()); } ||
                                 requires(File& file) { file.setDicOriginalURLCustomTags(Map()); };

// Any way to change the artwork list or its mark but setValues().
template <class File>
concept ReachesTheArtworkPastTheDoor = requires(File& file) { file.setAlbumImgs(Pictures()); } ||
                                       requires(File& file) { file.setDirtyReason(qint64(1)); } ||
                                       requires(File& file) { file.markArtworkDirty(); } ||
                                       requires(File& file) { file.setter(QString(), Pictures()); } ||
                                       requires(File& file) { file.albumImgs().clear(); };
// clang-format on

// What the concepts find where a class hands these out.
struct OpenFile {
    Map& mutableCustomTags();
    void setLyric(const Text&);
    void setTvShow(const Text&);
    void setDicURLCustomTags(const Map&);
    Pictures& albumImgs();
};
static_assert(ReachesAMutableValueMap<OpenFile>);
static_assert(ReachesANamedSetter<OpenFile>);
static_assert(ReachesAnMP4NamedSetter<OpenFile>);
static_assert(ReachesAWholeMapSetter<OpenFile>);
static_assert(ReachesTheArtworkPastTheDoor<OpenFile>);

static_assert(!ReachesAMutableValueMap<ZORAudioFile>);
static_assert(!ReachesANamedSetter<ZORAudioFile>);
static_assert(!ReachesAWholeMapSetter<ZORAudioFile>);
static_assert(!ReachesTheArtworkPastTheDoor<ZORAudioFile>);
static_assert(!ReachesANamedSetter<ZORM4AAudioFile>);
static_assert(!ReachesAnMP4NamedSetter<ZORM4AAudioFile>);
static_assert(!ReachesTheArtworkPastTheDoor<ZORM4AAudioFile>);

static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().dicReadInfo()), const Map&>);
static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().dicCustomTags()), const Map&>);
static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().dicURLCustomTags()), const Map&>);
static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().albumImgs()), const Pictures&>);

// The door and the readings stay open.
// clang-format off
template <class File>
concept ReachesTheDoor = requires(File& file) {
    file.setter(QString(), Text());
    file.setValues(ZORValueChanges().set(QString(), Text()).setArtwork(Pictures()));
    file.setValues(ZORValueChanges().restoreArtwork(), ZORAudioFile::Dirty::Keep);
    file.appendAlbumImgs(Pictures());
    file.insertAlbumImgs(Pictures(), qint64(0));
    { file.title() } -> std::same_as<Text>;
    { file.dirtyReason() } -> std::same_as<qint64>;
};
static_assert(ReachesTheDoor<ZORAudioFile>);
static_assert(requires(ZORM4AAudioFile& file) {
    { file.tvShow() } -> std::same_as<Text>;
});
// clang-format on

} // namespace
