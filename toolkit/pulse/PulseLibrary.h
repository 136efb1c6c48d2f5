// SPDX-License-Identifier: GPL-3.0-or-later
// PulseAudio's client library, loaded when the sound output first needs it rather than at start-up.
#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <string>

namespace kelvoran::toolkit::pulse {

// The functions of libpulse the sound output calls, looked up in the library loaded by `load`.
// Linking the library instead would load it, and the dozen libraries it needs, before the first
// window is painted.
#define KELVORAN_PULSE_FUNCTIONS(X)     \
    X(pa_mainloop_new)                  \
    X(pa_mainloop_free)                 \
    X(pa_mainloop_get_api)              \
    X(pa_mainloop_iterate)              \
    X(pa_mainloop_wakeup)               \
    X(pa_mainloop_set_poll_func)        \
    X(pa_context_new_with_proplist)     \
    X(pa_context_set_state_callback)    \
    X(pa_context_load_cookie_from_file) \
    X(pa_context_connect)               \
    X(pa_context_disconnect)            \
    X(pa_context_unref)                 \
    X(pa_context_get_state)             \
    X(pa_context_errno)                 \
    X(pa_context_rttime_new)            \
    X(pa_rtclock_now)                   \
    X(pa_strerror)                      \
    X(pa_proplist_new)                  \
    X(pa_proplist_sets)                 \
    X(pa_proplist_free)                 \
    X(pa_channel_map_init_extend)       \
    X(pa_stream_new_with_proplist)      \
    X(pa_stream_set_state_callback)     \
    X(pa_stream_set_write_callback)     \
    X(pa_stream_connect_playback)       \
    X(pa_stream_get_state)              \
    X(pa_stream_writable_size)          \
    X(pa_stream_write)                  \
    X(pa_stream_drain)                  \
    X(pa_stream_disconnect)             \
    X(pa_stream_unref)                  \
    X(pa_operation_unref)

struct PulseLibrary {
#define KELVORAN_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    KELVORAN_PULSE_FUNCTIONS(KELVORAN_PULSE_POINTER)
#undef KELVORAN_PULSE_POINTER

    // Loads libpulse.so.0 and finds every function, or says why not. The library stays loaded
    // until the program ends: its threads and handlers may outlive any one user.
    static std::unique_ptr<PulseLibrary> load(std::string& error);
};

}  // namespace kelvoran::toolkit::pulse
