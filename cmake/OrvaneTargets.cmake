# Shared settings for the project's own targets.

set(ORVANE_WARNINGS -Wall -Wextra -Wpedantic)
if(ORVANE_WERROR)
  list(APPEND ORVANE_WARNINGS -Werror)
endif()

# GCC 12 at -O3 inlines library string and buffer code far enough to report
# copies and frees that cannot happen (-Wrestrict, -Wmaybe-uninitialized,
# -Wuse-after-free). Optimised GCC builds show them without failing on them;
# every other warning stays an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(name restrict maybe-uninitialized use-after-free)
    list(APPEND ORVANE_WARNINGS "$<$<CONFIG:Release>:-Wno-error=${name}>")
  endforeach()
endif()

# Sanitizers run well at -O1, and line tables are all their reports need;
# both roughly halve the sanitizer builds' compile time (they follow the
# build type's flags on the command line, so they win). Instrumented code at
# -O1 draws GCC's known false string-overflow reports, so with GCC warnings
# are only shown there; clang's stay errors (CI's clang build is its
# sanitizer build).
if(ORVANE_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(REMOVE_ITEM ORVANE_WARNINGS -Werror)
  endif()
  add_compile_options(-fsanitize=${ORVANE_SANITIZE} -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=${ORVANE_SANITIZE})
endif()

# Every shared library and loadable module resolves all its symbols at link
# time, so a missing library shows up in the build and not at dlopen. Clang
# leaves the sanitizer runtime to the program, so its sanitized libraries are
# the exception.
if(NOT (ORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  add_link_options(
    "$<$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>:LINKER:--no-undefined>")
endif()

# orvane_defaults(target): the project's warnings and the repository root on
# the include path, so headers are included as "platform/base/types.h".
function(orvane_defaults target)
  target_compile_options(${target} PRIVATE ${ORVANE_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# orvane_test(name [WAITS] SOURCES ... LIBS ...): one GoogleTest binary per
# folder. WAITS marks a binary whose tests spend their time waiting for the
# programs, the device model or a browser they drive: its tests carry the
# label waits, and `make test` runs those several to a core.
# A folder adds its tests with:
#   if(BUILD_TESTING)
#     add_subdirectory(tests)
#   endif()
function(orvane_test name)
  cmake_parse_arguments(T "WAITS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  orvane_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(labels "")
  if(T_WAITS)
    set(labels LABELS waits)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}" ${labels})
endfunction()
