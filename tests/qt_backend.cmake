# SPDX-License-Identifier: GPL-3.0-or-later
# The widget tests of the Qt backend, included from tests/CMakeLists.txt; they need no display.
include(GoogleTest)
add_executable(test_qt_backend ${CMAKE_CURRENT_LIST_DIR}/test_qt_backend.cpp ${CMAKE_CURRENT_LIST_DIR}/test_qt_handlers.cpp)
target_link_libraries(test_qt_backend PRIVATE kelvoran_qt Qt6::Test GTest::gtest_main)
gtest_discover_tests(test_qt_backend PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
