# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a real window under Xvfb; screenshots land in build/screenshots/.
set(e2e_dir ${CMAKE_CURRENT_LIST_DIR}/e2e)
add_test(NAME e2e.first_question
         COMMAND ${e2e_dir}/with-display.sh /usr/bin/python3 ${e2e_dir}/play.py $<TARGET_FILE:kelvoran>
                 ${CMAKE_BINARY_DIR}/Quiz.sqlite ${CMAKE_BINARY_DIR}/screenshots/first-question --first-question-only)
add_test(NAME e2e.whole_quiz_restart_and_exit
         COMMAND ${e2e_dir}/with-display.sh /usr/bin/python3 ${e2e_dir}/play.py $<TARGET_FILE:kelvoran>
                 ${CMAKE_BINARY_DIR}/Quiz.sqlite ${CMAKE_BINARY_DIR}/screenshots/whole-quiz)
set_tests_properties(e2e.first_question e2e.whole_quiz_restart_and_exit PROPERTIES TIMEOUT 120)
