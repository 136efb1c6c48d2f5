# SPDX-License-Identifier: GPL-3.0-or-later
# The bundled questions: what an editor keeps true of data/questions.txt, and that it fits the window.
add_executable(test_questions ${CMAKE_CURRENT_LIST_DIR}/test_questions.cpp)
target_link_libraries(test_questions PRIVATE kelvoran_windows kelvoran_qt kelvoran_testsupport GTest::gtest_main)
target_compile_definitions(test_questions PRIVATE KELVORAN_QUESTIONS="${CMAKE_SOURCE_DIR}/data/questions.txt")
gtest_discover_tests(test_questions PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
