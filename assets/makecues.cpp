// SPDX-License-Identifier: GPL-3.0-or-later
// kelvoran-makecues: synthesises the quiz's sound cues (correct, wrong, alert) as 16-bit mono WAV files.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <expected>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::assets {
namespace {

constexpr int kSampleRate = 44100;
// Every cue peaks at -6 dBFS: loud enough to hear, far from clipping.
constexpr double kPeak = 0.5;
// Each file ends in a quarter second of digital silence, so that a player that stops a little early
// (Qt 6.4's QSoundEffect drops the last ~0.18 s) loses nothing audible.
constexpr std::size_t kTrailingSilence = kSampleRate / 4;

using Signal = std::vector<double>;

std::size_t samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kSampleRate)); }

// Raised-cosine ramps at both ends, so each tone starts and stops at exactly zero and never clicks.
double ramps(std::size_t i, std::size_t length, std::size_t attack, std::size_t release) {
    double gain = 1.0;
    if (i < attack)
        gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(attack));
    const std::size_t fromEnd = length - 1 - i;
    if (fromEnd < release)
        gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(fromEnd) / static_cast<double>(release));
    return gain;
}

struct Partial {
    double ratio;  // frequency as a multiple of the tone's fundamental
    double weight;
    double decay;  // seconds for the partial to fall to 1/e; 0 keeps it steady
};

struct Tone {
    double start;     // seconds from the beginning of the cue
    double duration;  // seconds
    double fromHz;    // the fundamental glides linearly from fromHz to toHz
    double toHz;
    double attack;   // seconds
    double release;  // seconds
    double gain;
    std::vector<Partial> partials;
};

void addTone(Signal& signal, const Tone& tone) {
    const std::size_t first = samples(tone.start);
    const std::size_t length = samples(tone.duration);
    const std::size_t attack = samples(tone.attack);
    const std::size_t release = samples(tone.release);
    if (signal.size() < first + length) signal.resize(first + length, 0.0);
    // The phase is accumulated so that a glide stays continuous.
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double progress = static_cast<double>(i) / static_cast<double>(length);
        const double hz = tone.fromHz + (tone.toHz - tone.fromHz) * progress;
        double value = 0.0;
        for (const Partial& p : tone.partials) {
            const double fade = p.decay > 0.0 ? std::exp(-t / p.decay) : 1.0;
            value += p.weight * fade * std::sin(p.ratio * phase);
        }
        signal[first + i] += tone.gain * ramps(i, length, attack, release) * value;
        phase += 2.0 * std::numbers::pi * hz / kSampleRate;
    }
}

Signal render(const std::vector<Tone>& tones) {
    Signal signal;
    for (const Tone& tone : tones) addTone(signal, tone);
    return signal;
}

// Three quick ascending tones (C6, E6, G6): bright and rising; the last one rings a little longer.
Signal correctCue() {
    const std::vector<Partial> bright{{1.0, 1.0, 0.09}, {2.0, 0.2, 0.04}};
    return render({
        {0.00, 0.10, 1046.50, 1046.50, 0.004, 0.025, 1.0, bright},
        {0.09, 0.10, 1318.51, 1318.51, 0.004, 0.025, 1.0, bright},
        {0.18, 0.22, 1567.98, 1567.98, 0.004, 0.060, 1.0, bright},
    });
}

// A low buzz sagging from 155 Hz to 140 Hz: a band-limited square whose upper harmonics are rolled
// off so it grumbles rather than rasps.
Signal wrongCue() {
    std::vector<Partial> square;
    for (int k = 1; k <= 11; k += 2) {
        const double rolloff = 1.0 / (1.0 + (k / 6.0) * (k / 6.0));
        square.push_back({static_cast<double>(k), rolloff / k, 0.0});
    }
    return render({{0.00, 0.40, 155.0, 140.0, 0.012, 0.080, 1.0, square}});
}

// A neutral single "ding" at A5 with a faint inharmonic overtone, like a small bell.
Signal alertCue() {
    return render({{0.00, 0.30, 880.0, 880.0, 0.002, 0.040, 1.0, {{1.0, 1.0, 0.10}, {2.76, 0.15, 0.03}}}});
}

std::vector<std::int16_t> quantise(const Signal& signal) {
    double peak = 0.0;
    for (double v : signal) peak = std::max(peak, std::abs(v));
    const double scale = peak > 0.0 ? kPeak / peak : 0.0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(signal.size() + kTrailingSilence);
    for (double v : signal) pcm.push_back(static_cast<std::int16_t>(std::lround(v * scale * 32767.0)));
    pcm.insert(pcm.end(), kTrailingSilence, 0);
    return pcm;
}

void putLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// The whole file as bytes: a canonical 44-byte RIFF/WAVE header followed by little-endian samples.
std::string wavBytes(const std::vector<std::int16_t>& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);  // size of the fmt chunk
    putLe(out, 1, 2);   // PCM
    putLe(out, 1, 2);   // mono
    putLe(out, kSampleRate, 4);
    putLe(out, kSampleRate * 2, 4);  // bytes per second
    putLe(out, 2, 2);                // bytes per frame
    putLe(out, 16, 2);               // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (std::int16_t s : pcm) putLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

std::string failure(const std::filesystem::path& file, std::string_view reason) {
    return "cannot write " + file.string() + ": " + std::string(reason);
}

// Writes to a temporary name beside the target and renames it into place, so a reader never sees
// a half-written cue.
std::expected<void, std::string> writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> out(std::fopen(temporary.c_str(), "wb"));
    if (!out) return std::unexpected(failure(file, std::strerror(errno)));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(out.release()) == 0;
    const int closeErrno = errno;
    if (!written || !closed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(failure(file, std::strerror(written ? closeErrno : writeErrno)));
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(failure(file, ec.message()));
    }
    return {};
}

std::expected<void, std::string> makeCues(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) return std::unexpected("cannot create directory " + directory.string() + ": " + ec.message());
    struct Cue {
        const char* name;
        Signal (*make)();
    };
    for (const Cue& cue : {Cue{"correct.wav", correctCue}, Cue{"wrong.wav", wrongCue}, Cue{"alert.wav", alertCue}}) {
        if (auto written = writeFile(directory / cue.name, wavBytes(quantise(cue.make()))); !written) return written;
    }
    return {};
}

}  // namespace
}  // namespace kelvoran::assets

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvoran-makecues OUTDIR\n");
        return 2;
    }
    if (auto made = kelvoran::assets::makeCues(argv[1]); !made) {
        std::fprintf(stderr, "kelvoran-makecues: %s\n", made.error().c_str());
        return 1;
    }
    return 0;
}
