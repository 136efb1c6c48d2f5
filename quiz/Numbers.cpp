// SPDX-License-Identifier: GPL-3.0-or-later
// The lenient and the strict number readers.
#include "quiz/Numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace kelvoran::quiz {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an exponent ("e", "E", "d" or "D", a sign, digits) at `at`; returns its end, or `at`
// when there is no whole exponent there.
std::size_t exponentEnd(std::string_view s, std::size_t at, bool allowD) {
    if (at >= s.size()) return at;
    const char c = s[at];
    if (!(c == 'e' || c == 'E' || (allowD && (c == 'd' || c == 'D')))) return at;
    std::size_t i = at + 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    return i > digits ? i : at;
}

// The power of ten of the first significant digit of a clean text: 2 for "123", -3 for "0.00123",
// -12 for "0.0012e-9"; kept far from the int's limits, as a sum of saturating parts.
long long leadingPower(const std::string& clean) {
    constexpr long long kFar = 1'000'000'000;
    std::size_t i = clean.empty() || clean.front() != '-' ? 0 : 1;
    long long power = 0;
    bool found = false;
    bool seenPoint = false;
    for (; i < clean.size() && clean[i] != 'e'; ++i) {
        if (clean[i] == '.') {
            seenPoint = true;
        } else if (!found && clean[i] == '0') {
            if (seenPoint) --power;  // a zero between the point and the first significant digit
        } else if (!found) {
            found = true;
            power = seenPoint ? power - 1 : 0;
        } else if (!seenPoint && power < kFar) {
            ++power;
        }
    }
    if (i < clean.size()) {
        long long exponent = 0;
        std::size_t j = i + 1;
        const bool negative = j < clean.size() && clean[j] == '-';
        if (j < clean.size() && (clean[j] == '-' || clean[j] == '+')) ++j;
        for (; j < clean.size(); ++j) exponent = std::min(kFar, exponent * 10 + (clean[j] - '0'));
        power += negative ? -exponent : exponent;
    }
    return power;
}

// Converts a clean "[-]digits[.digits][e[-]digits]" text, correctly rounded; a number beyond
// the largest double gives an infinity, one below the smallest gives zero, both signed.
double convert(const std::string& clean) {
    double value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Out of range either way: the size of the number, not the sign of its exponent, says
        // which ("0.<330 zeros>1" is tiny, "1<330 zeros>e-5" is huge).
        const bool negative = !clean.empty() && clean.front() == '-';
        if (leadingPower(clean) < 0) return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    (void)end;
    return value;
}

}  // namespace

double TextValue(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);

    std::size_t i = 0;
    std::string clean;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') clean.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) clean.push_back(s[i++]), ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::string fraction;
        while (i < s.size() && isDigit(s[i])) fraction.push_back(s[i++]);
        digits += fraction.size();
        if (!fraction.empty()) clean.append(1, '.').append(fraction);
    }
    if (digits == 0) return 0;
    const std::size_t end = exponentEnd(s, i, true);
    if (end > i) clean.append(1, 'e').append(s, i + 1, end - i - 1);
    return convert(clean);
}

std::optional<double> strictNumber(std::string_view text, const toolkit::NumberFormat& format) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

    const std::string_view point = format.decimalPoint.empty() ? "." : std::string_view(format.decimalPoint);
    const std::string_view group = format.groupSeparator;
    std::string clean;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') clean.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    // Whole part: digits, with group separators allowed between them.
    while (i < text.size()) {
        if (isDigit(text[i])) {
            clean.push_back(text[i++]);
            ++digits;
        } else if (!group.empty() && digits > 0 && text.substr(i, group.size()) == group &&
                   i + group.size() < text.size() && isDigit(text[i + group.size()])) {
            i += group.size();
        } else {
            break;
        }
    }
    if (text.substr(i, point.size()) == point) {
        i += point.size();
        std::string fraction;
        while (i < text.size() && isDigit(text[i])) fraction.push_back(text[i++]);
        digits += fraction.size();
        if (!fraction.empty()) clean.append(1, '.').append(fraction);
    }
    if (digits == 0) return std::nullopt;
    const std::size_t end = exponentEnd(text, i, false);
    if (end > i) clean.append(1, 'e').append(text.substr(i + 1, end - i - 1));
    if (end != text.size()) return std::nullopt;
    return convert(clean);
}

}  // namespace kelvoran::quiz
