# SPDX-License-Identifier: GPL-3.0-or-later
# kelvoran_add_test(): one GoogleTest program of the tests, built and registered with ctest.
include(GoogleTest)

# kelvoran_add_test(<name> SOURCES <file>... [LIBRARIES <target>...] [DEFINITIONS <NAME=value>...]
#                   [DEPENDS <target>...] [QT])
# Links the test helpers of tests/support. QT runs the tests inside one QApplication on the
# offscreen platform; the others get GoogleTest's own main. DEPENDS names what the build must
# make before the tests can read it. Every test of these programs has the label "unit": it needs
# no display, sound server or network, and the Debian package's build runs it (ctest -L unit).
function(kelvoran_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvoran_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} kelvoran_testsupport)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(arg_QT)
    target_link_libraries(${name} PRIVATE kelvoran_qt_test_main Qt6::Test)
    gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS unit)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${name} PROPERTIES LABELS unit)
  endif()
endfunction()
