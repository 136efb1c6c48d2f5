# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the program's command line, of the program started as a user starts it, and of its install.
include(GoogleTest)
add_executable(test_command_line ${CMAKE_CURRENT_LIST_DIR}/test_command_line.cpp)
target_link_libraries(test_command_line PRIVATE kelvoran_app kelvoran_testsupport GTest::gtest_main)
target_compile_definitions(test_command_line PRIVATE KELVORAN_VERSION="${PROJECT_VERSION}")
gtest_discover_tests(test_command_line)

set(app_tests ${CMAKE_CURRENT_LIST_DIR}/app)
add_test(NAME program.command_line COMMAND ${app_tests}/options.sh $<TARGET_FILE:kelvoran> ${PROJECT_VERSION}
                                       ${CMAKE_BINARY_DIR}/Quiz.sqlite)
set_tests_properties(program.command_line PROPERTIES TIMEOUT 60)
