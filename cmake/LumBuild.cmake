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
  target_compile_options(${target} PRIVATE ${LUM_WARNINGS})
  get_target_property(baseline ${target} LUM_BASELINE)
  if(NOT baseline)
    target_compile_options(${target} PRIVATE ${LUM_ARCH_FLAGS})
  endif()
endfunction()

# lum_library(<name> [DEPS <targets...>]) : one static library from every .cpp in the calling folder.
function(lum_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lum_target_defaults(${name})
endfunction()

# lum_tests(<folder-name> LIBS <targets...>) : one test program a *_test.cpp file in the calling folder.
# The label follows the file name: *_gpu_test.cpp runs on the software Vulkan device, *_sound_test.cpp
# through the PulseAudio null sink, *_program_test.cpp runs the whole program; every other file is a unit test.
function(lum_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${folder}_${stem})
    if(stem MATCHES "_gpu_test$")
      set(label gpu)
    elseif(stem MATCHES "_sound_test$")
      set(label sound)
    elseif(stem MATCHES "_program_test$")
      set(label program)
    else()
      set(label unit)
    endif()
    if(LUM_SANITIZE AND NOT label STREQUAL "unit")
      continue()
    endif()
    add_executable(${target} ${source} ${ARG_EXTRA})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} lum_testing GTest::gtest GTest::gtest_main Threads::Threads)
    lum_target_defaults(${target})
    # Whole-program tests share one display: their windows must not cover each other's.
    set(serial FALSE)
    if(label STREQUAL "program")
      set(serial TRUE)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label}
                 RUN_SERIAL ${serial}
                 ENVIRONMENT "LUM_BUILD_DIR=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

# lum_tool(<name> SOURCES ... LIBS ...) : a developer or test tool, built into build/tools.
function(lum_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  lum_target_defaults(${name})
endfunction()

# lum_shaders(<stage> <files...>) : each GLSL file holds one function named after the file; it is compiled to
# Shaders/<function>.spv with that function as its entry point.
find_program(LUM_GLSLANG glslangValidator)
function(lum_shaders target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(outputs)
  foreach(source ${ARG_SOURCES})
    get_filename_component(function ${source} NAME_WE)
    get_filename_component(ext ${source} LAST_EXT)
    string(SUBSTRING ${ext} 1 -1 stage)
    set(output ${LUM_SHADER_DIR}/${function}.spv)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${LUM_SHADER_DIR}
      COMMAND ${LUM_GLSLANG} -V --target-env vulkan1.2 -S ${stage} -e ${function} --source-entrypoint main
              -I${CMAKE_SOURCE_DIR}/shaders/include -o ${output} ${source}
      DEPENDS ${source}
      IMPLICIT_DEPENDS CXX ${source}
      COMMENT "Shader ${function}" VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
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
