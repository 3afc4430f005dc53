# Builds a small scratch project of one command row per case with the project's own headers and
# checks that a row of a place the menu plan knows compiles and a misspelt place does not.

function(build_case name place expect_failure)
  set(dir ${SCRATCH}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/src)
  file(WRITE ${dir}/src/row.cpp "#include \"DQUIKit/DQCommand.h\"\n
DQCommandTable rows()\n{\n    return {{{DQPlace::${place}}, QStringLiteral(\"clearTagsDown:\"), QStringLiteral(\"Clear Tags\")}};\n}\n")
  file(WRITE ${dir}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(PlaceCheck LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_library(Rows OBJECT row.cpp)
target_include_directories(Rows PRIVATE ${ORRELBY_SOURCE_DIR})
target_link_libraries(Rows PRIVATE Qt6::Gui)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir}/src -B ${dir}/build -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                          -DQt6_DIR=${QT6_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: the scratch project did not configure:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_failure)
    if(result EQUAL 0)
      message(FATAL_ERROR "${name}: the row of place ${place} compiled although the plan has no such place")
    endif()
    # The compiler names the place it does not know, in whatever quotes the locale gives it.
    if(NOT output MATCHES "${place}[^ ]* is not a member of [^ ]*DQPlace")
      message(FATAL_ERROR "${name}: the build stopped for another reason than the place:\n${output}")
    endif()
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: a row of a known place was refused:\n${output}")
  endif()
  message(STATUS "${name}: as expected")
endfunction()

build_case(KnownPlace EditClear FALSE)
build_case(MisspeltPlace EditClaer TRUE)
build_case(PlaceOfNoMenu HelpAbout TRUE)
