# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the bundled question bank and of the tool that makes banks.
include(GoogleTest)

add_executable(test_bank ${CMAKE_CURRENT_LIST_DIR}/test_bank.cpp)
target_link_libraries(test_bank PRIVATE GTest::gtest_main SQLite::SQLite3)
target_compile_definitions(test_bank PRIVATE
  KELVORAN_BUNDLED_BANK="${CMAKE_BINARY_DIR}/Quiz.sqlite"
  KELVORAN_MAKEBANK="$<TARGET_FILE:kelvoran-bank>")
add_dependencies(test_bank kelvoran_quiz_bank kelvoran-bank)
gtest_discover_tests(test_bank)
