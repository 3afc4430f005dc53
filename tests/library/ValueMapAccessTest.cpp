#include "engine/ZORAudioFile.h"

#include <type_traits>
#include <utility>

// Outside the engine a file's values change only through setter() and setValues(): the value
// maps this code reaches are read-only, and the engine's mutable ones are out of its reach, so
// a write into a map here does not compile.
namespace {

using Map = ZORAudioFile::TagDic;

template <class File>
concept ReachesAMutableValueMap = requires(File& file) { file.mutableReadInfo(); } ||
                                  requires(File& file) { file.mutableCustomTags(); } ||
                                  requires(File& file) { file.mutableURLCustomTags(); };

// What the concept finds where a class hands its maps out.
struct OpenFile {
    Map& mutableCustomTags();
};
static_assert(ReachesAMutableValueMap<OpenFile>);

static_assert(!ReachesAMutableValueMap<ZORAudioFile>);
static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().dicReadInfo()), const Map&>);
static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().dicCustomTags()), const Map&>);
static_assert(std::is_same_v<decltype(std::declval<ZORAudioFile&>().dicURLCustomTags()), const Map&>);

} // namespace
