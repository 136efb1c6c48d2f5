// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the synthesised sound cues and of the hand-drawn pointer and icon pixmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"

namespace kelvoran::assets {
namespace {

namespace fs = std::filesystem;
using test::readFile;

constexpr int kRate = 44100;
// A player may stop a little before the end (Qt's QSoundEffect cut the last ~0.18 s), so each cue
// ends in this much exact silence.
constexpr std::size_t kSilence = kRate / 4;
// Below this a sample counts as silence when measuring how long a cue sounds (about -60 dBFS).
constexpr int kAudible = 33;

std::uint32_t le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

struct Wav {
    std::uint32_t format = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Walks the RIFF chunks instead of assuming a fixed header, and insists that the sizes in the
// headers account for the file exactly.
std::expected<Wav, std::string> parseWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::unexpected("not a RIFF/WAVE file");
    if (le(bytes, 4, 4) != bytes.size() - 8) return std::unexpected("RIFF size does not match the file size");
    Wav wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) return std::unexpected("chunk " + id + " runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) return std::unexpected("fmt chunk too short");
            wav.format = le(bytes, body, 2);
            wav.channels = le(bytes, body + 2, 2);
            wav.rate = le(bytes, body + 4, 4);
            wav.byteRate = le(bytes, body + 8, 4);
            wav.blockAlign = le(bytes, body + 12, 2);
            wav.bits = le(bytes, body + 14, 2);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return std::unexpected("data chunk before fmt chunk");
            if (body + size != bytes.size()) return std::unexpected("data length does not match the rest of the file");
            if (size % 2 != 0) return std::unexpected("odd data length");
            for (std::size_t i = body; i < body + size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(le(bytes, i, 2)));
            return wav;
        }
        at = body + size + (size % 2);
    }
    return std::unexpected("no data chunk");
}

Wav loadWav(const fs::path& path) {
    auto wav = parseWav(readFile(path));
    if (!wav) {
        ADD_FAILURE() << path << ": " << wav.error();
        return {};
    }
    return *wav;
}

// Index one past the last audible sample.
std::size_t soundEnd(const std::vector<std::int16_t>& s) {
    std::size_t end = s.size();
    while (end > 0 && std::abs(s[end - 1]) < kAudible) --end;
    return end;
}

// Sign changes per second over [from, to) seconds, ignoring exact zeros.
double zeroCrossingRate(const std::vector<std::int16_t>& s, double from, double to) {
    const auto first = static_cast<std::size_t>(from * kRate);
    const auto last = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    int crossings = 0;
    int previous = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (s[i] == 0) continue;
        const int sign = s[i] > 0 ? 1 : -1;
        if (previous != 0 && sign != previous) ++crossings;
        previous = sign;
    }
    return crossings / (static_cast<double>(last - first) / kRate);
}

struct CueCase {
    const char* name;
    const char* path;
    double maxSeconds;  // how long the cue may sound
};

const CueCase kCues[] = {
    {"correct", KELVORAN_CORRECT_WAV, 0.5},
    {"wrong", KELVORAN_WRONG_WAV, 0.5},
    {"alert", KELVORAN_ALERT_WAV, 0.4},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CueCase& cue, std::ostream* out) { *out << cue.name; }

class CueFile : public testing::TestWithParam<CueCase> {
protected:
    void SetUp() override {
        m_wav = loadWav(GetParam().path);
        ASSERT_GT(m_wav.samples.size(), kSilence) << GetParam().path;
    }
    Wav m_wav;
};

TEST_P(CueFile, IsCanonicalPcmMono16Bit) {
    EXPECT_EQ(m_wav.format, 1u);
    EXPECT_EQ(m_wav.channels, 1u);
    EXPECT_EQ(m_wav.rate, 44100u);
    EXPECT_EQ(m_wav.bits, 16u);
    EXPECT_EQ(m_wav.blockAlign, 2u);
    EXPECT_EQ(m_wav.byteRate, 88200u);
}

TEST_P(CueFile, SoundsBrieflyThenEndsInAQuarterSecondOfExactSilence) {
    const auto& s = m_wav.samples;
    const std::size_t end = soundEnd(s);
    EXPECT_GT(end, 0u) << "the cue is silent";
    EXPECT_LT(end, static_cast<std::size_t>(GetParam().maxSeconds * kRate));
    EXPECT_LT(end, static_cast<std::size_t>(kRate));
    EXPECT_TRUE(std::all_of(s.end() - kSilence, s.end(), [](std::int16_t v) { return v == 0; }))
        << "the last quarter second is not digital silence";
    // The silence is the padding alone, not a sound that faded out long before the end.
    EXPECT_LE(s.size() - end, kSilence + kRate / 100);
}

TEST_P(CueFile, StartsAndStopsWithoutAClick) {
    const auto& s = m_wav.samples;
    const std::size_t end = soundEnd(s);
    ASSERT_GT(end, 0u);
    EXPECT_LE(std::abs(s.front()), 327) << "first sample";
    // The last sample before the silence, exact zero or not, must already have faded out.
    EXPECT_LE(std::abs(s[s.size() - kSilence - 1]), 327) << "last sounding sample";
    int jump = 0;
    for (std::size_t i = 1; i < s.size(); ++i) jump = std::max(jump, std::abs(s[i] - s[i - 1]));
    EXPECT_LT(jump, 8192) << "a step this large between neighbouring samples is heard as a click";
}

TEST_P(CueFile, PeaksComfortablyBelowFullScale) {
    int peak = 0;
    for (std::int16_t v : m_wav.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    const double dbfs = 20.0 * std::log10(peak / 32768.0);
    EXPECT_LT(dbfs, -3.0);
    EXPECT_GT(dbfs, -9.0) << "too quiet to be heard over the room";
}

INSTANTIATE_TEST_SUITE_P(Cues, CueFile, testing::ValuesIn(kCues),
                         [](const testing::TestParamInfo<CueCase>& info) { return std::string(info.param.name); });

TEST(CueCharacter, EachCueSoundsDifferent) {
    const Wav correct = loadWav(KELVORAN_CORRECT_WAV);
    const Wav wrong = loadWav(KELVORAN_WRONG_WAV);
    const Wav alert = loadWav(KELVORAN_ALERT_WAV);
    const double correctRate = zeroCrossingRate(correct.samples, 0.0, 0.35);
    const double wrongRate = zeroCrossingRate(wrong.samples, 0.0, 0.35);
    const double alertRate = zeroCrossingRate(alert.samples, 0.0, 0.25);
    // A low buzz against a bright chime: a fraction of the crossings.
    EXPECT_LT(wrongRate, correctRate / 4) << wrongRate << " vs " << correctRate;
    EXPECT_GT(alertRate, wrongRate * 3) << alertRate << " vs " << wrongRate;
    // The right-answer cue rises in pitch; the alert holds one pitch.
    EXPECT_GT(zeroCrossingRate(correct.samples, 0.25, 0.35), 1.3 * zeroCrossingRate(correct.samples, 0.0, 0.08));
    const double alertEarly = zeroCrossingRate(alert.samples, 0.0, 0.1);
    const double alertLate = zeroCrossingRate(alert.samples, 0.15, 0.25);
    EXPECT_NEAR(alertLate / alertEarly, 1.0, 0.1);
}

// Runs the synthesiser with its output captured.
test::ProcessResult runMakecues(const std::vector<std::string>& arguments) {
    return test::runProcess(KELVORAN_MAKECUES, arguments);
}

class Makecues : public testing::Test {
protected:
    test::TempDir m_temp;
    const fs::path& m_dir = m_temp.path();
};

TEST_F(Makecues, WritesTheSameBytesEveryRunAndLeavesNoTemporaryFiles) {
    const fs::path out = m_dir / "made" / "here";
    const auto [status, output] = runMakecues({out.string()});
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(readFile(out / "correct.wav"), readFile(KELVORAN_CORRECT_WAV));
    EXPECT_EQ(readFile(out / "wrong.wav"), readFile(KELVORAN_WRONG_WAV));
    EXPECT_EQ(readFile(out / "alert.wav"), readFile(KELVORAN_ALERT_WAV));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alert.wav", "correct.wav", "wrong.wav"}));
}

TEST_F(Makecues, FailsWithAMessageNamingWhatItCouldNotWrite) {
    {
        const auto [status, output] = runMakecues({});
        EXPECT_EQ(status, 2);
        EXPECT_NE(output.find("usage: kelvoran-makecues OUTDIR"), std::string::npos) << output;
    }
    // A regular file where the output directory should be.
    const fs::path blocker = m_dir / "not-a-directory";
    std::ofstream(blocker) << "x";
    const auto [status, output] = runMakecues({blocker.string()});
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find(blocker.string()), std::string::npos) << output;
    // A cue that cannot be renamed into place: a directory already stands at its name.
    const fs::path taken = m_dir / "taken";
    fs::create_directories(taken / "wrong.wav" / "inside");
    const auto [status2, output2] = runMakecues({taken.string()});
    EXPECT_EQ(status2, 1);
    EXPECT_NE(output2.find((taken / "wrong.wav").string()), std::string::npos) << output2;
    EXPECT_FALSE(fs::exists(taken / "wrong.wav.tmp")) << "the temporary file was left behind";
}

struct Xpm {
    int width = 0, height = 0, colourCount = 0, charsPerPixel = 0;
    std::optional<std::pair<int, int>> hotSpot;
    std::map<std::string, std::string> colours;  // pixel key -> colour, lower case
    std::vector<std::string> rows;

    std::string at(int x, int y) const {
        const std::string key = rows[static_cast<std::size_t>(y)].substr(static_cast<std::size_t>(x * charsPerPixel),
                                                                         static_cast<std::size_t>(charsPerPixel));
        return colours.at(key);
    }
};

// Reads the quoted strings of an XPM file (skipping comments) and checks that they describe a
// complete image: a header, the colour table and one row per line, every pixel a known colour.
std::expected<Xpm, std::string> parseXpm(const std::string& text) {
    if (text.rfind("/* XPM */", 0) != 0) return std::unexpected("does not start with the XPM marker");
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t close = text.find("*/", i + 2);
            if (close == std::string::npos) return std::unexpected("unterminated comment");
            i = close + 1;
        } else if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return std::unexpected("unterminated string");
            strings.push_back(text.substr(i + 1, close - i - 1));
            i = close;
        }
    }
    if (strings.empty()) return std::unexpected("no header");
    Xpm xpm;
    std::istringstream header(strings[0]);
    if (!(header >> xpm.width >> xpm.height >> xpm.colourCount >> xpm.charsPerPixel))
        return std::unexpected("bad header: " + strings[0]);
    if (int x, y; header >> x >> y) xpm.hotSpot = {x, y};
    if (xpm.width <= 0 || xpm.height <= 0 || xpm.colourCount <= 0 || xpm.charsPerPixel <= 0)
        return std::unexpected("bad header: " + strings[0]);
    if (strings.size() != static_cast<std::size_t>(1 + xpm.colourCount + xpm.height))
        return std::unexpected("expected " + std::to_string(1 + xpm.colourCount + xpm.height) + " strings, found " +
                               std::to_string(strings.size()));
    const auto cpp = static_cast<std::size_t>(xpm.charsPerPixel);
    for (int i = 1; i <= xpm.colourCount; ++i) {
        const std::string& line = strings[static_cast<std::size_t>(i)];
        const std::size_t c = line.find(" c ", cpp);
        if (line.size() < cpp + 4 || c != cpp) return std::unexpected("bad colour line: " + line);
        std::string colour = line.substr(cpp + 3);
        std::transform(colour.begin(), colour.end(), colour.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (!xpm.colours.emplace(line.substr(0, cpp), colour).second)
            return std::unexpected("colour key defined twice: " + line);
    }
    for (std::size_t i = static_cast<std::size_t>(1 + xpm.colourCount); i < strings.size(); ++i) {
        const std::string& row = strings[i];
        if (row.size() != static_cast<std::size_t>(xpm.width) * cpp)
            return std::unexpected("row of wrong length: \"" + row + "\"");
        for (std::size_t x = 0; x < row.size(); x += cpp)
            if (!xpm.colours.contains(row.substr(x, cpp)))
                return std::unexpected("undefined pixel key in row \"" + row + "\"");
        xpm.rows.push_back(row);
    }
    return xpm;
}

Xpm loadXpm(const char* path) {
    auto xpm = parseXpm(readFile(path));
    if (!xpm) {
        ADD_FAILURE() << path << ": " << xpm.error();
        return {};
    }
    return *xpm;
}

struct PixmapCase {
    const char* name;
    const char* path;
    int size;
    int maxColours;
};

const PixmapCase kPixmaps[] = {
    {"hand", KELVORAN_HAND_XPM, 32, 3},
    {"icon16", KELVORAN_ICON16_XPM, 16, 16},
    {"icon32", KELVORAN_ICON32_XPM, 32, 16},
};

void PrintTo(const PixmapCase& pixmap, std::ostream* out) { *out << pixmap.name; }

class Pixmap : public testing::TestWithParam<PixmapCase> {};

TEST_P(Pixmap, ParsesAsASquareImageOfFewColours) {
    const Xpm xpm = loadXpm(GetParam().path);
    EXPECT_EQ(xpm.width, GetParam().size);
    EXPECT_EQ(xpm.height, GetParam().size);
    EXPECT_EQ(xpm.charsPerPixel, 1);
    EXPECT_LE(xpm.colourCount, GetParam().maxColours);
    EXPECT_EQ(xpm.rows.size(), static_cast<std::size_t>(GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Artwork, Pixmap, testing::ValuesIn(kPixmaps),
                         [](const testing::TestParamInfo<PixmapCase>& info) { return std::string(info.param.name); });

TEST(HandPointer, IsBlackOnWhiteWithItsHotSpotAtTheFingertip) {
    const Xpm hand = loadXpm(KELVORAN_HAND_XPM);
    ASSERT_EQ(hand.rows.size(), 32u);
    std::vector<std::string> colours;
    for (const auto& [key, colour] : hand.colours) colours.push_back(colour);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<std::string>{"#000000", "#ffffff", "none"}));
    EXPECT_NE(hand.at(12, 1), "none") << "the hot spot must be on the hand";
    EXPECT_EQ(hand.at(12, 0), "none") << "the hot spot must be the very tip of the finger";
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(hand.at(x, 0), "none") << "nothing may reach above the fingertip, column " << x;
    if (hand.hotSpot) {
        EXPECT_EQ(*hand.hotSpot, std::make_pair(12, 1));
    }
}

TEST(HandPointer, OutlineIsClosed) {
    // White fill touching the transparent background would melt into a light window behind it.
    const Xpm hand = loadXpm(KELVORAN_HAND_XPM);
    ASSERT_EQ(hand.rows.size(), 32u);
    const auto transparent = [&](int x, int y) {
        return x < 0 || y < 0 || x >= 32 || y >= 32 || hand.at(x, y) == "none";
    };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (hand.at(x, y) == "#ffffff") {
                EXPECT_FALSE(transparent(x - 1, y) || transparent(x + 1, y) || transparent(x, y - 1) ||
                             transparent(x, y + 1))
                    << "white at (" << x << ", " << y << ") touches the background";
            }
}

TEST(WindowIcon, HasAMaroonTickLyingOnWhitePaper) {
    for (const char* path : {KELVORAN_ICON16_XPM, KELVORAN_ICON32_XPM}) {
        const Xpm icon = loadXpm(path);
        ASSERT_EQ(icon.rows.size(), static_cast<std::size_t>(icon.height)) << path;
        int tick = 0;
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) {
                if (icon.at(x, y) != "#800000") continue;
                ++tick;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    const bool inside = nx >= 0 && ny >= 0 && nx < icon.width && ny < icon.height;
                    const std::string next = inside ? icon.at(nx, ny) : "none";
                    EXPECT_TRUE(next == "#800000" || next == "#ffffff")
                        << path << ": the tick at (" << x << ", " << y << ") leaves the paper";
                }
            }
        EXPECT_GE(tick, icon.width / 2) << path << ": no tick to speak of";
        EXPECT_EQ(icon.at(0, 0), "none") << path << ": the corners are rounded off";
    }
}

}  // namespace
}  // namespace kelvoran::assets
