# SPDX-License-Identifier: GPL-3.0-or-later
# The real designs drawn by the Qt backend on the offscreen platform.
add_executable(test_widgets ${CMAKE_CURRENT_LIST_DIR}/test_widgets.cpp)
target_link_libraries(test_widgets PRIVATE kelvoran_windows kelvoran_qt kelvoran_testsupport Qt6::Test GTest::gtest_main)
target_compile_definitions(test_widgets PRIVATE
  KELVORAN_HAND_XPM="${CMAKE_SOURCE_DIR}/assets/hand.xpm"
  KELVORAN_SCREENSHOTS="${CMAKE_BINARY_DIR}/screenshots")
gtest_discover_tests(test_widgets PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
