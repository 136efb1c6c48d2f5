// SPDX-License-Identifier: GPL-3.0-or-later
// Office Open XML workbooks (.xlsx): a sheet's cells as the sheet shows them, read one row at a time.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "formats/sheets/Rows.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats {

namespace {

// Cells beyond it are no part of a question table, and would only cost memory.
constexpr std::size_t kMostColumns = 1024;
// The rows a sheet can have in the office suites.
constexpr long kMostRows = 1L << 20;

// Compares the local name, without the prefix, so <x:row> and <row> are the same here. The
// vocabulary is told apart by foreign(), which a caller has to ask for itself.
bool is(XmlPart& part, const char* name) { return part.xml().name() == QLatin1StringView(name); }

// An element of another vocabulary than the workbook's (and its texts), which a spreadsheet
// does not show.
bool foreign(XmlPart& part) {
    // Two names stand for the workbook's own vocabulary: the transitional form of the standard and
    // the strict one. An element in no namespace at all counts as the workbook's too.
    const QStringView ns = part.xml().namespaceUri();
    return !ns.isEmpty() && ns != QLatin1StringView("http://schemas.openxmlformats.org/spreadsheetml/2006/main") &&
           ns != QLatin1StringView("http://purl.oclc.org/ooxml/spreadsheetml/main");
}

// Whether `token` opens or closes an element of another vocabulary, which the spreadsheet does not
// show: `outside` counts how deep inside such elements the walk is.
bool countedForeign(XmlPart& part, QXmlStreamReader::TokenType token, int& outside) {
    // Texts and other tokens give false and leave `outside` as it is, so a caller that reads texts
    // must test `outside` itself before it keeps one.
    if ((token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndElement) || !foreign(part))
        return false;
    // An element has the same namespace when it opens and when it closes, so the count comes back
    // to 0: inside one foreign element it is 1, inside one nested in that it is 2, and after both
    // have closed 0.
    outside += token == QXmlStreamReader::StartElement ? 1 : -1;
    return true;
}

struct Sheet {
    // The name on the sheet's tab, which chooseSheet matches with the one asked for.
    std::string name;
    // The key under which relationsOf holds the path of the sheet's part; the workbook itself does
    // not say where the sheet lies.
    std::string relation;
};

// The sheets, and whether the workbook counts its dates from 1904 (as old Macintosh ones did).
std::expected<std::vector<Sheet>, std::string> sheetsOf(const ZipArchive& zip, bool& from1904) {
    // The sheets are kept in the order of the workbook, and readXlsx makes its list of names in
    // the same order, so an index from chooseSheet fits both.
    XmlPart part(zip, "xl/workbook.xml");
    std::vector<Sheet> sheets;
    while (part.next() != QXmlStreamReader::Invalid) {
        if (part.xml().isStartElement() && is(part, "sheet"))
            sheets.push_back({part.attribute("name"), part.attribute("id")});
        // `from1904` is written here and nowhere else in the function: a workbook without this
        // element leaves it as the caller set it.
        if (part.xml().isStartElement() && is(part, "workbookPr")) {
            const std::string d = part.attribute("date1904");
            // An XML boolean may be spelled either way.
            from1904 = d == "1" || d == "true";
        }
    }
    // The loop ends on Invalid both at the end of the part and on malformed XML; the error text
    // tells the two apart, so sheets gathered before a failure are not handed out.
    if (!part.error().empty()) return std::unexpected(part.error());
    return sheets;
}

// Where each relation of the workbook points, as a path inside the archive.
std::expected<std::map<std::string, std::string>, std::string> relationsOf(const ZipArchive& zip,
                                                                           std::string* sharedStrings) {
    std::map<std::string, std::string> targets;
    // No relations part is no error here: the map stays empty, and readXlsx then reports that the
    // chosen sheet is not held.
    if (!zip.has("xl/_rels/workbook.xml.rels")) return targets;
    XmlPart part(zip, "xl/_rels/workbook.xml.rels");
    while (part.next() != QXmlStreamReader::Invalid) {
        if (!part.xml().isStartElement() || !is(part, "Relationship")) continue;
        std::string target = part.attribute("Target");
        // A target with a leading slash counts from the archive's root, any other from the folder
        // of the workbook part. Both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml"
        // become "xl/worksheets/sheet1.xml", the form in which the archive is asked for it.
        if (target.starts_with('/')) {
            target.erase(0, 1);
        } else {
            while (target.starts_with("./")) target.erase(0, 2);
            target = "xl/" + target;
        }
        // The end of the type is compared because the transitional and strict forms differ in what
        // comes before it. Without such a relation the caller's default path stays, so the pointer
        // must not be null.
        if (part.attribute("Type").ends_with("/sharedStrings")) *sharedStrings = target;
        targets[part.attribute("Id")] = target;
    }
    if (!part.error().empty()) return std::unexpected(part.error());
    return targets;
}

// The table of shared strings: each one's text, rich-text runs joined, phonetic guides left out.
std::expected<std::vector<std::string>, std::string> sharedStringsOf(const ZipArchive& zip, const std::string& path) {
    std::vector<std::string> strings;
    // A workbook need not share its strings, so a table that is not there is an empty one. A cell
    // that still names an entry of it is reported by readXlsx.
    if (!zip.has(path)) return strings;
    XmlPart part(zip, path);
    std::string current;
    int inText = 0;
    int outside = 0;  // depth inside elements of another vocabulary
    bool inPhonetic = false;
    CellBudget budget;
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        // A foreign element's own tags go no further, so one that happens to be called "t" or "si"
        // does not disturb the state below.
        if (countedForeign(part, token, outside)) continue;
        if (token == QXmlStreamReader::StartElement) {
            if (is(part, "si")) current.clear();
            if (is(part, "t")) ++inText;
            if (is(part, "rPh")) inPhonetic = true;
        } else if (token == QXmlStreamReader::EndElement) {
            if (is(part, "si")) {
                // The size is counted before the string is stored, so the table cannot outgrow the
                // budget by even one entry.
                if (!budget.take(current.size()))
                    return std::unexpected("the workbook's shared strings hold more than " +
                                           std::to_string(kMostSheetText >> 20) +
                                           " MB, far more than any bank (100,000 questions are about 20 MB)");
                // Empty strings are stored as well: cells name their string by its position, and
                // leaving one out would shift all that follow.
                strings.push_back(current);
            }
            if (is(part, "t") && inText > 0) --inText;
            if (is(part, "rPh")) inPhonetic = false;
        } else if (token == QXmlStreamReader::Characters && inText > 0 && !inPhonetic && outside == 0) {
            const std::string more = toUtf8(part.xml().text());
            // Tested before the piece is added, so `current` does not grow past what a cell may
            // hold.
            if (!CellBudget::fitsCell(current.size(), more.size()))
                return std::unexpected("a shared string of the workbook: " + CellBudget::cellTooLong());
            current += more;
        }
    }
    if (!part.error().empty()) return std::unexpected(part.error());
    return strings;
}

// How a number format shows a number: as the general format does, with a fixed count of
// decimals (grouped in thousands, as a percentage, with texts around it), as a date or a time
// by its code, or in a way this tool does not show (a fraction, a scientific number), which a
// cell then gets a warning for.
struct NumberFormat {
    enum class Kind { General, Fixed, Date, Unshown };
    // A format without digits or date letters, and a style that cannot be found, end up with this
    // kind, which shows the number through shownNumber.
    Kind kind = Kind::General;
    int decimals = 0;
    bool thousands = false;
    bool percent = false;
    std::string before, after;                     // texts of a fixed format around the number
    std::string code;                              // a date's code, or the code not shown
    bool local = false;                            // a date shown in the way of the reader's own country
    // A pointer because the type cannot hold itself; shared, so that the copies made for the cell
    // styles use the same section. It is null when the code has no second section with anything in
    // it.
    std::shared_ptr<const NumberFormat> negative;  // the second section, for a number below 0
};

// One pass over the first section sorts it into `plain`, from which the kind is judged, and the
// texts before and after the digits. For example, "#,##0.00 \p" gives thousands, 2 decimals and
// the text " p" after the number.
NumberFormat formatFromCode(std::string_view code) {
    NumberFormat f;
    std::string plain;  // the first section, without quoted texts, escapes and [colours]
    std::string before, after;
    bool digits = false;
    // A semicolon ends the first section. Quoted texts and brackets are stepped over whole, so
    // their letters do not reach `plain`.
    for (std::size_t i = 0; i < code.size() && code[i] != ';'; ++i) {
        const char c = code[i];
        std::string literal;
        if (c == '"') {
            // A quote without its partner runs to the end of the code; `i` is then the code's
            // size, and the loop ends.
            const auto end = code.find('"', i + 1);
            literal = code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '[') {
            const auto end = code.find(']', i + 1);
            const std::string_view inside =
                code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1);
            // Elapsed time such as [h] or [mm] must leave a trace in `plain`, or "[h]" alone would
            // not be seen as a time. A colour such as [Red] leaves none, or its "d" would make the
            // format a date.
            if (inside.find_first_not_of("hHmMsS") == std::string_view::npos) plain += "h";  // elapsed time
            // The symbol stands between the dollar sign and the hyphen: "[$EUR-407]" gives "EUR".
            // Without a hyphen the rest of the bracket is taken.
            if (inside.starts_with('$')) literal = inside.substr(1, inside.find('-') - 1);   // a currency
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '\\') {
            if (i + 1 < code.size()) literal = code.substr(++i, 1);
        } else if (c == '_') {
            // An underscore leaves a gap as wide as the character after it; that character is
            // skipped and one blank stands for the gap.
            ++i;
            literal = " ";
        } else if (c == '*') {
            // An asterisk repeats the next character to fill the column's width, which text does
            // not have, so both are dropped.
            ++i;
        } else {
            // The first 0 or # divides the texts: those found earlier go to `before`, those found
            // later to `after`.
            if (c == '0' || c == '#') digits = true;
            plain += c;
            // The characters left out here are placeholders that stand for the number itself; any
            // other, such as a bracket or a minus sign, is shown as it is.
            if (c != '0' && c != '#' && c != ',' && c != '.' && c != '%' && c != '?') literal = std::string(1, c);
        }
        if (!literal.empty()) (digits ? after : before) += literal;
    }
    if (const auto semicolon = code.find(';'); semicolon != std::string_view::npos && digits) {
        // The second section is cut at its own semicolon before the call, so the code passed on
        // holds none and the recursion goes one level deep.
        std::string_view second = code.substr(semicolon + 1);
        second = second.substr(0, second.find(';'));
        if (!second.empty()) f.negative = std::make_shared<const NumberFormat>(formatFromCode(second));
    }
    // This test has to come before the ones about digits: "mmss.0" holds a 0 for its tenths of a
    // second and would otherwise pass for a fixed format.
    if (plain.find_first_of("dDmMyYhHsS") != std::string::npos) {
        f.kind = NumberFormat::Kind::Date;
        // The section is kept with its quotes, escapes and brackets, since shownDate walks it
        // again and handles them itself.
        f.code = std::string(code.substr(0, code.find(';')));
        return f;
    }
    if (!digits) return f;  // General, or text (@)
    // The code is kept whole here, as it goes into the warning that the cell cannot be shown as
    // the sheet shows it.
    if (plain.find_first_of("eE/?") != std::string::npos) {
        f.kind = NumberFormat::Kind::Unshown;
        f.code = std::string(code);
        return f;
    }
    f.kind = NumberFormat::Kind::Fixed;
    f.percent = plain.find('%') != std::string::npos;
    f.thousands = plain.find(',') != std::string::npos;
    // Counts the places straight after the point: "0.00" gives 2, and "0.0%" gives 1 as the
    // percent sign ends the count.
    if (const auto point = plain.find('.'); point != std::string::npos)
        for (std::size_t i = point + 1; i < plain.size() && (plain[i] == '0' || plain[i] == '#'); ++i) ++f.decimals;
    f.before = before;
    f.after = after;
    return f;
}

// Formats that a workbook names by number alone, without writing their code in its styles.
// stylesOf turns here when the workbook defines no format of its own under the number.
NumberFormat builtinFormat(int id) {
    // Marks a format whose look depends on the country, so that readXlsx can warn that the date is
    // written another way than in the sheet.
    const auto local = [](std::string_view code) {
        NumberFormat f = formatFromCode(code);
        f.local = true;
        return f;
    };
    switch (id) {
        case 1:
            return formatFromCode("0");
        case 2:
            return formatFromCode("0.00");
        case 3:
            return formatFromCode("#,##0");
        case 4:
            return formatFromCode("#,##0.00");
        case 9:
            return formatFromCode("0%");
        case 10:
            return formatFromCode("0.00%");
        case 11:
            return formatFromCode("0.00E+00");
        case 12:
            return formatFromCode("# ?/?");
        case 13:
            return formatFromCode("# ?\?/??");
        // The short date and the date with its time are the reader's own country's: shown as
        // year, month and day, which every reader reads.
        case 14:
            return local("yyyy-mm-dd");
        case 15:
            return formatFromCode("d-mmm-yy");
        case 16:
            return formatFromCode("d-mmm");
        case 17:
            return formatFromCode("mmm-yy");
        case 18:
            return formatFromCode("h:mm AM/PM");
        case 19:
            return formatFromCode("h:mm:ss AM/PM");
        case 20:
            return formatFromCode("h:mm");
        case 21:
            return formatFromCode("h:mm:ss");
        case 22:
            return local("yyyy-mm-dd h:mm");
        case 37:
            return formatFromCode("#,##0 ;(#,##0)");
        case 38:
            return formatFromCode("#,##0 ;[Red](#,##0)");
        case 39:
            return formatFromCode("#,##0.00;(#,##0.00)");
        case 40:
            return formatFromCode("#,##0.00;[Red](#,##0.00)");
        case 45:
            return formatFromCode("mm:ss");
        case 46:
            return formatFromCode("[h]:mm:ss");
        case 47:
            return formatFromCode("mmss.0");
        case 48:
            return formatFromCode("##0.0E+0");
        default:
            // The dates of East Asian countries' own formats.
            if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return local("yyyy-mm-dd");
            // The general format, for 0, for 49 (text), for any number not listed and for the -1
            // that stylesOf gives for one it cannot read.
            return {};
    }
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Begins with Sunday because shownDate numbers the weekdays from Sunday as 0.
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A day counted from 1970-01-01 as its year, month (1..12) and day (1..31).
void civil(long long days, long long& y, int& m, int& d) {
    // Moves the count to start at 1 March of the year 0. With years that begin in March the leap
    // day is a year's last day, so it does not shift the months. Day 0 becomes 719468, and the
    // steps below then give 1970-01-01.
    days += 719468;
    // 400 years have 146097 days. Division in C++ rounds towards zero, so a negative count is
    // lowered first: day -1 falls in era -1, not 0.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // The year within the era, 0 to 399; the terms take out the leap days of every 4 years, put
    // back those of the centuries and take out that of the 400th year. Day 0 above gives 369.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March as 0, so January is 10 and February 11. The 153 is the days of
    // five months from March on, which lets one formula serve months of 30 and 31 days.
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year that began the March before, so the calendar year is
    // one more: 369 + 4 * 400 + 1 is 1970.
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Fills up with zeros but does not cut: 7 at width 2 is "07", while 100 hours at width 2 stay
// "100".
std::string padded(long long n, std::size_t width) {
    std::string s = std::to_string(n);
    return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

// A date serial as its code shows it; none when the sheet would not show it either (a negative
// serial) or the code asks for what this tool does not show (an era, a calendar of its own).
std::optional<std::string> shownDate(double serial, std::string_view code, bool from1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) return std::nullopt;  // to 9999-12-31
    long long whole = static_cast<long long>(std::floor(serial));
    // Despite its name this holds milliseconds until it is split into `s` and `ms` below. Rounding
    // them hides the small errors of a fraction, so that a time does not come out a second early.
    long long seconds = std::llround((serial - static_cast<double>(whole)) * 86400.0 * 1000.0);
    // Rounding can reach a full day: a fraction of 0.999999999 gives 86,400,000 ms, which has to
    // become midnight of the next day, not hour 24.
    if (seconds >= 86400LL * 1000) {
        ++whole;
        seconds -= 86400LL * 1000;
    }
    long long year = 1900;
    int month = 1, day = 0;
    // In the 1900 system, 1 is 1900-01-01 and 60 the 29 February 1900 that Lotus counted.
    if (from1904) {
        // 1904-01-01 is serial 0 in this system and lies 24107 days before 1970-01-01.
        civil(whole - 24107, year, month, day);
    } else if (whole == 60) {
        month = 2;
        day = 29;
    } else if (whole > 0) {
        // Serials past 60 are one higher than the true count of days because of the 29 February
        // that did not exist. So 1 becomes -25567, which is 1900-01-01, and 61 becomes -25508,
        // which is 1900-03-01.
        civil(whole - (whole < 60 ? 25568 : 25569), year, month, day);
    }
    // Here the serials below 60 are not shifted as they are for the date, so the weekdays run on
    // without a break across day 60: 1 is a Sunday, 60 a Wednesday and 61 a Thursday, which
    // 1900-03-01 was.
    const long long days = from1904 ? whole - 24107 : whole - 25569;
    // The remainder of a negative count lies between -6 and 0; the 11 lifts it above zero and puts
    // day 0 on 4, Thursday.
    const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const long long ms = seconds % 1000, s = seconds / 1000;
    // Looked for ahead of the walk, because the hour comes before the marker in the code and must
    // already know of it.
    const bool twelve = code.find("AM/PM") != std::string_view::npos || code.find("am/pm") != std::string_view::npos ||
                        code.find("A/P") != std::string_view::npos || code.find("a/p") != std::string_view::npos;
    std::string out;
    char last = 0;  // the last date or time letter, to tell minutes from months
    for (std::size_t i = 0; i < code.size() && code[i] != ';'; ++i) {
        const char c = code[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Counts how often the same letter follows, in either case, since the length chooses the
        // form: d, dd, ddd and dddd show 5, 05, Tue and Tuesday. Each branch that uses the run
        // steps over the rest of it.
        std::size_t run = 1;
        while (i + run < code.size() && std::tolower(static_cast<unsigned char>(code[i + run])) == lower) ++run;
        if (c == '"') {
            const auto end = code.find('"', i + 1);
            out += code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '[') {
            const auto end = code.find(']', i + 1);
            const std::string_view inside =
                code.substr(i + 1, (end == std::string_view::npos ? code.size() : end) - i - 1);
            const char unit =
                inside.empty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(inside[0])));
            // Elapsed time does not start again at midnight: the days count as hours too, so 1.5
            // under [h] is 129600 seconds and shows 36.
            const long long total = whole * 86400 + s;
            // Holds when the bracket repeats one character, as [h] or [mm] does. A colour or a
            // condition fails this test and the next, and so shows nothing.
            if (inside.find_first_not_of(std::string(1, inside.empty() ? ' ' : inside[0])) == std::string_view::npos) {
                if (unit == 'h') out += padded(total / 3600, inside.size());
                if (unit == 'm') out += padded(total / 60, inside.size());
                if (unit == 's') out += padded(total, inside.size());
                // Remembered like a plain letter, so that the "mm" in "[h]:mm" is read as minutes.
                last = unit;
            } else if (inside.starts_with('$')) {
                out += inside.substr(1, inside.find('-') - 1);
            }
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '\\' && i + 1 < code.size()) {
            out += code[++i];
        } else if (c == '_' && i + 1 < code.size()) {
            ++i;
            out += ' ';
        } else if (c == '*' && i + 1 < code.size()) {
            ++i;
        } else if (lower == 'y') {
            out += run <= 2 ? padded(year % 100, 2) : padded(year, 4);
            i += run - 1;
            last = 'y';
        } else if (lower == 'd') {
            out += run == 1   ? std::to_string(day)
                   : run == 2 ? padded(day, 2)
                              : std::string(kDays[weekday]).substr(0, run == 3 ? 3 : std::string::npos);
            i += run - 1;
            last = 'd';
        } else if (lower == 'm') {
            // Minutes after an hour or before seconds; a month anywhere else.
            std::size_t next = i + run;
            while (next < code.size() && std::string_view("hHdDyYmMsS").find(code[next]) == std::string_view::npos)
                ++next;
            const bool minutes =
                run <= 2 &&
                (last == 'h' || (next < code.size() && std::tolower(static_cast<unsigned char>(code[next])) == 's'));
            if (minutes) {
                out += run == 1 ? std::to_string(s / 60 % 60) : padded(s / 60 % 60, 2);
            } else {
                // `month` is 1 to 12 here, also for serial 0, where it keeps its starting value of
                // 1. Five letters or more show the first letter of the name.
                const std::string name = kMonths[month - 1];
                out += run == 1   ? std::to_string(month)
                       : run == 2 ? padded(month, 2)
                       : run == 3 ? name.substr(0, 3)
                       : run == 4 ? name
                                  : name.substr(0, 1);
            }
            i += run - 1;
            // The capital keeps a month apart from minutes, for the test on `last` after the loop.
            last = minutes ? 'm' : 'M';
        } else if (lower == 'h') {
            long long hour = s / 3600;
            // Hours 0 and 12 both show as 12, and 13 as 1.
            if (twelve) hour = hour % 12 == 0 ? 12 : hour % 12;
            out += run == 1 ? std::to_string(hour) : padded(hour, 2);
            i += run - 1;
            last = 'h';
        } else if (lower == 's') {
            out += run == 1 ? std::to_string(s % 60) : padded(s % 60, 2);
            i += run - 1;
            last = 's';
            // Tenths, hundredths or thousandths of a second.
            if (i + 1 < code.size() && code[i + 1] == '.') {
                std::size_t zeros = 0;
                while (i + 2 + zeros < code.size() && code[i + 2 + zeros] == '0' && zeros < 3) ++zeros;
                if (zeros > 0) {
                    out += '.';
                    // The digits are cut, not rounded: 47 ms is "047", which shows .0 with one
                    // zero and .04 with two.
                    out += padded(ms, 3).substr(0, zeros);
                    i += 1 + zeros;
                }
            }
        } else if (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm") {
            // The whole marker is taken at its first letter, so that its "M" does not reach the
            // branch for months.
            out += s / 3600 < 12 ? "AM" : "PM";
            i += 4;
        } else if (code.substr(i, 3) == "A/P" || code.substr(i, 3) == "a/p") {
            out += s / 3600 < 12 ? "A" : "P";
            i += 2;
        } else if (lower == 'e' || lower == 'g' || lower == 'b') {
            return std::nullopt;  // an era, or a calendar of its own
        } else {
            out += c;
        }
    }
    // A time alone, such as 0.5 under "h:mm", has a serial below 1 and is still shown, as its last
    // letter is one of a time. Serial 0 under "yyyy-mm-dd" gives none, and the cell then shows its
    // stored number.
    if (!from1904 && whole == 0 && out.find_first_of("0123456789") != std::string::npos && last != 'h' && last != 'm' &&
        last != 's')
        return std::nullopt;  // the sheet shows day 0 as the 0th of January 1900
    return out;
}

// Applies a fixed format; the other kinds fall back on the stored number. Dates come here when
// shownDate had no answer.
std::string formatted(double value, const NumberFormat& f) {
    if (f.kind != NumberFormat::Kind::Fixed) return shownNumber(value);
    // A section for numbers below 0 shows them without their sign, and says it its own way.
    if (value < 0 && f.negative && f.negative->kind == NumberFormat::Kind::Fixed) return formatted(-value, *f.negative);
    if (f.percent) value *= 100;
    // Tested after the percentage is worked out, so that the number which is printed is the one
    // within the limit.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return shownNumber(value);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", f.decimals, value);
    std::string out = text.data();
    // Rounding can leave a sign on nothing: -0.001 with two decimals prints as "-0.00", and the
    // sign is taken off.
    if (out == "-0" || out.find_first_not_of("-0.") == std::string::npos) out.erase(0, out.starts_with('-') ? 1 : 0);
    if (f.thousands) {
        const std::size_t start = out.starts_with('-') ? 1 : 0;
        std::size_t end = out.find('.');
        if (end == std::string::npos) end = out.size();
        // Works from the right, so a comma put in does not move the places still to come:
        // "1234567" becomes "1234,567", then "1,234,567". Counting from `start` keeps a comma from
        // following the minus sign in "-123".
        for (std::size_t at = end; at > start + 3; at -= 3) out.insert(at - 3, 1, ',');
    }
    if (f.percent) out += '%';
    // Blanks at either end only align the column.
    return std::string(trimBlanks(f.before + out + f.after));
}

// The number format of each cell style (a cell's s attribute), from the workbook's styles.
std::vector<NumberFormat> stylesOf(const ZipArchive& zip) {
    std::vector<NumberFormat> styles;
    if (!zip.has("xl/styles.xml")) return styles;
    XmlPart part(zip, "xl/styles.xml");
    // The workbook's own formats by number. In a styles part they stand before the cell styles, so
    // they are known when those are read.
    std::map<int, NumberFormat> custom;
    bool inCellXfs = false;
    const auto number = [](const std::string& s) {
        int n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole text must be a number: "12x" gives -1, as an empty text does.
        return ec == std::errc{} && end == s.data() + s.size() ? n : -1;
    };
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement) {
            if (is(part, "numFmt"))
                custom[number(part.attribute("numFmtId"))] = formatFromCode(part.attribute("formatCode"));
            if (is(part, "cellXfs")) inCellXfs = true;
            // Elements of this name also stand in the list of named styles, which comes earlier.
            // Counting those would shift the positions, and a cell's s attribute is a position in
            // cellXfs.
            if (inCellXfs && is(part, "xf")) {
                const int id = number(part.attribute("numFmtId"));
                const auto found = custom.find(id);
                // A format that the workbook defines goes before the built-in one of the same
                // number.
                styles.push_back(found != custom.end() ? found->second : builtinFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && is(part, "cellXfs")) {
            inCellXfs = false;
        }
    }
    // Styles that cannot be read leave every number in the general format, as it is stored.
    return part.error().empty() ? styles : std::vector<NumberFormat>{};
}

// "BC12" names column 54 (counted from 0); none when it names no column.
std::optional<std::size_t> columnOf(std::string_view reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (char c : reference) {
        if (c >= 'A' && c <= 'Z') {
            // Letters count as digits from 1 to 26, with no zero: B and C give 2 * 26 + 3 = 55,
            // and taking 1 off at the end gives 54.
            column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
            // Three letters reach past the columns a sheet can have; the stop also keeps a long
            // run of letters from overflowing the count.
            if (++letters > 3) return std::nullopt;
        } else {
            break;
        }
    }
    if (letters == 0) return std::nullopt;
    return column - 1;
}

// The shared string a cell's value names, if the table holds it.
const std::string* sharedString(const std::string& value, const std::vector<std::string>& strings) {
    // Follows the same rules as the shared string branch of shown(), so null here goes with `bad`
    // there. The pointer leads into `strings`, which must not change while it is used.
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (ec != std::errc{} || end != value.data() + value.size() || index >= strings.size()) return nullptr;
    return &strings[index];
}

// How a number of a cell was shown, when not quite as the sheet shows it.
struct Shown {
    // Empty when the format was followed; otherwise it goes into the warning.
    std::string unshown;  // the format code that was not followed
    bool local = false;   // a date in a country's own short format
};

// What a cell shows, from its type and its stored value.
std::string shown(const std::string& type, const std::string& value, const std::string& inlineText,
                  const std::vector<std::string>& strings, const NumberFormat& format, bool from1904, bool& bad,
                  Shown& how) {
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
        if (ec != std::errc{} || end != value.data() + value.size() || index >= strings.size()) {
            // Told apart from an empty string, which is a valid entry: the caller reports an error
            // for this one.
            bad = true;
            return {};
        }
        return strings[index];
    }
    if (type == "inlineStr") return inlineText;
    if (type == "b") return value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
    // These are shown as stored: the text a formula gave, an error such as #DIV/0!, or a date
    // written out in ISO form.
    if (type == "str" || type == "e" || type == "d") return value;
    if (value.empty()) return {};
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // A value that is not wholly a number is given back as it stands, so that nothing in the cell
    // is lost.
    if (ec != std::errc{} || end != value.data() + value.size()) return value;
    if (format.kind == NumberFormat::Kind::Date) {
        if (auto date = shownDate(number, format.code, from1904)) {
            how.local = format.local;
            return *date;
        }
    }
    // A date format gets this far when shownDate had no answer, so its code is reported like one
    // that cannot be shown, and the line below gives the stored number.
    if (format.kind == NumberFormat::Kind::Unshown || format.kind == NumberFormat::Kind::Date)
        how.unshown = format.code;
    return formatted(number, format);
}

}  // namespace

Reading readXlsx(std::string_view bytes, const std::string& wanted) {
    Reading out;
    const auto fileError = [&](std::string message) {
        out.error(0, std::move(message));
        return out;
    };
    // The archive as a whole is judged before it is opened, and its kind before any part of it is
    // read.
    if (auto refused = zipRefusal(bytes)) return fileError(std::move(*refused));
    if (containerOf(bytes) != Container::Xlsx)
        return fileError("the file is not an .xlsx workbook: it is " + whatItIs(bytes));
    auto zip = ZipArchive::open(bytes);
    if (!zip) return fileError(zip.error());
    bool from1904 = false;
    auto sheets = sheetsOf(*zip, from1904);
    if (!sheets) return fileError(sheets.error());
    // The usual place of the table, which relationsOf replaces when the workbook names another.
    std::string sharedPath = "xl/sharedStrings.xml";
    auto relations = relationsOf(*zip, &sharedPath);
    if (!relations) return fileError(relations.error());
    std::vector<std::string> names;
    for (const Sheet& s : *sheets) names.push_back(s.name);
    const auto chosen = chooseSheet(names, wanted);
    if (!chosen) return fileError(chosen.error());
    const Sheet& sheet = (*sheets)[*chosen];
    // Both are checked: the relation may be missing, or it may point to a part that the archive
    // does not hold.
    const auto target = relations->find(sheet.relation);
    if (target == relations->end() || !zip->has(target->second))
        return fileError("the workbook names the sheet \"" + sheet.name + "\" but does not hold it; is it damaged?");
    auto strings = sharedStringsOf(*zip, sharedPath);
    if (!strings) return fileError(strings.error());
    const std::vector<NumberFormat> styles = stylesOf(*zip);
    // Stands in for a style that a cell names but the table does not have, as when the styles
    // could not be read.
    const NumberFormat general;
    out.place = sheet.name;

    RowReader rows(out);
    XmlPart part(*zip, target->second);
    std::vector<std::string> cells;
    long line = 0;
    std::size_t column = 0;
    std::string type, value, inlineText;
    std::size_t style = 0;
    bool inValue = false, inInline = false, inPhonetic = false, formula = false;
    int inText = 0;
    int outside = 0;  // depth inside elements of another vocabulary
    CellBudget budget;
    std::vector<std::size_t> unworked;                // the row's formulas without a stored value
    bool warnedUnshown = false, warnedLocal = false;  // once a sheet
    // Ends the reading at the row reached; what was read before stays in `out` beside the error.
    const auto stop = [&](std::string why) {
        out.error(line, std::move(why));
        return out;
    };
    // Adds a piece of text to a cell, or gives false and leaves the text alone when it would grow
    // too long. The pieces are measured in UTF-8, as they are stored.
    const auto grow = [](std::string& text, const QStringView more) {
        const std::string piece = toUtf8(more);
        if (!CellBudget::fitsCell(text.size(), piece.size())) return false;
        text += piece;
        return true;
    };
    while (true) {
        const auto token = part.next();
        if (token == QXmlStreamReader::Invalid) break;
        if (countedForeign(part, token, outside)) continue;
        if (token == QXmlStreamReader::StartElement) {
            if (is(part, "row")) {
                const std::string r = part.attribute("r");
                long number = 0;
                const auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), number);
                // Row numbers must rise. After row 5, r="9" gives 9, while r="3", a damaged number
                // or none gives 6, so two rows cannot share a number.
                line = ec == std::errc{} && end == r.data() + r.size() && number > line ? number : line + 1;
                if (line > kMostRows) {
                    out.error(kMostRows,
                              "the sheet has a row past the 1,048,576 rows a sheet can have; is it damaged?");
                    return out;
                }
                cells.clear();
                unworked.clear();
                column = 0;
            } else if (is(part, "c")) {
                formula = false;
                // A cell without a usable reference keeps the column that the count has reached,
                // one past the cell before it.
                if (const auto c = columnOf(part.attribute("r"))) column = *c;
                type = part.attribute("t");
                const std::string s = part.attribute("s");
                // Set back first, because from_chars leaves its target alone when it finds no
                // number; a cell without the attribute has style 0.
                style = 0;
                std::from_chars(s.data(), s.data() + s.size(), style);
                value.clear();
                inlineText.clear();
            } else if (is(part, "v")) {
                inValue = true;
            } else if (is(part, "f")) {
                formula = true;
            } else if (is(part, "is")) {
                inInline = true;
            } else if (is(part, "t")) {
                ++inText;
            } else if (is(part, "rPh")) {
                inPhonetic = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (is(part, "row")) {
                rows.add(line, cells, unworked);
            } else if (is(part, "c")) {
                bool bad = false;
                // A shared string's size is counted before it is copied into the cell.
                const std::string* shared = type == "s" ? sharedString(value, *strings) : nullptr;
                // Cells may name the same long string many times, so each use counts towards the
                // sheet's budget, not just the one entry in the table.
                if (shared != nullptr && column < kMostColumns && !budget.take(shared->size()))
                    return stop(budget.sheetTooLarge());
                Shown how;
                std::string text = shown(type, value, inlineText, *strings,
                                         style < styles.size() ? styles[style] : general, from1904, bad, how);
                if (!how.unshown.empty() && !warnedUnshown && column < kMostColumns) {
                    warnedUnshown = true;
                    out.warning(line, "a cell's number format " + quoted(how.unshown) +
                                          " is one this tool cannot show as the sheet does, so the cell is read as " +
                                          quoted(text) +
                                          "; format such cells as text in the spreadsheet to import what they show");
                }
                if (how.local && !warnedLocal && column < kMostColumns) {
                    warnedLocal = true;
                    out.warning(line,
                                "dates in the short date format of the reader's own country are read as year, "
                                "month and day, as in " +
                                    quoted(text));
                }
                // The reading goes on after this error, so that one pass reports the other damaged
                // cells too.
                if (bad) {
                    out.error(line, "a cell names the shared string \"" + value +
                                        "\", which the workbook does not hold; is it damaged?");
                } else if (column < kMostColumns && !text.empty()) {
                    // A shared string has been counted above and must not be counted twice.
                    if (shared == nullptr && !budget.take(text.size())) return stop(budget.sheetTooLarge());
                    // Cells that the sheet leaves out become empty texts: with one cell held, a
                    // text in column 3 makes the row four long. Empty cells at a row's end add
                    // nothing.
                    if (cells.size() <= column) cells.resize(column + 1);
                    cells[column] = std::move(text);
                } else if (column < kMostColumns && formula && value.empty() && type != "inlineStr") {
                    // Such a cell would look like a blank one, so its column goes to the row
                    // reader beside the texts.
                    unworked.push_back(column);
                }
                ++column;
            } else if (is(part, "v")) {
                inValue = false;
            } else if (is(part, "is")) {
                inInline = false;
            } else if (is(part, "t") && inText > 0) {
                --inText;
            } else if (is(part, "rPh")) {
                inPhonetic = false;
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (outside > 0) {
                continue;
            } else if (inValue) {
                // A value can come in several pieces, so it is gathered here and worked out when
                // the cell closes.
                if (!grow(value, part.xml().text())) return stop(CellBudget::cellTooLong());
            } else if (inInline && inText > 0 && !inPhonetic) {
                if (!grow(inlineText, part.xml().text())) return stop(CellBudget::cellTooLong());
            }
        }
    }
    if (!part.error().empty()) {
        // The place given is the row of the sheet that was reached, not the line in the XML.
        out.error(part.line() > 0 ? line : 0, part.error());
        return out;
    }
    // Reached when the whole part has been read without an XML error; the early returns above
    // leave this step out.
    rows.finish();
    pointAtOtherSheets(out, names, sheet.name, wanted);
    return out;
}

}  // namespace kelvoran::formats
