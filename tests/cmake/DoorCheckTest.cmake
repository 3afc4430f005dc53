# Compiles small files against the engine's headers as code outside the engine: a sound use of
# the one door into a file's values must compile, and each planted write past it must be
# refused, for the reason expected.

string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
set(flags -std=c++20 -fPIC -fsyntax-only)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
foreach(definition IN LISTS defines)
  list(APPEND flags "-D${definition}")
endforeach()
file(MAKE_DIRECTORY ${SCRATCH})

# expected: a regular expression the compiler's refusal must match; empty for a sound case.
function(compile_case name expected body)
  set(source ${SCRATCH}/${name}.cpp)
  file(WRITE ${source} "#include \"engine/ZORM4AAudioFile.h\"

void touch(ZORAudioFile& file, ZORM4AAudioFile& mp4)
{
    ${body}
}
")
  execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: a use of the door was refused:\n${output}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "${name}: a write past the door compiled")
  else()
    # One error, the one expected: the planted call is the only fault of the file.
    string(REGEX MATCHALL "error:" errors "${output}")
    list(LENGTH errors count)
    if(NOT count EQUAL 1 OR NOT output MATCHES "${expected}")
      message(FATAL_ERROR "${name}: refused, but not for \"${expected}\" alone:\n${output}")
    endif()
  endif()
  message(STATUS "${name}: as expected")
endfunction()

# The refusal of a call to a member outside code may not reach (GCC's wording, then Clang's).
function(protected_member member out)
  set(${out} "${member}[^\n]* is (a )?protected" PARENT_SCOPE)
endfunction()

compile_case(SoundUse "" "file.setter(QStringLiteral(\"lyric\"), QStringLiteral(\"la\"));
    file.setValues(ZORValueChanges().setArtwork(file.albumImgs()).set(QStringLiteral(\"title\"), QString()));
    file.setValues(ZORValueChanges().restoreArtwork(), ZORAudioFile::Dirty::Keep);
    file.appendAlbumImgs(file.albumImgs());
    (void)file.title();
    (void)file.albumImgs().size();
    (void)mp4.tvShow();")
foreach(planted IN ITEMS
    "NamedSetter|setLyric|file.setLyric(QStringLiteral(\"la\"))"
    "MP4NamedSetter|setTvShow|mp4.setTvShow(QStringLiteral(\"Show\"))"
    "WholeMapSetter|setDicCustomTags|file.setDicCustomTags({})"
    "SnapshotSetter|setDicOriginalReadInfo|file.setDicOriginalReadInfo(std::nullopt)"
    "MutableMap|mutableReadInfo|file.mutableReadInfo().clear()"
    "ArtworkList|setAlbumImgs|file.setAlbumImgs({})"
    "ArtworkMark|setDirtyReason|file.setDirtyReason(1)")
  string(REPLACE "|" ";" fields "${planted}")
  list(GET fields 0 name)
  list(GET fields 1 member)
  list(GET fields 2 body)
  protected_member(${member} expected)
  compile_case(Planted${name} "${expected}" "${body};")
endforeach()
# The artwork list handed out is read-only.
compile_case(PlantedArtworkInPlace "discards qualifiers|not marked const" "file.albumImgs().clear();")
