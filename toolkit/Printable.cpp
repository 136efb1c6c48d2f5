// SPDX-License-Identifier: GPL-3.0-or-later
// File names made safe to show in a message.
#include "toolkit/Printable.h"

namespace kelvoran::toolkit {

std::string printable(std::string_view name) {
    std::string out;
    const auto escape = [&](unsigned char c) {
        static constexpr char kHex[] = "0123456789abcdef";
        if (c == '\n') return void(out += "\\n");
        if (c == '\t') return void(out += "\\t");
        if (c == '\r') return void(out += "\\r");
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One UTF-8 sequence: its length by its first byte, every later byte 10xxxxxx, no overlong
        // form, no surrogate, nothing past U+10FFFF.
        const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        char32_t point = length == 4 ? c & 0x07 : length == 3 ? c & 0x0f : c & 0x1f;
        bool valid = length != 0 && c <= 0xf4 && i + length <= name.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            valid = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        valid = valid && !(length == 3 && point < 0x800) && !(length == 4 && point < 0x10000) &&
                !(point >= 0xd800 && point <= 0xdfff) && point <= 0x10ffff;
        if (!valid) {
            escape(c);
            ++i;
            continue;
        }
        if (point <= 0x9f) {
            for (std::size_t k = 0; k < length; ++k) escape(static_cast<unsigned char>(name[i + k]));
        } else {
            out.append(name.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace kelvoran::toolkit
