# SPDX-License-Identifier: GPL-3.0-or-later
# The tests of opening a bank and reading its rows, included from tests/CMakeLists.txt.
include(GoogleTest)
add_executable(test_bank_sqlite ${CMAKE_CURRENT_LIST_DIR}/test_bank_sqlite.cpp)
target_link_libraries(test_bank_sqlite PRIVATE kelvoran_bank SQLite::SQLite3 GTest::gtest_main)
gtest_discover_tests(test_bank_sqlite)
