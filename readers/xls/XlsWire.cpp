// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader's answer, written and read.
#include "readers/xls/XlsWire.h"

#include <cstring>

namespace kelvoran::readers {

namespace {

void put(std::string& out, std::uint32_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }

}  // namespace

void putXlsRecord(std::string& out, XlsRecordKind kind, std::uint32_t number, const std::vector<std::string>& texts) {
    put(out, static_cast<std::uint32_t>(kind));
    put(out, number);
    put(out, static_cast<std::uint32_t>(texts.size()));
    for (const std::string& t : texts) {
        put(out, static_cast<std::uint32_t>(t.size()));
        out += t;
    }
}

std::optional<XlsRecord> takeXlsRecord(std::string_view s, std::size_t& at) {
    const auto take = [&](std::uint32_t& n) {
        if (s.size() - at < sizeof n) return false;
        std::memcpy(&n, s.data() + at, sizeof n);
        at += sizeof n;
        return true;
    };
    std::uint32_t kind = 0, number = 0, count = 0;
    if (!take(kind) || !take(number) || !take(count)) return std::nullopt;
    XlsRecord r{static_cast<XlsRecordKind>(kind), number, {}};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!take(size) || s.size() - at < size) return std::nullopt;
        r.texts.emplace_back(s.substr(at, size));
        at += size;
    }
    return r;
}

std::string XlsCell::put() const {
    if (kind == Kind::Empty) return {};
    std::string out(1, static_cast<char>(kind));
    if (kind == Kind::Number)
        out.append(reinterpret_cast<const char*>(&number), sizeof number);
    else
        out += text;
    return out;
}

XlsCell XlsCell::from(std::string_view bytes) {
    XlsCell cell;
    if (bytes.empty()) return cell;
    const auto kind = static_cast<Kind>(bytes.front());
    bytes.remove_prefix(1);
    switch (kind) {
        case Kind::Number:
            if (bytes.size() != sizeof cell.number) return cell;
            std::memcpy(&cell.number, bytes.data(), sizeof cell.number);
            cell.kind = kind;
            return cell;
        case Kind::Whole:
        case Kind::Text:
        case Kind::Date:
        case Kind::DateTime:
        case Kind::Time:
            cell.kind = kind;
            cell.text = bytes;
            return cell;
        case Kind::Empty:
            break;
    }
    return cell;
}

}  // namespace kelvoran::readers
