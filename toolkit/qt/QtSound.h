// SPDX-License-Identifier: GPL-3.0-or-later
// The sound output of the Qt backend: WAV cues through QSoundEffect, started without waiting.
#pragma once

#include <QString>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "toolkit/Application.h"

class QSoundEffect;

namespace kelvoran::toolkit::qt {

// Plays each file through one of two QSoundEffects kept for its path, taking turns: cutting a cue
// off means stopping the playing effect and starting the other, since stopping and replaying the
// same effect glitches. A file that cannot be played (missing, not a WAV) sounds the alert instead.
// With no audio server the effects fail quietly and nothing is heard.
class QtSound final : public toolkit::SoundOutput {
public:
    // The program's alert, a resource of the program.
    static constexpr const char* kAlertUrl = "qrc:/kelvoran/alert.wav";

    QtSound();
    ~QtSound() override;
    QtSound(const QtSound&) = delete;
    QtSound& operator=(const QtSound&) = delete;

    void play(const std::string& path) override;
    void alert() override;

    // Gets the alert's effects, and with them the audio connection, ready ahead of the first cue.
    // Creates no effect before it is called or something is played.
    void prepare();
    // Loads a file's effects ahead of its first play.
    void preload(const std::string& path);

    // The effects created so far.
    int effectCount() const { return int(m_cache.size()) * 2; }
    // The times the alert was sounded, asked for or in place of a file that could not be played.
    int alertCount() const { return m_alerts; }

private:
    struct Effect {
        std::unique_ptr<QSoundEffect> effect;
        bool wanted = false;  // asked to play and not yet started or failed
    };
    struct Pair {
        std::array<Effect, 2> effects;
        int next = 0;
    };
    Pair& pairFor(const QString& url);
    void start(Pair& pair, bool isAlert);
    void stopAll();

    std::map<QString, Pair> m_cache;  // by URL: a pair per file played; the program has a handful
    int m_alerts = 0;
};

}  // namespace kelvoran::toolkit::qt
