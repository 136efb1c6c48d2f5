// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio sound output's thread: the connection with its deadline, and a stream per cue.
#include "toolkit/pulse/PulseSound.h"

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "toolkit/Wav.h"
#include "toolkit/pulse/Cookie.h"
#include "toolkit/pulse/PulseLibrary.h"

namespace kelvoran::toolkit::pulse {

namespace {

using Clock = std::chrono::steady_clock;

struct Cue {
    bool alert = false;
    std::string path;
    Clock::time_point asked = Clock::now();
};

// A cue waiting for the connection is still played if it comes this soon after it was asked for;
// later it would no longer go with the verdict.
constexpr auto kStillInTime = std::chrono::milliseconds(500);

pa_sample_format_t sampleFormat(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::U8:
            return PA_SAMPLE_U8;
        case SampleEncoding::S16:
            return PA_SAMPLE_S16LE;
        case SampleEncoding::S24:
            return PA_SAMPLE_S24LE;
        case SampleEncoding::S32:
            return PA_SAMPLE_S32LE;
        case SampleEncoding::F32:
            return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

}  // namespace

struct PulseSound::Impl {
    Impl(std::string name, std::chrono::milliseconds deadline) : name(std::move(name)), deadline(deadline) {}

    const std::string name;
    const std::chrono::milliseconds deadline;
    std::atomic<State> state{State::NotStarted};
    std::string alertBytes;
    std::thread thread;

    // Shared between the threads, under the mutex.
    std::mutex mutex;
    std::optional<Cue> asked;  // the latest cue asked for and not yet taken: a newer one replaces it
    bool quit = false;
    pa_mainloop* loop = nullptr;  // the other thread only wakes it

    // The output's thread only.
    std::unique_ptr<PulseLibrary> pa;
    pa_context* context = nullptr;
    pa_time_event* deadlineEvent = nullptr;
    std::optional<Cue> waiting;  // asked for while connecting
    pa_stream* stream = nullptr;
    std::shared_ptr<const WavSound> sound;  // what the stream plays
    std::size_t written = 0;
    std::shared_ptr<const WavSound> alertSound;
    bool alertRead = false;
    std::set<std::string> unplayable;  // cue files already said to be unplayable
    bool complained = false;           // about the server, since it last worked

    void run();
    void take(Cue cue);
    void connect();
    void dropContext();
    void serverLost(const std::string& why);
    void startStream(const Cue& cue);
    std::shared_ptr<const WavSound> builtInAlert();
    void feed(std::size_t bytes);
    void dropStream();
    void complain(const std::string& message);

    static int poll(struct pollfd* fds, unsigned long count, int timeout, void* self);
    static void onContextState(pa_context* context, void* self);
    static void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
};

void PulseSound::Impl::complain(const std::string& message) { std::fprintf(stderr, "Sound: %s\n", message.c_str()); }

void PulseSound::Impl::run() {
    std::string error;
    pa = PulseLibrary::load(error);
    if (!pa) {
        complain("no sound: " + error);
        state = State::Down;
        return;
    }
    pa_mainloop* made = pa->pa_mainloop_new();
    if (made == nullptr) {
        state = State::Down;
        return;
    }
    pa->pa_mainloop_set_poll_func(made, &Impl::poll, this);
    {
        std::lock_guard lock(mutex);
        loop = made;
    }
    connect();
    for (;;) {
        std::optional<Cue> cue;
        {
            std::lock_guard lock(mutex);
            if (quit) break;
            cue.swap(asked);
        }
        if (cue) take(std::move(*cue));
        // Sleeps until the server or the other thread has something; nothing wakes it when idle.
        if (pa->pa_mainloop_iterate(made, 1, nullptr) < 0) break;
    }
    dropContext();
    {
        std::lock_guard lock(mutex);
        loop = nullptr;
    }
    pa->pa_mainloop_free(made);
}

// The loop's sleep. A wake-up from the other thread that comes while the loop is getting ready to
// sleep is swallowed by the loop itself (it empties its wake-up pipe then), so what was asked for
// is looked at here, after that and before sleeping: anything asked later finds the pipe.
int PulseSound::Impl::poll(struct pollfd* fds, unsigned long count, int timeout, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    {
        std::lock_guard lock(impl.mutex);
        if (impl.quit || impl.asked) return 0;
    }
    return ::poll(fds, static_cast<nfds_t>(count), timeout);
}

void PulseSound::Impl::take(Cue cue) {
    switch (state.load()) {
        case State::Ready:
            startStream(cue);
            return;
        case State::Connecting:
            waiting = std::move(cue);
            return;
        case State::NotStarted:
        case State::Down:
            // The server may be back: try again, and play the cue once connected.
            waiting = std::move(cue);
            connect();
            return;
    }
}

void PulseSound::Impl::connect() {
    pa_proplist* props = pa->pa_proplist_new();
    pa->pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, name.c_str());
    context = pa->pa_context_new_with_proplist(pa->pa_mainloop_get_api(loop), name.c_str(), props);
    pa->pa_proplist_free(props);
    if (context == nullptr) {
        serverLost("cannot make a connection to the audio server");
        return;
    }
    state = State::Connecting;
    pa->pa_context_set_state_callback(context, &Impl::onContextState, this);
    // The program writes nothing in the user's home, and libpulse would write a cookie there.
    if (const auto cookie = cookieFile()) pa->pa_context_load_cookie_from_file(context, cookie->c_str());
    // Never starts a server of its own: that is the desktop's business, and it would take time.
    if (pa->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The state callback may have given up on it already.
        if (context != nullptr)
            serverLost(std::string("cannot connect to the audio server: ") +
                       pa->pa_strerror(pa->pa_context_errno(context)));
        return;
    }
    if (context == nullptr) return;
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(deadline).count();
    deadlineEvent = pa->pa_context_rttime_new(context, pa->pa_rtclock_now() + static_cast<pa_usec_t>(microseconds),
                                              &Impl::onDeadline, this);
}

void PulseSound::Impl::dropContext() {
    dropStream();
    if (deadlineEvent != nullptr) {
        pa->pa_mainloop_get_api(loop)->time_free(deadlineEvent);
        deadlineEvent = nullptr;
    }
    if (context == nullptr) return;
    pa->pa_context_set_state_callback(context, nullptr, nullptr);
    pa->pa_context_disconnect(context);
    pa->pa_context_unref(context);
    context = nullptr;
}

void PulseSound::Impl::serverLost(const std::string& why) {
    dropContext();
    waiting.reset();  // a cue heard late is worse than one not heard
    state = State::Down;
    if (!complained) complain(why + "; the quiz goes on without sound");
    complained = true;
}

void PulseSound::Impl::onContextState(pa_context* context, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (context != impl.context) return;
    switch (impl.pa->pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (impl.deadlineEvent != nullptr) {
                impl.pa->pa_mainloop_get_api(impl.loop)->time_free(impl.deadlineEvent);
                impl.deadlineEvent = nullptr;
            }
            impl.state = State::Ready;
            impl.complained = false;
            if (impl.waiting) {
                const Cue cue = std::move(*impl.waiting);
                impl.waiting.reset();
                if (Clock::now() - cue.asked <= kStillInTime) impl.startStream(cue);
            }
            return;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            impl.serverLost(std::string(impl.state == State::Ready ? "the audio server went away: "
                                                                   : "cannot connect to the audio server: ") +
                            impl.pa->pa_strerror(impl.pa->pa_context_errno(context)));
            return;
        default:
            return;
    }
}

void PulseSound::Impl::onDeadline(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    api->time_free(event);
    impl.deadlineEvent = nullptr;
    if (impl.state != State::Ready)
        impl.serverLost("the audio server did not answer within " + std::to_string(impl.deadline.count()) + " ms");
}

void PulseSound::Impl::startStream(const Cue& cue) {
    dropStream();  // cuts off the cue still playing
    std::shared_ptr<const WavSound> next;
    bool alert = cue.alert;
    if (!alert) {
        // The file is read once, here: what cannot be played gives the alert in its place.
        if (auto loaded = loadWav(cue.path)) {
            next = std::make_shared<const WavSound>(std::move(*loaded));
        } else {
            if (unplayable.insert(cue.path).second) complain(loaded.error() + "; the alert plays instead");
            alert = true;
        }
    }
    if (alert) next = builtInAlert();
    if (!next) return;

    const pa_sample_spec sampleSpec{sampleFormat(next->format.encoding), next->format.rate,
                                    static_cast<std::uint8_t>(next->format.channels)};
    pa_channel_map map;
    pa->pa_channel_map_init_extend(&map, sampleSpec.channels, PA_CHANNEL_MAP_WAVEEX);
    pa_proplist* props = pa->pa_proplist_new();
    pa->pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    const std::string title = alert ? std::string("alert") : cue.path.substr(cue.path.rfind('/') + 1);
    stream = pa->pa_stream_new_with_proplist(context, title.c_str(), &sampleSpec, &map, props);
    pa->pa_proplist_free(props);
    if (stream == nullptr) {
        complain("the audio server refused a stream for " + title);
        return;
    }
    sound = std::move(next);
    written = 0;
    pa->pa_stream_set_state_callback(stream, &Impl::onStreamState, this);
    pa->pa_stream_set_write_callback(stream, &Impl::onWrite, this);
    // The server's default buffer holds a cue whole; it starts playing at the drain at the latest.
    if (pa->pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) dropStream();
}

std::shared_ptr<const WavSound> PulseSound::Impl::builtInAlert() {
    if (!alertRead) {
        alertRead = true;
        if (auto decoded = decodeWav(alertBytes))
            alertSound = std::make_shared<const WavSound>(std::move(*decoded));
        else if (!alertBytes.empty())
            complain("the built-in alert cannot be played: " + decoded.error());
    }
    return alertSound;
}

void PulseSound::Impl::feed(std::size_t bytes) {
    const std::size_t left = sound->samples.size() - written;
    if (left == 0) return;
    const std::size_t now = std::min(bytes, left);
    if (pa->pa_stream_write(stream, sound->samples.data() + written, now, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        dropStream();
        return;
    }
    written += now;
    if (written < sound->samples.size()) return;
    // All handed over: the stream closes once the server has played it out.
    if (pa_operation* drain = pa->pa_stream_drain(stream, &Impl::onDrained, this)) pa->pa_operation_unref(drain);
}

void PulseSound::Impl::onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (stream == impl.stream) impl.feed(bytes);
}

void PulseSound::Impl::onStreamState(pa_stream* stream, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (stream != impl.stream) return;
    const pa_stream_state_t state = impl.pa->pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) impl.dropStream();
}

void PulseSound::Impl::onDrained(pa_stream* stream, int, void* self) {
    auto& impl = *static_cast<Impl*>(self);
    if (stream == impl.stream) impl.dropStream();
}

void PulseSound::Impl::dropStream() {
    if (stream == nullptr) return;
    pa->pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa->pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa->pa_stream_disconnect(stream);
    pa->pa_stream_unref(stream);
    stream = nullptr;
    sound.reset();
}

PulseSound::PulseSound(std::string applicationName, std::chrono::milliseconds connectDeadline)
    : m_impl(std::make_unique<Impl>(std::move(applicationName), connectDeadline)) {}

PulseSound::~PulseSound() {
    if (!m_impl->thread.joinable()) return;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->quit = true;
        if (m_impl->loop != nullptr) m_impl->pa->pa_mainloop_wakeup(m_impl->loop);
    }
    m_impl->thread.join();
}

void PulseSound::setAlert(std::string wavBytes) {
    if (!started()) m_impl->alertBytes = std::move(wavBytes);
}

void PulseSound::start() {
    if (started()) return;
    m_impl->state = State::Connecting;
    try {
        m_impl->thread = std::thread([impl = m_impl.get()] { impl->run(); });
    } catch (const std::system_error& error) {
        // No thread, no sound: the quiz goes on.
        m_impl->state = State::Down;
        m_impl->complain(std::string("no sound: ") + error.what());
    }
}

bool PulseSound::started() const { return m_impl->thread.joinable(); }

PulseSound::State PulseSound::state() const { return m_impl->state; }

void PulseSound::play(const std::string& path) {
    start();
    std::lock_guard lock(m_impl->mutex);
    m_impl->asked = Cue{false, path};
    if (m_impl->loop != nullptr) m_impl->pa->pa_mainloop_wakeup(m_impl->loop);
}

void PulseSound::alert() {
    start();
    std::lock_guard lock(m_impl->mutex);
    m_impl->asked = Cue{true, {}};
    if (m_impl->loop != nullptr) m_impl->pa->pa_mainloop_wakeup(m_impl->loop);
}

}  // namespace kelvoran::toolkit::pulse
