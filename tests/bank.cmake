# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the bundled question bank, of the bank formats as a library, and of kelvoran-bank.
include(GoogleTest)

add_executable(test_bank ${CMAKE_CURRENT_LIST_DIR}/test_bank.cpp)
target_link_libraries(test_bank PRIVATE GTest::gtest_main SQLite::SQLite3)
target_compile_definitions(test_bank PRIVATE KELVORAN_BUNDLED_BANK="${CMAKE_BINARY_DIR}/Quiz.sqlite")
add_dependencies(test_bank kelvoran_quiz_bank)
gtest_discover_tests(test_bank)

set(KELVORAN_FORMAT_FIXTURES "${CMAKE_CURRENT_LIST_DIR}/fixtures/formats")

add_executable(test_formats ${CMAKE_CURRENT_LIST_DIR}/test_formats.cpp)
target_link_libraries(test_formats PRIVATE kelvoran_formats kelvoran_testsupport GTest::gtest_main)
target_compile_definitions(test_formats PRIVATE KELVORAN_FORMAT_FIXTURES="${KELVORAN_FORMAT_FIXTURES}")
gtest_discover_tests(test_formats)

add_executable(test_banktool ${CMAKE_CURRENT_LIST_DIR}/test_banktool.cpp)
target_link_libraries(test_banktool PRIVATE kelvoran_testsupport GTest::gtest_main SQLite::SQLite3)
target_compile_definitions(test_banktool PRIVATE
  KELVORAN_FORMAT_FIXTURES="${KELVORAN_FORMAT_FIXTURES}"
  KELVORAN_BUNDLED_BANK="${CMAKE_BINARY_DIR}/Quiz.sqlite"
  KELVORAN_BUNDLED_QUESTIONS="${CMAKE_SOURCE_DIR}/data/questions.txt"
  KELVORAN_BANK_TOOL="$<TARGET_FILE:kelvoran-bank>")
add_dependencies(test_banktool kelvoran_quiz_bank kelvoran-bank)
gtest_discover_tests(test_banktool)
