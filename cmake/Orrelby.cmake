# Shared build rules for every target of the project.

set(ORRELBY_WARNINGS -Wall -Wextra -Wpedantic)

# Applies the project's warning flags and include root to one of our targets. The optimised
# build that the README commands make keeps the assertions on, so the tests run it as it is
# run; only Release drops them. Text never turns into bytes or back without a named encoding.
function(orrelby_target target)
  target_compile_options(${target} PRIVATE ${ORRELBY_WARNINGS} "$<$<CONFIG:RelWithDebInfo>:-UNDEBUG;-UQT_NO_DEBUG>")
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Collects the link closure of a target (our own targets are followed).
function(_orrelby_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        get_target_property(libs ${item} LINK_LIBRARIES)
        if(libs)
          list(APPEND queue ${libs})
        endif()
      endif()
      get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND queue ${iface})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The source files of a target, with absolute paths.
function(_orrelby_target_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(files "")
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${srcdir}/${src})
    endif()
    list(APPEND files ${src})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Fails the configuration when one of the files includes a header matching the pattern.
function(_orrelby_refuse_includes target pattern what)
  _orrelby_target_sources(${target} files)
  foreach(src ${files})
    if(EXISTS ${src})
      file(STRINGS ${src} hits REGEX "#[ \t]*include[ \t]*[<\"]${pattern}")
      if(hits)
        message(FATAL_ERROR "${src} is ${what}: ${hits}")
      endif()
    endif()
  endforeach()
endfunction()

# Fails the configuration when the link closure of a target holds one of the libraries.
function(_orrelby_refuse_links target what)
  _orrelby_link_closure(${target} closure)
  foreach(lib ${ARGN})
    if(lib IN_LIST closure)
      message(FATAL_ERROR "${target} ${what} but links ${lib}")
    endif()
  endforeach()
endfunction()

# Headless code (the tag engine) must never reach Qt Widgets, directly or through
# another of our libraries, and none of its sources may include a widget header.
function(orrelby_check_headless target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orrelby_check_headless: no target ${target}")
  endif()
  _orrelby_refuse_links(${target} "is headless" Qt6::Widgets Qt::Widgets Qt6Widgets)
  _orrelby_refuse_includes(${target} "QtWidgets/" "headless code but includes a widget header")
endfunction()

# The controls kit, the tag panels and the library sit below the application shell: they
# never link it, and include no header of app/ outside app/controls/.
function(orrelby_check_below_shell target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orrelby_check_below_shell: no target ${target}")
  endif()
  _orrelby_refuse_links(${target} "sits below the shell" OrrelbyApp)
  _orrelby_refuse_includes(${target} "app/[^/\">]+[\">]" "below the shell but includes a shell header")
endfunction()

# A layer never includes a header of the folders that build on it: the controls kit knows no
# tag panel, library or online look-up, and the tag panels know neither the library nor the
# online look-ups.
function(orrelby_check_below target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orrelby_check_below: no target ${target}")
  endif()
  foreach(folder ${ARGN})
    _orrelby_refuse_includes(${target} "${folder}/" "below ${folder}/ but includes a header of it")
  endforeach()
endfunction()
