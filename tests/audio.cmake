# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the cues through a real (null) PulseAudio sink and measures the recording.
add_executable(kelvoran-cue-player ${CMAKE_CURRENT_LIST_DIR}/audio/cue_player.cpp)
target_link_libraries(kelvoran-cue-player PRIVATE kelvoran_sound kelvoran_pulse)
add_dependencies(kelvoran-cue-player kelvoran_cues)
add_test(NAME audio.cues_through_pulseaudio
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/audio/run.sh $<TARGET_FILE:kelvoran-cue-player> ${KELVORAN_ALERT_WAV}
                 ${CMAKE_BINARY_DIR})
# Alone, so that no other test's load shifts the cues in time.
set_tests_properties(audio.cues_through_pulseaudio PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
