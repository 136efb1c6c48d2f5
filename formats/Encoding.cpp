// SPDX-License-Identifier: GPL-3.0-or-later
// Text files in the encodings they are saved in: UTF-8, UTF-16, Windows-1252, or what iconv knows.
#include "formats/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

long lineAt(std::string_view text) { return 1 + static_cast<long>(std::ranges::count(text, '\n')); }

Problem problemAt(long line, std::string message) {
    return Problem{Severity::Error, line, {}, {}, std::move(message), {}};
}

// UTF-16 after its mark; a lone surrogate is an error on its line.
std::expected<Decoded, Problem> fromUtf16(std::string_view bytes, bool bigEndian) {
    Decoded out;
    out.text.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? static_cast<char32_t>(a << 8 | b) : static_cast<char32_t>(b << 8 | a);
    };
    const std::string_view name = bigEndian ? "UTF-16 (big-endian)" : "UTF-16";
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            return std::unexpected(problemAt(lineAt(out.text), "the file begins with the mark of " + std::string(name) +
                                                                   " but breaks it on this line (a lone surrogate)"));
        }
        appendUtf8(out.text, cp);
    }
    if (i < bytes.size())
        return std::unexpected(
            problemAt(lineAt(out.text), "the file begins with the mark of " + std::string(name) +
                                            " but ends in the middle of a character; is it cut short?"));
    return out;
}

// What Windows-1252 puts at 0x80..0x9F; the five bytes it leaves unassigned are the C1 controls,
// as Windows itself reads them.
constexpr std::array<char16_t, 32> kWindows1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : static_cast<char32_t>(b));
    }
    return out;
}

std::expected<Decoded, Problem> fromNamed(std::string_view bytes, std::string_view encoding) {
    const std::string name(encoding);
    auto converted = convertToUtf8(bytes, name);
    if (!converted) {
        switch (converted.error().why) {
            case Unconverted::Why::UnknownEncoding:
                return std::unexpected(problemAt(
                    0,
                    "the encoding \"" + name + "\" is not one this system knows (iconv --list names those it does)"));
            case Unconverted::Why::CutShort:
                return std::unexpected(
                    problemAt(converted.error().line,
                              "the file ends in the middle of a character of " + name + "; is it cut short?"));
            case Unconverted::Why::NotThisEncoding:
                break;
        }
        return std::unexpected(problemAt(
            converted.error().line, "the file is not " + name + " text (the first byte that is not is on this line)"));
    }
    Decoded out{std::move(*converted), {}};
    // A UTF-16 or UTF-8 mark that iconv kept is no part of the text.
    if (out.text.starts_with("\xEF\xBB\xBF")) out.text.erase(0, 3);
    return out;
}

}  // namespace

std::expected<std::string, Unconverted> convertToUtf8(std::string_view bytes, const std::string& encoding) {
    iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::unexpected(Unconverted{Unconverted::Why::UnknownEncoding});
    std::string out;
    long line = 1;
    // iconv takes its input as char** but never writes through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::array<char, 65536> piece{};
    bool flushed = false;
    while (!flushed) {
        char* to = piece.data();
        std::size_t toLeft = piece.size();
        // Once the input is used up, a last call with none writes what a stateful encoding holds back.
        const bool flushing = inLeft == 0;
        const std::size_t done = ::iconv(cd, flushing ? nullptr : &in, &inLeft, &to, &toLeft);
        const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
        const std::string_view made(piece.data(), piece.size() - toLeft);
        line += static_cast<long>(std::ranges::count(made, '\n'));
        out.append(made);
        if (error == E2BIG) continue;
        if (error != 0) {
            ::iconv_close(cd);
            const std::size_t offset = bytes.size() - inLeft;
            return std::unexpected(Unconverted{
                error == EINVAL ? Unconverted::Why::CutShort : Unconverted::Why::NotThisEncoding, offset, line});
        }
        flushed = flushing;
    }
    ::iconv_close(cd);
    return out;
}

std::expected<Decoded, Problem> decodeText(std::string_view bytes, std::string_view encoding) {
    if (!encoding.empty()) return fromNamed(bytes, encoding);
    if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        const std::string_view rest = bytes.substr(3);
        if (const auto bad = firstBadUtf8(rest))
            return std::unexpected(problemAt(lineAt(rest.substr(0, *bad)),
                                             "the file begins with the mark of UTF-8 but is not UTF-8 from this "
                                             "line on; name its encoding with --encoding"));
        return Decoded{std::string(bytes), {}};  // each reader takes its mark off
    }
    if (!firstBadUtf8(bytes) || bytes.find('\0') != std::string_view::npos) return Decoded{std::string(bytes), {}};
    return Decoded{fromWindows1252(bytes),
                   "the file is not UTF-8; it is read as Windows-1252 (name another encoding with --encoding)"};
}

}  // namespace kelvoran::formats
