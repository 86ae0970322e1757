# Shared build settings and the helpers every folder uses.

set(LUM_WARNINGS -Wall -Wextra -Wpedantic)
if(LUM_WERROR)
  list(APPEND LUM_WARNINGS -Werror)
endif()

# Everything but the processor test is built for x86-64-v3; that test must run on older processors to refuse them.
set(LUM_ARCH_FLAGS -march=x86-64-v3)
set(LUM_BASELINE_ARCH_FLAGS -march=x86-64)

add_compile_options(-ffp-contract=off)
if(LUM_SANITIZE)
  add_compile_options(-fsanitize=${LUM_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${LUM_SANITIZE})
endif()

function(lum_target_defaults target)
  lum_compile_flags(${target})
  lum_take_precompiled_headers(${target})
endfunction()

function(lum_compile_flags target)
  target_compile_options(${target} PRIVATE ${LUM_WARNINGS})
  get_target_property(baseline ${target} LUM_BASELINE)
  if(NOT baseline)
    target_compile_options(${target} PRIVATE ${LUM_ARCH_FLAGS})
  endif()
endfunction()

# The headers precompiled (LUM_PRECOMPILED_HEADERS): those the engine's and the tests' files include most that
# take longest to parse, into one header of the engine's and one of the tests' that every target takes (the
# tests' adds GoogleTest, made with its definition). A file built for another processor than the rest (the
# processor test) cannot take a header compiled for this one and says SKIP_PRECOMPILE_HEADERS.
set(LUM_PRECOMPILED_ENGINE
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio> <cstring>
  <deque> <functional> <future> <map> <memory> <mutex> <optional> <set> <span> <string> <string_view> <thread>
  <unordered_map> <utility> <vector> <vulkan/vulkan.h>)
set(LUM_PRECOMPILED_TESTS ${LUM_PRECOMPILED_ENGINE} <gtest/gtest.h>)

# clang's driver takes a header's precompiled form beside it (HEADER.pch) for a plain -include of the header,
# which the compiler cache reads as a path inside the source folder and keeps relative to it; CMake's own form
# hands the path to the compiler behind -Xclang, where the cache keys it whole, so that no second build folder
# would find the first's objects.
if(LUM_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
endif()

# The two targets that own the precompiled headers, made before any folder's: the others reuse theirs.
function(lum_precompiled_header_owners)
  if(NOT LUM_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/lum_precompiled.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The translation unit the precompiled headers are made beside.\n")
  add_library(lum_precompiled_engine OBJECT ${source})
  add_library(lum_precompiled_tests OBJECT ${source})
  target_link_libraries(lum_precompiled_tests PRIVATE GTest::gtest)
  lum_compile_flags(lum_precompiled_engine)
  lum_compile_flags(lum_precompiled_tests)
  lum_make_precompiled_headers(lum_precompiled_engine ${LUM_PRECOMPILED_ENGINE})
  lum_make_precompiled_headers(lum_precompiled_tests ${LUM_PRECOMPILED_TESTS})
endfunction()

function(lum_make_precompiled_headers target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The header keeps no times of the files it was made from, so that one the compiler cache gives back, made
    # before those files were last written out, still loads.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  if(LUM_CCACHE)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_SOURCE_DIR}/cmake/precompiled-header-sum.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# A target that links GoogleTest takes the tests' header (made with its definition); one that names headers of
# its own in LUM_OWN_PRECOMPILED makes its own, of the engine's and those; every other takes the engine's. A
# target built for every x86-64 processor takes none.
function(lum_take_precompiled_headers target)
  get_target_property(baseline ${target} LUM_BASELINE)
  if(NOT LUM_PRECOMPILED_HEADERS OR baseline)
    return()
  endif()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  get_target_property(own ${target} LUM_OWN_PRECOMPILED)
  if(own)
    lum_make_precompiled_headers(${target} ${LUM_PRECOMPILED_ENGINE} ${own})
  elseif("GTest::gtest" IN_LIST libraries)
    target_precompile_headers(${target} REUSE_FROM lum_precompiled_tests)
  else()
    target_precompile_headers(${target} REUSE_FROM lum_precompiled_engine)
  endif()
endfunction()

# lum_library(<name> [DEPS <targets...>] [SOURCES <files...>] [OWN_PRECOMPILED <headers...>]) : one static
# library from every .cpp in the calling folder (or the sources named). A library whose compile differs from the
# rest in what the compiler checks a precompiled header against makes its own of the engine's headers and those
# named in OWN_PRECOMPILED.
function(lum_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;OWN_PRECOMPILED" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_OWN_PRECOMPILED)
    set_property(TARGET ${name} PROPERTY LUM_OWN_PRECOMPILED ${ARG_OWN_PRECOMPILED})
  endif()
  lum_target_defaults(${name})
endfunction()

# The label a test file's name gives: *_gpu_test.cpp runs on the software Vulkan device, *_sound_test.cpp through
# the PulseAudio null sink, *_program_test.cpp runs the whole program; every other file is a unit test. A heavy
# check that cannot run whole within CI's time says _slow before its label (*_slow_gpu_test.cpp, *_slow_test.cpp):
# it runs in a trimmed form under `./lum test` (testing/TrimmedRun.h) and whole when run by hand.
function(lum_test_kind source out_label out_slow)
  get_filename_component(stem ${source} NAME_WE)
  string(REGEX REPLACE "_test$" "" stem ${stem})
  set(label unit)
  foreach(kind gpu sound program)
    if(stem MATCHES "_${kind}$")
      set(label ${kind})
      string(REGEX REPLACE "_${kind}$" "" stem ${stem})
    endif()
  endforeach()
  if(stem MATCHES "_slow$")
    set(${out_slow} TRUE PARENT_SCOPE)
  else()
    set(${out_slow} FALSE PARENT_SCOPE)
  endif()
  set(${out_label} ${label} PARENT_SCOPE)
endfunction()

# lum_tests(<folder-name> LIBS <targets...> [EXTRA <sources...>] [WINDOWLESS]) : the folder's *_test.cpp files
# linked into one test program a label, <folder>_<label> (render_unit, render_gpu, ...), in build/tests, with the
# EXTRA helpers built once into a library of the folder's own; the slow checks of a label into
# <folder>_<label>_slow. CTest lists every GPU, sound and program test case on its own and runs each in a process
# of its own; the unit tests, which take a fraction of a process's start each, run a suite a process.
# WINDOWLESS says the folder's program tests run command-line tools that open no window, so they need not wait
# for the display the other program tests take in turn. Only the unit tests are built in
# the sanitizer tree, and of them only those of the engine and of what reads outside input: a test file that
# includes a place (`#include "places/...`) runs in the plain tree alone, so that the sanitizer tree never
# compiles the hundred places the plain run already covers.
function(lum_tests folder)
  cmake_parse_arguments(ARG "WINDOWLESS" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(targets)
  foreach(source ${tests})
    lum_test_kind(${source} label slow)
    file(STRINGS ${source} takes_places REGEX "#include \"places/")
    if(LUM_SANITIZE AND (takes_places OR NOT label STREQUAL "unit"))
      continue()
    endif()
    set(target ${folder}_${label})
    if(slow)
      set(target ${target}_slow)
    endif()
    if(NOT target IN_LIST targets)
      list(APPEND targets ${target})
      set(label_${target} ${label})
      set(slow_${target} ${slow})
    endif()
    list(APPEND sources_${target} ${source})
    file(STRINGS ${source} counts REGEX "#include \"testing/CountingNew.h\"")
    if(counts)
      set(counting_${target} TRUE)
    endif()
    if(takes_places)
      set(places_${target} TRUE)
    endif()
  endforeach()
  # The folder's shared test helpers are compiled once, not once for each of its test programs.
  set(support)
  if(ARG_EXTRA AND targets)
    set(support ${folder}_test_support)
    add_library(${support} STATIC ${ARG_EXTRA})
    target_include_directories(${support} PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${support} PUBLIC ${ARG_LIBS} lum_testing GTest::gtest Threads::Threads)
    lum_target_defaults(${support})
  endif()
  foreach(target ${targets})
    add_executable(${target} ${sources_${target}})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${support} ${ARG_LIBS} lum_testing lum_test_main GTest::gtest Threads::Threads)
    if(counting_${target})
      target_link_libraries(${target} PRIVATE lum_counting_new)
    endif()
    if(places_${target})
      target_link_libraries(${target} PRIVATE lum_places)
    endif()
    lum_target_defaults(${target})
    # The tests read the compiled shaders and the weights from the build folder (or from the folder named by
    # LUM_TEST_DATA_DIR, which makes them); the others run the tools too.
    if(NOT LUM_TEST_DATA_DIR)
      add_dependencies(${target} lum_test_data)
    endif()
    set(label ${label_${target}})
    if(NOT label STREQUAL "unit")
      add_dependencies(${target} lum_tools)
    endif()
    # The whole-program tests start build/sonorelume: built alone, such a test program would run whatever
    # program an earlier build left there, and fail (or pass) for the program of before.
    if(label STREQUAL "program")
      add_dependencies(${target} lum_program)
    endif()
    set_property(GLOBAL APPEND PROPERTY LUM_TEST_TARGETS_${label} ${target})
    # Whole-program tests share one display: their windows must not cover each other's. Sound tests measure
    # what the capture hears in real time, which a processor crowded by other tests would starve.
    set(serial FALSE)
    if((label STREQUAL "program" AND NOT ARG_WINDOWLESS) OR label STREQUAL "sound")
      set(serial TRUE)
    endif()
    if(LUM_SANITIZE OR label STREQUAL "unit")
      lum_suite_tests(${target} ${label} ${slow_${target}})
      continue()
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      TEST_LIST ${target}_cases
      PROPERTIES LABELS ${label}
                 RUN_SERIAL ${serial}
                 ENVIRONMENT "LUM_BUILD_DIR=${LUM_TEST_DATA_FOLDER}")
    if(slow_${target})
      lum_label_slow(${target} ${label})
    endif()
  endforeach()
endfunction()

# Each test suite in one process of its own rather than each case (a process's start costs more than most unit
# cases, and far more in the sanitizer tree): the suites are listed when CTest starts, by a script that runs the
# test program. A slow target's suites carry the slow label too; a suite whose every case skipped shows as skipped
# (the test programs' main answers 77 then).
function(lum_suite_tests target label slow)
  if(slow)
    set(label "${label};slow")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(program ${CMAKE_BINARY_DIR}/tests/${target})
  file(WRITE ${script}
    "execute_process(COMMAND \"${program}\" --gtest_list_tests OUTPUT_VARIABLE listed RESULT_VARIABLE failed)\n"
    "if(failed)\n"
    "  add_test(${target}.unlisted \"${program}\" --gtest_list_tests)\n"
    "  set_tests_properties(${target}.unlisted PROPERTIES LABELS \"${label}\")\n"
    "  return()\n"
    "endif()\n"
    "string(REPLACE \"\\n\" \";\" lines \"\${listed}\")\n"
    "foreach(line IN LISTS lines)\n"
    "  if(line MATCHES \"^([^ #][^ ]*)\\\\.\")\n"
    "    set(suite \"\${CMAKE_MATCH_1}\")\n"
    "    add_test(${target}.\${suite} \"${program}\" --gtest_filter=\${suite}.*)\n"
    "    set_tests_properties(${target}.\${suite} PROPERTIES LABELS \"${label}\" SKIP_RETURN_CODE 77\n"
    "                         ENVIRONMENT \"LUM_BUILD_DIR=${LUM_TEST_DATA_FOLDER}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The discovered tests take one list of labels only, so the slow ones get their second label once they are
# listed, by a script CTest reads after the list.
function(lum_label_slow target label)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_slow.cmake)
  file(WRITE ${script}
    "if(${target}_cases)\n"
    "  set_tests_properties(\${${target}_cases} PROPERTIES LABELS \"${label};slow\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# lum_tool(<name> SOURCES ... LIBS ...) : a developer or test tool, built into build/tools.
function(lum_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  lum_target_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY LUM_TOOL_TARGETS ${name})
endfunction()

# lum_shaders(<stage> <files...>) : each GLSL file holds one function named after the file; it is compiled to
# Shaders/<function>.spv with that function as its entry point. The shaders under shaders/ are the program's,
# except those of shaders/test/, which only the tests draw with; the tools keep theirs in their own folders.
find_program(LUM_GLSLANG glslangValidator)
# Compiled modules are kept by the text of the shader and of what it includes, in a folder every build tree and
# clone of this machine shares (set LUM_SHADER_CACHE empty to compile every shader each time).
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(lum_cache_home $ENV{XDG_CACHE_HOME})
else()
  set(lum_cache_home $ENV{HOME}/.cache)
endif()
set(LUM_SHADER_CACHE ${lum_cache_home}/sonorelume-shaders CACHE PATH "Folder of compiled shader modules kept by their text")
# The sanitizer tree makes no shaders of its own and builds no tools.
if(LUM_SHADER_CACHE AND NOT LUM_SANITIZE)
  execute_process(COMMAND ${LUM_GLSLANG} --version OUTPUT_VARIABLE glslang_version ERROR_QUIET)
  string(MD5 glslang_version "${glslang_version}")
  # The build's own tool (tools/lum-shader-cache), named by its target: the build makes it before any shader.
  set(LUM_SHADER_COMPILER lum-shader-cache ${LUM_SHADER_CACHE} ${CMAKE_SOURCE_DIR} ${glslang_version} ${LUM_GLSLANG})
else()
  set(LUM_SHADER_COMPILER ${LUM_GLSLANG})
endif()
function(lum_shaders target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(outputs)
  # The kept-shader tool makes the output's folders itself: starting CMake for them would cost a shader step
  # more than taking its kept module does.
  set(make_folders)
  if(NOT LUM_SHADER_CACHE)
    set(make_folders COMMAND ${CMAKE_COMMAND} -E make_directory ${LUM_SHADER_DIR} ${CMAKE_CURRENT_BINARY_DIR}/shader-deps)
  endif()
  foreach(source ${ARG_SOURCES})
    get_filename_component(function ${source} NAME_WE)
    get_filename_component(ext ${source} LAST_EXT)
    string(SUBSTRING ${ext} 1 -1 stage)
    set(output ${LUM_SHADER_DIR}/${function}.spv)
    # The compiler names the files the shader includes, so that changing a shared one rebuilds its users.
    set(depfile ${CMAKE_CURRENT_BINARY_DIR}/shader-deps/${function}.d)
    add_custom_command(OUTPUT ${output}
      ${make_folders}
      COMMAND ${LUM_SHADER_COMPILER} -V --target-env vulkan1.2 -S ${stage} -e ${function} --source-entrypoint main
              -I${CMAKE_SOURCE_DIR}/shaders/include --depfile ${depfile} -o ${output} ${source}
      DEPENDS ${source}
      DEPFILE ${depfile}
      COMMENT "Shader ${function}" VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  lum_test_data(${target})
  list(GET ARG_SOURCES 0 first)
  string(FIND "${first}" "${CMAKE_SOURCE_DIR}/shaders/" in_shaders)
  string(FIND "${first}" "${CMAKE_SOURCE_DIR}/shaders/test/" in_test_shaders)
  if(in_shaders EQUAL 0 AND NOT in_test_shaders EQUAL 0)
    lum_program_part(${target})
  endif()
endfunction()

# lum_program_part(<targets...>) : files the program reads at run time (shaders, weights, resources), built
# by `lum_program` with the program itself.
function(lum_program_part)
  set_property(GLOBAL APPEND PROPERTY LUM_PROGRAM_PARTS ${ARGN})
endfunction()

# lum_test_data(<targets...>) : files the tests read from the build folder, built before any test program.
function(lum_test_data)
  set_property(GLOBAL APPEND PROPERTY LUM_TEST_DATA ${ARGN})
endfunction()

# One target that builds the given ones (those this tree has).
function(lum_gather name)
  add_custom_target(${name})
  foreach(member ${ARGN})
    if(TARGET ${member})
      add_dependencies(${name} ${member})
    endif()
  endforeach()
endfunction()

# The gathering targets, made once every folder is in: `lum_program` (the program, what it reads at run time and
# the tools `./lum run` runs beside it), `lum_program_data` (what it reads at run time alone), `lum_tools`,
# `lum_test_data`, and `lum_unit_tests` (every unit-test program: all the sanitizer tree builds).
function(lum_gathering_targets)
  get_property(tools GLOBAL PROPERTY LUM_TOOL_TARGETS)
  get_property(data GLOBAL PROPERTY LUM_TEST_DATA)
  get_property(parts GLOBAL PROPERTY LUM_PROGRAM_PARTS)
  get_property(unit_tests GLOBAL PROPERTY LUM_TEST_TARGETS_unit)
  lum_gather(lum_program sonorelume ${parts} lum-sounds lum-screenshot)
  lum_gather(lum_program_data ${parts})
  lum_gather(lum_tools ${tools})
  lum_gather(lum_test_data ${data})
  lum_gather(lum_unit_tests ${unit_tests})
endfunction()

# Adds every subfolder of the calling folder that has a CMakeLists.txt (one tool, benchmark or test suite each).
function(lum_add_subfolders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      # The folder's own build files go beside, so that a program may take the folder's name.
      get_filename_component(name ${folder} NAME)
      add_subdirectory(${folder} ${CMAKE_CURRENT_BINARY_DIR}/${name}.build)
    endif()
  endforeach()
endfunction()
