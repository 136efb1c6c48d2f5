// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio sound output without a working server: nothing waits, and the program can end;
// and the cookie it names to libpulse, so that nothing is written in the home.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Fixtures.h"
#include "toolkit/pulse/Cookie.h"
#include "toolkit/pulse/PulseSound.h"

using kelvoran::test::TempDir;
using kelvoran::toolkit::pulse::PulseSound;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// PULSE_SERVER for the length of a test.
class ServerAddress {
public:
    explicit ServerAddress(const std::string& address) { setenv("PULSE_SERVER", address.c_str(), 1); }
    ~ServerAddress() { unsetenv("PULSE_SERVER"); }
};

// A Unix socket that takes connections and never says a word: the kernel queues them while
// nothing accepts, or a thread accepts them and holds them open.
class SilentServer {
public:
    SilentServer(const std::string& path, bool accepting) {
        m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_socket, 16) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
        if (accepting) m_thread = std::thread([this] { acceptAll(); });
    }
    ~SilentServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (int client : m_clients) close(client);
        close(m_socket);
    }
    int accepted() const { return m_accepted; }

private:
    void acceptAll() {
        while (!m_stop) {
            pollfd wait{m_socket, POLLIN, 0};
            if (poll(&wait, 1, 20) <= 0) continue;
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            m_clients.push_back(client);
            ++m_accepted;
        }
    }
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::vector<int> m_clients;
    std::thread m_thread;
};

Clock::duration timed(const std::function<void()>& call) {
    const auto t0 = Clock::now();
    call();
    return Clock::now() - t0;
}

bool waitFor(const std::function<bool()>& test, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (test()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return test();
}

// Far below the connection's deadline, far above what handing a cue over takes.
constexpr auto kAtOnce = 200ms;
constexpr auto kDeadline = 1000ms;
// How long a wait for the sound thread may last before the test gives up: it ends as soon as the
// thread is there, and a loaded machine (a sanitizer build beside other tests) can be slow to
// load libpulse.
constexpr auto kPatience = 10s;

}  // namespace

TEST(PulseSound, NeverWaitsForAServerThatDoesNotAnswer) {
    for (const bool accepting : {false, true}) {
        SCOPED_TRACE(accepting ? "accepts and never answers" : "listens and never accepts");
        TempDir dir;
        kelvoran::test::writeWav(dir.file("cue.wav"));
        SilentServer server(dir.file("native"), accepting);
        ServerAddress address("unix:" + dir.file("native"));

        auto output = std::make_unique<PulseSound>("Kelvoran test", kDeadline);
        EXPECT_LT(timed([&] { output->start(); }), kAtOnce);
        for (int i = 0; i < 5; ++i) {
            EXPECT_LT(timed([&] { output->play(dir.file("cue.wav")); }), kAtOnce);
            EXPECT_LT(timed([&] { output->alert(); }), kAtOnce);
        }
        EXPECT_EQ(output->state(), PulseSound::State::Connecting);
        if (accepting) {
            EXPECT_TRUE(waitFor([&] { return server.accepted() >= 1; }, kPatience));
        }
        // Given up on at the deadline: silence, and the next cue tries again.
        EXPECT_TRUE(waitFor([&] { return output->state() == PulseSound::State::Down; }, kDeadline + kPatience));
        EXPECT_LT(timed([&] { output->play(dir.file("cue.wav")); }), kAtOnce);
        EXPECT_TRUE(waitFor([&] { return output->state() == PulseSound::State::Connecting; }, kPatience));
        if (accepting) {
            EXPECT_TRUE(waitFor([&] { return server.accepted() >= 2; }, kPatience));
        }
        // Ending while it still waits for an answer.
        EXPECT_LT(timed([&] { output.reset(); }), kAtOnce);
    }
}

TEST(PulseSound, NoServerMeansSilenceAndANewTryAtEachCue) {
    TempDir dir;
    kelvoran::test::writeWav(dir.file("cue.wav"));
    ServerAddress address("unix:" + dir.file("nobody-listens-here"));
    PulseSound output("Kelvoran test", kDeadline);
    EXPECT_FALSE(output.started());
    EXPECT_EQ(output.state(), PulseSound::State::NotStarted);
    // The first cue starts it, if nothing has.
    EXPECT_LT(timed([&] { output.play(dir.file("cue.wav")); }), kAtOnce);
    EXPECT_TRUE(output.started());
    EXPECT_TRUE(waitFor([&] { return output.state() == PulseSound::State::Down; }, kPatience));
    for (int i = 0; i < 3; ++i) EXPECT_LT(timed([&] { output.alert(); }), kAtOnce);
    EXPECT_TRUE(waitFor([&] { return output.state() == PulseSound::State::Down; }, kPatience));
}

TEST(PulseSound, AnOutputNeverStartedEndsAtOnce) {
    auto output = std::make_unique<PulseSound>("Kelvoran test");
    output->setAlert("not a sound");
    EXPECT_LT(timed([&] { output.reset(); }), kAtOnce);
}

// A cue asked for just before the end: the output's thread may be getting ready to sleep at that
// moment, and must still see the end and not sleep for good. Many rounds, since the moment is short.
TEST(PulseSound, EndsWhateverMomentACueAndTheEndComeAt) {
    TempDir dir;
    ServerAddress address("unix:" + dir.file("nobody-listens-here"));
    std::atomic<int> ended{0};
    std::thread rounds([&] {
        for (int i = 0; i < 2000; ++i) {
            PulseSound output("Kelvoran test", kDeadline);
            output.alert();
            if (i % 2 == 1) std::this_thread::sleep_for(std::chrono::microseconds(i % 200));
            output.alert();
            ended = i + 1;
        }
    });
    // A round that never ends holds the thread for good: the test fails instead of hanging.
    EXPECT_TRUE(waitFor([&] { return ended == 2000; }, 60s)) << "stuck after " << ended << " rounds";
    if (ended == 2000)
        rounds.join();
    else
        rounds.detach();
}

// libpulse is named a cookie file only where it would otherwise write one: when no whole cookie
// lies where it looks by default. Where it looks follows $XDG_CONFIG_HOME, as libpulse does.
TEST(PulseCookie, AFileOfZerosStandsInOnlyWhereLibpulseWouldWriteACookie) {
    const std::string whole(kelvoran::toolkit::pulse::kCookieBytes, 'k');
    struct Case {
        const char* name;
        const char* file;  // written below the home, or none
        std::string bytes;
        bool configHome;  // $XDG_CONFIG_HOME set to home/elsewhere
        bool standIn;
    } cases[] = {
        {"a fresh home", nullptr, "", false, true},
        {"a whole cookie in ~/.config/pulse", ".config/pulse/cookie", whole, false, false},
        {"a whole cookie in the old place", ".pulse-cookie", whole, false, false},
        {"a cookie cut short, which libpulse would write again", ".config/pulse/cookie", "short", false, true},
        {"a folder where the cookie should be", ".config/pulse/cookie/", "", false, true},
        {"a whole cookie in $XDG_CONFIG_HOME/pulse", "elsewhere/pulse/cookie", whole, true, false},
        {"a cookie in ~/.config/pulse that $XDG_CONFIG_HOME hides", ".config/pulse/cookie", whole, true, true},
        {"the old place, whatever $XDG_CONFIG_HOME says", ".pulse-cookie", whole, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        if (c.file != nullptr) {
            const std::filesystem::path path = home.path() / c.file;
            if (path.filename().empty()) {
                std::filesystem::create_directories(path);
            } else {
                std::filesystem::create_directories(path.parent_path());
                ASSERT_TRUE(kelvoran::test::writeFile(path, c.bytes));
            }
        }
        const std::string configHome = home.file("elsewhere");
        const auto named =
            kelvoran::toolkit::pulse::cookieFileFor(c.configHome ? configHome.c_str() : nullptr, home.path().c_str());
        EXPECT_EQ(named, c.standIn ? std::optional<std::string>("/dev/zero") : std::nullopt);
    }
    EXPECT_EQ(kelvoran::toolkit::pulse::cookieFileFor(nullptr, nullptr), "/dev/zero") << "no home at all";
}
