// SPDX-License-Identifier: GPL-3.0-or-later
// The number readers' oracle: a second, plain reading of each grammar and the C library's strtod.
#include "fuzz/Oracle.h"

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvoran::fuzz {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Takes a run of digits from the front of `s`.
std::string digits(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && digit(s[n])) ++n;
    std::string run(s.substr(0, n));
    s.remove_prefix(n);
    return run;
}

// Takes "[eE](dD)[+-]digits" from the front of `s` when it is all there, as "e[-]digits".
std::string exponent(std::string_view& s, bool allowD) {
    if (s.empty()) return {};
    const char c = s[0];
    if (c != 'e' && c != 'E' && !(allowD && (c == 'd' || c == 'D'))) return {};
    std::string_view rest = s.substr(1);
    std::string sign;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        if (rest[0] == '-') sign = "-";
        rest.remove_prefix(1);
    }
    const std::string run = digits(rest);
    if (run.empty()) return {};
    s = rest;
    return "e" + sign + run;
}

std::string plain(bool negative, const std::string& whole, const std::string& fraction, const std::string& exp) {
    return (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole) + "." +
           (fraction.empty() ? std::string("0") : fraction) + exp;
}

}  // namespace

std::string lenientCopy(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') kept += c;
    std::string_view s = kept;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const std::string whole = digits(s);
    std::string fraction;
    if (!s.empty() && s[0] == '.') {
        s.remove_prefix(1);
        fraction = digits(s);
    }
    if (whole.empty() && fraction.empty()) return "0";
    return plain(negative, whole, fraction, exponent(s, true));
}

std::optional<std::string> strictCopy(std::string_view text, std::string_view point, std::string_view group) {
    if (point.empty()) point = ".";
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Runs of digits joined by single group separators.
    std::string whole = digits(text);
    while (!whole.empty() && !group.empty() && text.starts_with(group) && text.size() > group.size() &&
           digit(text[group.size()])) {
        text.remove_prefix(group.size());
        whole += digits(text);
    }
    std::string fraction;
    if (text.starts_with(point)) {
        text.remove_prefix(point.size());
        fraction = digits(text);
    }
    if (whole.empty() && fraction.empty()) return std::nullopt;
    const std::string exp = exponent(text, false);
    if (!text.empty()) return std::nullopt;
    return plain(negative, whole, fraction, exp);
}

double correctlyRounded(const std::string& plain) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(plain.c_str(), nullptr, c);
}

void expectSame(double got, double want, std::string_view input) {
    if (std::memcmp(&got, &want, sizeof got) == 0) return;
    std::fprintf(stderr, "input \"%.*s\" (%zu bytes) read as %.17g, should be %.17g\n",
                 static_cast<int>(std::min<std::size_t>(input.size(), 400)), input.data(), input.size(), got, want);
    std::abort();
}

void expectSame(const std::optional<double>& got, const std::optional<double>& want, std::string_view input) {
    if (got.has_value() != want.has_value()) {
        std::fprintf(stderr, "input \"%.*s\" (%zu bytes) %s a number, should %s\n",
                     static_cast<int>(std::min<std::size_t>(input.size(), 400)), input.data(), input.size(),
                     got ? "read as" : "not read as", want ? "be one" : "not be");
        std::abort();
    }
    if (got) expectSame(*got, *want, input);
}

}  // namespace kelvoran::fuzz
