# nivor_core_library(NAME sources...): a static library of core logic in this
# folder, linked into nivor_core. Core code uses the standard library only.
function(nivor_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE nivor_warnings)
  target_link_libraries(nivor_core INTERFACE ${name})
endfunction()

# nivor_gtest(NAME sources... LIBS libs...): a GoogleTest program in the tests
# folder of the build, registered with CTest.
function(nivor_gtest name)
  if(NOT NIVOR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main nivor_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NIVOR_TEST_BIN_DIR})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${NIVOR_TEST_BIN_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "NIVOR_SOURCE_DIR=${PROJECT_SOURCE_DIR};NIVOR_BIN_DIR=${NIVOR_BIN_DIR}")
endfunction()

# nivor_qtest(NAME sources... LIBS libs...): a Qt Test program, run on the
# offscreen platform.
function(nivor_qtest name)
  if(NOT (NIVOR_BUILD_TESTS AND NIVOR_BUILD_GUI))
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test nivor_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NIVOR_TEST_BIN_DIR})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${NIVOR_TEST_BIN_DIR})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NIVOR_SOURCE_DIR=${PROJECT_SOURCE_DIR};NIVOR_BIN_DIR=${NIVOR_BIN_DIR}")
endfunction()
