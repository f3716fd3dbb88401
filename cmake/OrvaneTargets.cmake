# Shared settings for the project's own targets.

set(ORVANE_WARNINGS -Wall -Wextra -Wpedantic)
if(ORVANE_WERROR)
  list(APPEND ORVANE_WARNINGS -Werror)
endif()

# Sanitizers run well at -O1, and line tables are all their reports need;
# both roughly halve the sanitizer builds' compile time (they follow the
# build type's flags on the command line, so they win). Instrumented code at
# -O1 draws GCC's known false string-overflow reports, so there warnings are
# only shown.
if(ORVANE_SANITIZE)
  list(REMOVE_ITEM ORVANE_WARNINGS -Werror)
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

# orvane_test(name SOURCES ... LIBS ...): one GoogleTest binary per folder.
# A folder adds its tests with:
#   if(BUILD_TESTING)
#     add_subdirectory(tests)
#   endif()
function(orvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  orvane_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
