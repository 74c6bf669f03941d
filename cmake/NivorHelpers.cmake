# nivor_library(NAME sources... [LINKS libs...] [QT]): the static library of
# one folder of src/. LINKS are the folders below it that it uses (PUBLIC, so
# what links it links them too); QT turns on Qt's meta-object compiler, for the
# folders whose classes have signals and slots. Core folders use the standard
# library only.
function(nivor_library name)
  cmake_parse_arguments(ARG "QT" "" "LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE nivor_warnings)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# nivor_depends_on_engine(TARGET): TARGET runs the bundled engine, so building
# it builds the engine too (when the engine is built at all).
function(nivor_depends_on_engine target)
  if(TARGET ${target} AND TARGET astrolog_engine)
    add_dependencies(${target} astrolog_engine)
  endif()
endfunction()

# Every test program learns NIVOR_SOURCE_DIR and NIVOR_BIN_DIR from this file
# (CTest's environment lists do not survive GoogleTest's test discovery).
set(NIVOR_TEST_ENVIRONMENT_SOURCE ${CMAKE_BINARY_DIR}/generated/test_environment.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/test_environment.cpp.in ${NIVOR_TEST_ENVIRONMENT_SOURCE} @ONLY)

# Every test has a time limit, so that a test that hangs fails instead of
# holding the run (CTest's own default is about 116 days). The install test
# sets its own, longer one.
set(NIVOR_TEST_TIMEOUT 120 CACHE STRING "Seconds each test may run")

# nivor_gtest(NAME sources... LIBS libs...): a GoogleTest program in the tests
# folder of the build, registered with CTest.
function(nivor_gtest name)
  if(NOT NIVOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${NIVOR_TEST_ENVIRONMENT_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main nivor_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NIVOR_TEST_BIN_DIR})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${NIVOR_TEST_BIN_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${NIVOR_TEST_TIMEOUT})
endfunction()

# nivor_qtest(NAME sources... LIBS libs...): a Qt Test program, run on the
# offscreen platform.
function(nivor_qtest name)
  if(NOT (NIVOR_BUILD_TESTS AND NIVOR_BUILD_GUI))
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS} ${NIVOR_TEST_ENVIRONMENT_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test nivor_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NIVOR_TEST_BIN_DIR}
                                           AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${NIVOR_TEST_BIN_DIR})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${NIVOR_TEST_TIMEOUT})
endfunction()

# nivor_fuzz(NAME source LIBS libs...): a libFuzzer program (clang only) over
# the given core libraries, which are instrumented for it. Built only with
# NIVOR_BUILD_FUZZ; scripts/fuzz.sh builds and runs it.
function(nivor_fuzz name source)
  if(NOT NIVOR_BUILD_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NIVOR_BUILD_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  # The one list of fuzz targets, which scripts/fuzz.sh runs from.
  file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/fuzz_targets.txt listed REGEX "^fuzz_")
  list(TRANSFORM listed REPLACE "[ \t].*" "")
  if(NOT name IN_LIST listed)
    message(FATAL_ERROR "${name} is not in scripts/fuzz_targets.txt")
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(sanitizers address,undefined)
  foreach(lib ${ARG_LIBS})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,${sanitizers}
                                          -fno-sanitize-recover=all)
  endforeach()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${sanitizers} -fno-sanitize-recover=all)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${sanitizers})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} nivor_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
