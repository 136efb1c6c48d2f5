// SPDX-License-Identifier: GPL-3.0-or-later
// The sound cues: their path, the check of the file, and the alert in its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sound/Cues.h"
#include "tests/support/Fixtures.h"
#include "toolkit/Wav.h"
#include "toolkit/headless/HeadlessApp.h"

using kelvoran::test::TempDir;
using kelvoran::test::writeFile;
using kelvoran::toolkit::headless::HeadlessApp;
using kelvoran::toolkit::headless::SoundEvent;
namespace sound = kelvoran::sound;

TEST(CuePath, JoinsWithOneSeparatorWithoutLooking) {
    EXPECT_EQ(sound::cuePath("/opt/kelvoran", "correct.wav"), "/opt/kelvoran/correct.wav");
    EXPECT_EQ(sound::cuePath("/", "wrong.wav"), "//wrong.wav");
    EXPECT_EQ(sound::cuePath("/a dir/with spaces", "correct.wav"), "/a dir/with spaces/correct.wav");
}

namespace {

// A WAV file at 8000 Hz with an unknown chunk before its data, filled with `dataSize` bytes.
std::string wavBytes(std::uint16_t tag, std::uint16_t bits, std::uint32_t dataSize, bool withFormat = true,
                     std::uint16_t channels = 1, bool extensible = false) {
    return kelvoran::test::wavBytes({.tag = tag, .channels = channels, .bits = bits, .extensible = extensible},
                                    std::string(dataSize, '\x10'), withFormat, true);
}

}  // namespace

// The headless backend decides as the Qt backend's output does, with the same reader: a file it
// can play, or the alert in its place.
TEST(PlayableWav, AcceptsSoundAndRejectsTheRest) {
    TempDir dir;
    HeadlessApp app(dir.path().string());
    const auto playsItself = [&](std::string_view name) {
        const std::size_t before = app.recorder().events.size();
        sound::play(app.sound(), app.directory(), name);
        const auto& events = app.recorder().events;
        EXPECT_EQ(events.size(), before + 1) << name;
        return events.back().what == SoundEvent::What::File;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool playable;
    } cases[] = {
        {"pcm16.wav", wavBytes(1, 16, 64), true},
        {"pcm8.wav", wavBytes(1, 8, 8), true},
        {"float.wav", wavBytes(3, 32, 64), true},
        {"empty-data.wav", wavBytes(1, 16, 0), false},
        {"no-format.wav", wavBytes(1, 16, 64, false), false},
        {"compressed.wav", wavBytes(0x55, 16, 64), false},  // MPEG layer 3
        {"odd-bits.wav", wavBytes(1, 12, 64), false},
        {"text.wav", "this is not a sound\n", false},
        {"empty.wav", "", false},
        {"truncated.wav", wavBytes(1, 16, 64).substr(0, 30), false},
        {"cut-in-its-data.wav", wavBytes(1, 16, 64).substr(0, wavBytes(1, 16, 64).size() - 1), false},
        {"cut-in-a-chunk.wav", wavBytes(1, 16, 64).substr(0, 50), false},
        {"float16.wav", wavBytes(3, 16, 64), false},  // floating point comes in 32 bits only
        {"stereo24.wav", wavBytes(1, 24, 60, true, 2), true},
        {"nine-channels.wav", wavBytes(1, 16, 72, true, 9), false},
        {"less-than-a-frame.wav", wavBytes(1, 16, 1), false},
        {"extensible-pcm.wav", wavBytes(1, 16, 64, true, 1, true), true},
        {"extensible-mp3.wav", wavBytes(0x55, 16, 64, true, 1, true), false},
    };
    for (const auto& c : cases) {
        writeFile(dir.file(c.name), c.bytes);
        EXPECT_EQ(playsItself(c.name), c.playable) << c.name;
        EXPECT_EQ(kelvoran::toolkit::decodeWav(c.bytes).has_value(), c.playable) << c.name;  // from memory, alike
    }
    EXPECT_FALSE(playsItself("missing.wav"));
    std::filesystem::create_directory(dir.file("folder.wav"));
    EXPECT_FALSE(playsItself("folder.wav"));
}

TEST(Wav, ReadsTheFormatAndWholeFramesOnly) {
    const auto mono = kelvoran::toolkit::decodeWav(wavBytes(1, 16, 65));
    ASSERT_TRUE(mono.has_value()) << mono.error();
    EXPECT_EQ(mono->format.encoding, kelvoran::toolkit::SampleEncoding::S16);
    EXPECT_EQ(mono->format.channels, 1);
    EXPECT_EQ(mono->format.rate, 8000u);
    EXPECT_EQ(mono->samples, std::string(64, '\x10'));  // the odd byte is half a frame

    const auto floats = kelvoran::toolkit::decodeWav(wavBytes(3, 32, 64, true, 2, true));
    ASSERT_TRUE(floats.has_value()) << floats.error();
    EXPECT_EQ(floats->format.encoding, kelvoran::toolkit::SampleEncoding::F32);
    EXPECT_EQ(floats->samples.size(), 64u);

    // A refusal names what is wrong, and a file's names the file.
    EXPECT_EQ(kelvoran::toolkit::decodeWav(wavBytes(1, 16, 64).substr(0, 60)).error(), "it is cut off");
    EXPECT_EQ(kelvoran::toolkit::loadWav("/nonexistent/cue.wav").error().rfind("/nonexistent/cue.wav: ", 0), 0u);
}

TEST(Cues, PlayTheFileBesideTheProgramOrTheAlert) {
    TempDir dir;
    HeadlessApp app(dir.path().string());
    writeFile(dir.file("correct.wav"), wavBytes(1, 16, 64));
    writeFile(dir.file("wrong.wav"), "not a wav");
    sound::correct(app.sound(), app.directory());
    sound::wrong(app.sound(), app.directory());
    std::filesystem::remove(dir.file("correct.wav"));
    sound::correct(app.sound(), app.directory());
    const auto& events = app.recorder().events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].what, SoundEvent::What::File);
    EXPECT_EQ(events[0].path, dir.file("correct.wav"));
    EXPECT_EQ(events[1].what, SoundEvent::What::Alert);
    EXPECT_EQ(events[2].what, SoundEvent::What::Alert);
}

TEST(Cues, AProgramInTheRootDirectoryAsksForADoubledSeparator) {
    HeadlessApp app("/");
    sound::wrong(app.sound(), app.directory());  // no "//wrong.wav" on this machine: the alert, and nothing thrown
    ASSERT_EQ(app.recorder().events.size(), 1u);
    EXPECT_EQ(app.recorder().events[0].what, SoundEvent::What::Alert);
}

namespace {

// A sound output that fails in every way it can.
struct Thrower final : kelvoran::toolkit::SoundOutput {
    void play(const std::string&) override { throw std::runtime_error("no audio"); }
    void alert() override { throw std::runtime_error("no audio"); }
};

}  // namespace

TEST(Cues, NoErrorReachesTheQuiz) {
    Thrower output;
    TempDir dir;
    writeFile(dir.file("correct.wav"), wavBytes(1, 16, 64));
    EXPECT_NO_THROW(sound::correct(output, dir.path().string()));  // play() throws
    EXPECT_NO_THROW(sound::wrong(output, dir.path().string()));    // alert() throws
}
