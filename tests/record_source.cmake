# The tests of the SQLite record source, included from tests/CMakeLists.txt.
include(GoogleTest)
add_executable(test_record_source ${CMAKE_CURRENT_LIST_DIR}/test_record_source.cpp)
target_link_libraries(test_record_source PRIVATE kelvoran_toolkit GTest::gtest_main)
gtest_discover_tests(test_record_source)
