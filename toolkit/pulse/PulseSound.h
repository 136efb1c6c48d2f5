// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's sound output: each cue a short PulseAudio stream, handled on a thread of its own.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "toolkit/Application.h"

namespace kelvoran::toolkit::pulse {

// Plays WAV files through the desktop's PulseAudio server (PipeWire's Pulse server serves too).
// Each cue is a playback stream of its own that closes once the sound has been played, so nothing
// is open, fed or woken between cues. Everything that may wait — loading libpulse, connecting,
// reading the file, talking to the server — happens on the output's own thread: `play` and `alert`
// hand the cue over and return. A new cue cuts off the one playing.
//
// No server, or one that has not answered by the deadline, means silence; the next cue connects
// again, so sound comes back once the server is back. A file is read once, on the output's thread,
// and one that cannot be played gives the alert in its place (said once on standard error).
class PulseSound final : public toolkit::SoundOutput {
public:
    enum class State { NotStarted, Connecting, Ready, Down };

    explicit PulseSound(std::string applicationName,
                        std::chrono::milliseconds connectDeadline = std::chrono::seconds(2));
    // Ends the thread at once, whatever the server is doing.
    ~PulseSound() override;
    PulseSound(const PulseSound&) = delete;
    PulseSound& operator=(const PulseSound&) = delete;

    // The built-in alert as the bytes of a WAV file; without it the alert is silent. Set it
    // before starting.
    void setAlert(std::string wavBytes);
    // Starts the thread, which loads libpulse and connects; the first cue does so if nothing has.
    void start();
    bool started() const;
    // Where the connection stands, as the output's thread last saw it.
    State state() const;

    void play(const std::string& path) override;
    void alert() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kelvoran::toolkit::pulse
