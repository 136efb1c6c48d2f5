# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and registers test_pulse_sound: the sound output with a server that never answers, or none.
include(GoogleTest)
add_executable(test_pulse_sound ${CMAKE_CURRENT_LIST_DIR}/test_pulse_sound.cpp)
target_link_libraries(test_pulse_sound PRIVATE kelvoran_pulse kelvoran_testsupport GTest::gtest_main)
gtest_discover_tests(test_pulse_sound)
