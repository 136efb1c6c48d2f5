# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and registers test_cues, which checks the synthesised sound cues and the pointer and icon pixmaps.
include(GoogleTest)

add_executable(test_cues ${CMAKE_CURRENT_LIST_DIR}/test_cues.cpp)
target_link_libraries(test_cues PRIVATE GTest::gtest_main)
target_compile_definitions(test_cues PRIVATE
  KELVORAN_CORRECT_WAV="${CMAKE_BINARY_DIR}/correct.wav"
  KELVORAN_WRONG_WAV="${CMAKE_BINARY_DIR}/wrong.wav"
  KELVORAN_ALERT_WAV="${KELVORAN_ALERT_WAV}"
  KELVORAN_HAND_XPM="${KELVORAN_ASSETS_DIR}/hand.xpm"
  KELVORAN_ICON16_XPM="${KELVORAN_ASSETS_DIR}/icon16.xpm"
  KELVORAN_ICON32_XPM="${KELVORAN_ASSETS_DIR}/icon32.xpm"
  KELVORAN_MAKECUES="$<TARGET_FILE:kelvoran-makecues>")
# The tests read the cues that the build makes, so they must exist first.
add_dependencies(test_cues kelvoran_cues)
gtest_discover_tests(test_cues)
