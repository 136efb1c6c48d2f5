# SPDX-License-Identifier: GPL-3.0-or-later
# The tests of reading Access banks, included from tests/CMakeLists.txt.
include(GoogleTest)
add_executable(test_bank_jet ${CMAKE_CURRENT_LIST_DIR}/test_bank_jet.cpp ${CMAKE_CURRENT_LIST_DIR}/test_jet_query.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/test_jet_play.cpp)
target_link_libraries(test_bank_jet PRIVATE kelvoran_bank kelvoran_windows kelvoran_headless kelvoran_testsupport
                                            GTest::gtest_main)
target_compile_definitions(test_bank_jet PRIVATE KELVORAN_MDB_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures/mdb")
gtest_discover_tests(test_bank_jet)
