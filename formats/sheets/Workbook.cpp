// SPDX-License-Identifier: GPL-3.0-or-later
// Containers of workbooks: zip archives through libzip, their XML parts through QXmlStreamReader.
#include "formats/sheets/Workbook.h"

#include <zip.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "bank/Bank.h"
#include "formats/Texts.h"

namespace kelvoran::formats {

namespace {

// Tells what kind of file some bytes are, opens zip archives within fixed limits, and feeds their
// XML parts to a pull parser a piece at a time. Control runs from ZipArchive::open, which checks
// the directory before libzip sees it, to ZipPart, which counts bytes as they unpack, to XmlPart,
// whose Filter cuts them into whole pieces before QXmlStreamReader gets them. Failures are kept as
// text: reads then give 0 or Invalid, so a caller looks at the error after its loop to tell a good
// end from a bad one. The rest counts a sheet's cells, chooses a sheet and writes numbers.
constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kOdsType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";

// A Word document names its main part's type in the package's content types: a document, a
// template, or either with macros.
bool namesWordDocument(const ZipArchive& zip) {
    if (!zip.has("[Content_Types].xml")) return false;
    const auto types = zip.read("[Content_Types].xml");
    if (!types) return false;
    for (std::string_view type :
         {"wordprocessingml.document.main+xml", "wordprocessingml.template.main+xml",
          "ms-word.document.macroEnabled.main+xml", "ms-word.template.macroEnabledTemplate.main+xml"})
        if (types->find(type) != std::string::npos) return true;
    return false;
}

// The shift rounds down to whole MiB: 5,242,879 bytes, one short of 5 MiB, give "4 MB".
std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// A name in a compound file's directory, which holds it in UTF-16.
bool namesStream(std::string_view bytes, std::string_view name) {
    std::string wide;
    for (char c : name) {
        wide += c;
        wide += '\0';
    }
    return bytes.find(wide) != std::string_view::npos;
}

// Reads an unsigned number stored low byte first, starting from its last byte: 34 12 (hex) gives
// 0x12, then 0x1234. Nothing is bounds-checked here, so the caller must know that `at + width`
// lies within the bytes; the cast keeps a byte above 0x7F from being sign-extended into the value.
std::uint64_t little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// What the end records of a zip say of its central directory, checked before libzip reads it,
// since libzip makes room for every entry they claim: an error when a directory is past the
// limits. Every record that could be the end is checked, as a reader may take any of them.
std::optional<std::string> directoryPastLimits(std::string_view bytes) {
    constexpr std::string_view kEnd("PK\x05\x06", 4);
    constexpr std::string_view kLocator("PK\x06\x07", 4);
    constexpr std::string_view kEnd64("PK\x06\x06", 4);
    constexpr std::size_t kEndRecord = 22, kLongestComment = 65535;
    // An end record is 22 bytes and may be followed by a comment of up to 65,535, so it can start
    // no earlier than 65,557 bytes before the end. In a file of 100,000 bytes the search stops at
    // offset 34,443; in a shorter file than that span it covers everything.
    const std::size_t from =
        bytes.size() > kEndRecord + kLongestComment ? bytes.size() - kEndRecord - kLongestComment : 0;
    // Both limits are inclusive: 10,000 entries pass and 10,001 do not. It is used for the zip64
    // record and for the ordinary one alike, so the two give the same messages.
    const auto past = [](std::uint64_t entries, std::uint64_t size) -> std::optional<std::string> {
        if (entries > kMostEntries)
            return "the zip archive holds " + std::to_string(entries) + " parts, past the " +
                   std::to_string(kMostEntries) + " this tool reads (a workbook has a few dozen)";
        if (size > kMostDirectory)
            return "the zip archive's directory is " + std::to_string(size >> 20) + " MB, past the " +
                   std::to_string(kMostDirectory >> 20) + " MB this tool reads (a workbook's is a few KB)";
        return std::nullopt;
    };
    // Goes backwards from the last signature. A match at offset 0 ends the loop explicitly, since
    // `at - 1` would wrap around to the largest position and start the search again from the end.
    for (std::size_t at = bytes.rfind(kEnd); at != std::string_view::npos && at >= from;
         at = at == 0 ? std::string_view::npos : bytes.rfind(kEnd, at - 1)) {
        // A signature this close to the end has no room for the fixed fields read below; an
        // earlier one may still be complete, so the search goes on.
        if (at + kEndRecord > bytes.size()) continue;
        // A zip64 end record, found through its locator just before the end record, holds the
        // counts that do not fit this one's fields (which then say 0xFFFF or 0xFFFFFFFF).
        bool zip64 = false;
        // The locator is 20 bytes long and sits directly before the end record; its bytes 8 to 15
        // hold the offset of the zip64 record.
        if (at >= 20 && bytes.substr(at - 20, 4) == kLocator) {
            const std::uint64_t record = little(bytes, at - 20 + 8, 8);
            // The offset comes from the file and may be any 64-bit number. Comparing it with the
            // size first keeps the subtraction from wrapping, and the 56 bytes asked for cover the
            // fields read at 24, 32 and 40.
            if (record <= bytes.size() && bytes.size() - record >= 56 && bytes.substr(record, 4) == kEnd64) {
                zip64 = true;
                if (auto why = past(std::max(little(bytes, record + 24, 8), little(bytes, record + 32, 8)),
                                    little(bytes, record + 40, 8)))
                    return why;
            }
        }
        // The record gives the entries on this disk and the entries in all; the larger is checked,
        // so neither can understate the other.
        const std::uint64_t entries = std::max(little(bytes, at + 8, 2), little(bytes, at + 10, 2));
        const std::uint64_t size = little(bytes, at + 12, 4);
        // A field full of ones is set aside only when a zip64 record was found, whose real counts
        // have then been checked above. Without one it is taken literally: 65,535 entries are past
        // 10,000, and the archive is refused.
        if (auto why = past(zip64 && entries == 0xFFFF ? 0 : entries, zip64 && size == 0xFFFFFFFF ? 0 : size))
            return why;
    }
    return std::nullopt;
}

// Gives an empty string both when the part is absent and when it cannot be unpacked. Blanks are
// trimmed because callers compare the whole type, and a line end after it would make the
// comparison fail.
std::string zipMimetype(const ZipArchive& zip) {
    if (!zip.has("mimetype")) return {};
    auto type = zip.read("mimetype");
    return type ? std::string(trimBlanks(*type)) : std::string();
}

}  // namespace

std::string toUtf8(QStringView s) { return s.toString().toStdString(); }

std::string CellBudget::cellTooLong() {
    return "a cell holds more than " + std::to_string(kMostCellText >> 10) +
           " KB of text, more than a spreadsheet's cell can (32,767 characters); is the file damaged?";
}

// Divides the room left by the copies instead of multiplying, so that a huge repeat count cannot
// overflow. An empty cell repeated 1,048,576 times costs 32 bytes each; a fresh budget of
// 134,217,728 allows 128 each, so it passes and uses 33,554,432. Zero copies cost nothing and
// always pass.
bool CellBudget::take(std::size_t bytes, std::size_t copies) {
    const std::size_t each = bytes + kCellCost;
    if (copies > 0 && each > (kMostSheetText - std::min(m_used, kMostSheetText)) / copies) {
        // Puts the count past the limit for good: the room left is then 0, and later calls with at
        // least one copy fail too, however small their cells.
        m_used = kMostSheetText + 1;
        return false;
    }
    m_used += each * copies;
    return true;
}

std::string CellBudget::sheetTooLarge() const {
    return "the cells of the sheet hold more than " + std::to_string(kMostSheetText >> 20) +
           " MB, repeated rows and cells counted, far more than any bank (100,000 questions are about 20 MB); the "
           "rest is not read";
}

// The source is left with a null handle, so that only one of the two objects discards the archive.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept : m_archive(other.m_archive) { other.m_archive = nullptr; }

ZipArchive::~ZipArchive() {
    // Discarding closes the archive without writing anything, which suits one opened for reading
    // only.
    if (m_archive) zip_discard(m_archive);
}

std::expected<ZipArchive, std::string> ZipArchive::open(std::string_view bytes) {
    // This has to come before the libzip calls below, which would already make room for the
    // entries claimed.
    if (auto why = directoryPastLimits(bytes)) return std::unexpected(std::move(*why));
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes. It reads from them in place, which is why they
    // must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::unexpected(std::string("the zip archive cannot be opened"));
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // The text belongs to `error`, so it is copied before zip_error_fini releases it. The
        // source is freed here because libzip takes it over only when the opening succeeds.
        std::string why = zip_error_strerror(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        // The reason is set in the middle of a sentence, so its capitals are lowered.
        for (char& c : why) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return std::unexpected("the file is a damaged zip archive (" + why + ")");
    }
    zip_error_fini(&error);
    // From here the object owns the handle, and the early return below discards the archive
    // through its destructor.
    ZipArchive opened(archive);
    // Two parts of one name: an office suite and this tool could each read another.
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    std::unordered_set<std::string> names;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name != nullptr && !names.emplace(name).second)
            return std::unexpected("the zip archive holds two parts named " + quoted(name) +
                                   ", which a reader could take either of");
    }
    return opened;
}

bool ZipArchive::has(const std::string& name) const { return zip_name_locate(m_archive, name.c_str(), 0) >= 0; }

// The checks run in order: the part exists, its record can be read, it is not encrypted, it opens.
// Failing one leaves `m_file` null and `m_error` set, so the object can still be used: read gives
// 0 at once.
ZipPart::ZipPart(const ZipArchive& archive, const std::string& name) : m_name(name) {
    const zip_int64_t index = zip_name_locate(archive.m_archive, name.c_str(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0) {
        fail("the workbook has no part " + name);
    } else if (zip_stat_index(archive.m_archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        fail("the part " + name + " of the workbook is damaged");
    } else if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        fail("the workbook is protected by a password; save it without one and import it again");
    } else {
        // When the packed size is not known it stays 0, and the ratio check in read then refuses
        // the part once it passes 4 MiB.
        if (st.valid & ZIP_STAT_COMP_SIZE) m_packed = static_cast<std::size_t>(st.comp_size);
        m_file = zip_fopen_index(archive.m_archive, static_cast<zip_uint64_t>(index), 0);
        if (!m_file) fail("the part " + name + " of the workbook cannot be unpacked");
    }
}

ZipPart::~ZipPart() {
    if (m_file) zip_fclose(m_file);
}

// The first reason is kept, since later ones tend to follow from it. Closing the file makes later
// reads return 0 without asking libzip again.
void ZipPart::fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    if (m_file) zip_fclose(m_file);
    m_file = nullptr;
}

std::size_t ZipPart::read(std::span<char> buffer) {
    if (!m_file) return 0;
    const zip_int64_t got = zip_fread(m_file, buffer.data(), buffer.size());
    if (got < 0) {
        fail("the part " + m_name + " of the workbook is damaged");
        return 0;
    }
    m_unpacked += static_cast<std::size_t>(got);
    // The ratio counts only past 4 MiB, because small parts of repetitive XML can pack very
    // tightly. With 5 MiB unpacked from 20,000 bytes, 5,242,880 / 20,001 is 262, past 250 and
    // refused; from 30,000 bytes it is 174 and goes on. The 1 added avoids a division by zero.
    if (m_unpacked > kMostUnpacked || (m_unpacked > kRatioFrom && m_unpacked / (m_packed + 1) > kMostRatio)) {
        fail("the part " + m_name + " of the workbook unpacks to more than " + megabytes(m_unpacked) + " (from " +
             std::to_string(m_packed) + " bytes); a workbook of questions is far smaller: is it a zip bomb?");
        return 0;
    }
    return static_cast<std::size_t>(got);
}

std::expected<std::string, std::string> ZipArchive::read(const std::string& name) const {
    ZipPart part(*this, name);
    std::string out;
    std::array<char, 65536> buffer{};
    while (const std::size_t got = part.read(buffer)) out.append(buffer.data(), got);
    // The loop ends on 0 for a failure as well as for the end, so the error is looked at before
    // the text is given out; what was unpacked until then is dropped.
    if (!part.error().empty()) return std::unexpected(part.error());
    return out;
}

// The bytes of a part on their way to the parser: comments and processing instructions dropped
// (the XML declaration kept), a document type refused, and only whole pieces handed on. Each
// byte is looked at once, whatever the pieces the archive unpacks.
struct XmlPart::Filter {
    // Text is the resting state. A '<' leads to Open, which collects just enough characters to
    // choose between Tag, Comment, Instruction and CData, and each of those returns to Text at its
    // end. State, `pending` and `marks` outlast a call of take, so a piece may be split at any
    // byte.
    enum class State { Text, Open, Tag, Comment, Instruction, CData };
    State state = State::Text;
    std::string pending;  // the piece begun and not ended yet
    std::string ready;    // whole pieces, for the parser
    char quote = 0;       // inside a tag, the quote that opened the value being read
    std::size_t attributes = 0;
    int depth = 0;
    int marks = 0;         // the closing marks seen just before: "--" of a comment, "]]" of CDATA, "?"
    bool started = false;  // a piece other than a byte-order mark has been handed on
    bool checked = false;  // the first bytes were looked at for UTF-16
    std::string error;

    // Gives false so that a caller can record the reason and stop in one statement. The reason has
    // no subject: XmlPart::refill puts the part's name before it.
    bool failed(std::string why) {
        error = std::move(why);
        return false;
    }
    // Checks before it appends, so `pending` never grows here past 16 MiB. Dropped comments and
    // instructions do not pass through it and have no such limit of their own.
    bool grow(std::string_view bytes) {
        if (pending.size() + bytes.size() > kMostToken)
            return failed("holds a text or an element of more than " + std::to_string(kMostToken >> 20) +
                          " MB, which no workbook does; is it damaged?");
        pending += bytes;
        return true;
    }
    void hand() {
        // A byte-order mark does not count as a start, so that a declaration right after it is
        // still kept. Neither does an empty piece, which is what the first '<' of a part hands on.
        if (pending != "\xEF\xBB\xBF" && !pending.empty()) started = true;
        ready += pending;
        pending.clear();
    }
    // Where a run of `mark` ending at `end` (within `bytes`, after `marks` of them) leaves the count.
    int marksBefore(std::string_view bytes, std::size_t end, char mark, int wanted) const {
        std::size_t run = 0;
        while (run < end && bytes[end - 1 - run] == mark && static_cast<int>(run) < wanted) ++run;
        return run == end ? std::min(wanted, marks + static_cast<int>(run)) : static_cast<int>(run);
    }
    // A comment, an instruction or CDATA read up to its end: `mark` repeated `wanted` times, then '>'.
    bool closing(std::string_view bytes, std::size_t& i, char mark, int wanted, bool keep) {
        while (i < bytes.size()) {
            // Only a '>' can end these pieces, so the search jumps from one to the next and looks
            // back for the marks before it.
            const auto* found = static_cast<const char*>(std::memchr(bytes.data() + i, '>', bytes.size() - i));
            const std::size_t end = found ? static_cast<std::size_t>(found - bytes.data()) : bytes.size();
            const int before = marksBefore(bytes.substr(i), end - i, mark, wanted);
            if (keep && !grow(bytes.substr(i, end - i + (found ? 1 : 0)))) return false;
            if (!found) {
                marks = before;
                i = bytes.size();
                return true;
            }
            i = end + 1;
            if (before >= wanted) {
                marks = 0;
                if (keep) hand();
                state = State::Text;
                return true;
            }
            // This '>' was content, and it breaks the run: marks before it must not count towards
            // the next one, as in "->->", which ends no comment.
            marks = 0;
        }
        return true;
    }

    bool take(std::string_view bytes) {
        // Only the very first bytes are examined. Besides the two byte-order marks, a zero among
        // the first two bytes shows UTF-16 without a mark, since '<' is then stored with a zero
        // beside it.
        if (!checked && !bytes.empty()) {
            checked = true;
            if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
                (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0')))
                return failed(
                    "is written in UTF-16, which this tool does not read; save the workbook again from "
                    "the spreadsheet");
        }
        std::size_t i = 0;
        while (i < bytes.size()) {
            switch (state) {
                case State::Text: {
                    const auto* lt = static_cast<const char*>(std::memchr(bytes.data() + i, '<', bytes.size() - i));
                    const std::size_t end = lt ? static_cast<std::size_t>(lt - bytes.data()) : bytes.size();
                    if (!grow(bytes.substr(i, end - i))) return false;
                    i = end;
                    if (lt) {
                        // A text is known to be whole only when the next '<' arrives, so it is
                        // handed on here and not at the end of the bytes given.
                        hand();
                        pending = "<";
                        ++i;
                        state = State::Open;
                    }
                    break;
                }
                // Takes one character at a time until the kind is settled. "<!" and "<!-" could
                // still become a comment, and "<![C" a CDATA section, so they wait for more; "<!D"
                // fits neither and is refused at that character.
                case State::Open: {
                    pending += bytes[i++];
                    if (pending[1] == '?') {
                        state = State::Instruction;
                        marks = 0;
                        if (started) pending.clear();  // only the declaration, first of all, is kept
                    } else if (pending[1] == '!') {
                        constexpr std::string_view kComment = "<!--", kCData = "<![CDATA[";
                        if (pending == kComment) {
                            pending.clear();
                            state = State::Comment;
                            marks = 0;
                        } else if (pending == kCData) {
                            state = State::CData;
                            marks = 0;
                        } else if (!kComment.starts_with(pending) && !kCData.starts_with(pending)) {
                            return failed("declares a document type or entities, which no workbook does");
                        }
                    } else {
                        state = State::Tag;
                        quote = 0;
                        attributes = 0;
                        --i;  // the character is the tag's own
                        pending.pop_back();
                    }
                    break;
                }
                case State::Tag: {
                    // Inside a quoted value '>' and '=' are plain characters. Skipping to the
                    // closing quote keeps a value such as "a>b=c" from ending the tag or counting
                    // as another attribute.
                    if (quote != 0) {
                        const auto* q =
                            static_cast<const char*>(std::memchr(bytes.data() + i, quote, bytes.size() - i));
                        const std::size_t end = q ? static_cast<std::size_t>(q - bytes.data()) + 1 : bytes.size();
                        if (!grow(bytes.substr(i, end - i))) return false;
                        i = end;
                        if (q) quote = 0;
                        break;
                    }
                    const char c = bytes[i++];
                    if (!grow(std::string_view(&c, 1))) return false;
                    if (c == '"' || c == '\'') {
                        quote = c;
                    } else if (c == '=' && ++attributes > kMostAttributes) {
                        return failed("has an element of more than " + std::to_string(kMostAttributes) +
                                      " attributes, which no workbook has; is it damaged?");
                    } else if (c == '>') {
                        // "</a>" has its slash second and lowers the depth; "<a/>" has it just
                        // before '>' and leaves the depth as it was; "<a>" raises it, up to 256.
                        const bool end = pending.size() > 1 && pending[1] == '/';
                        const bool empty = pending.size() > 2 && pending[pending.size() - 2] == '/';
                        if (end) {
                            --depth;
                        } else if (!empty && ++depth > kMostDepth) {
                            return failed("nests elements more than " + std::to_string(kMostDepth) +
                                          " deep, which no workbook does; is it damaged?");
                        }
                        hand();
                        state = State::Text;
                    }
                    break;
                }
                case State::Comment:
                    if (!closing(bytes, i, '-', 2, false)) return false;
                    break;
                case State::Instruction:
                    // `started` is still false only for an instruction that comes first, which is
                    // kept and handed on. Once it has ended, `started` is set, so a second one is
                    // dropped even if nothing stands between them.
                    if (!closing(bytes, i, '?', 1, !started)) return false;
                    if (state == State::Text) started = true;
                    break;
                case State::CData:
                    if (!closing(bytes, i, ']', 2, true)) return false;
                    break;
            }
        }
        return true;
    }
    // The end of the part: a text after the last element is handed on, and so is a piece cut
    // short, for the parser to call the part broken.
    void finish() { hand(); }
};

XmlPart::XmlPart(const ZipArchive& archive, const std::string& name)
    : m_part(archive, name), m_filter(std::make_unique<Filter>()), m_name(name) {
    // With namespaces processed, an attribute's name is its local part, which `attribute` relies
    // on to ignore prefixes.
    m_xml.setNamespaceProcessing(true);
    if (!m_part.error().empty()) fail(m_part.error());
}

XmlPart::~XmlPart() = default;

void XmlPart::fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    // Marks the end too, so that refill reads nothing more from the part.
    m_atEnd = true;
}

// Returns true only when the parser was given something new, which is what lets next try again
// without looping for ever. One call may unpack several buffers, when a long tag or text spans
// them.
bool XmlPart::refill() {
    if (m_atEnd) return false;
    std::array<char, 65536> buffer{};
    // Pieces are unpacked until one ends a whole piece of XML for the parser.
    while (m_filter->ready.empty()) {
        const std::size_t got = m_part.read(buffer);
        if (got == 0) {
            if (!m_part.error().empty()) {
                fail(m_part.error());
                return false;
            }
            // The end is noted first, but what finish hands on still goes to the parser below; it
            // is the following call that returns false.
            m_atEnd = true;
            m_filter->finish();
            break;
        }
        m_unpacked += got;
        if (!m_filter->take(std::string_view(buffer.data(), got))) {
            fail("the part " + m_name + " of the workbook " + m_filter->error);
            return false;
        }
    }
    if (m_filter->ready.empty()) return false;
    m_handed += m_filter->ready.size();
    // The QByteArray makes its own copy, so `ready` can be cleared and its room used again.
    m_xml.addData(QByteArray(m_filter->ready.data(), static_cast<qsizetype>(m_filter->ready.size())));
    m_filter->ready.clear();
    return true;
}

QXmlStreamReader::TokenType XmlPart::next() {
    if (!m_error.empty()) return QXmlStreamReader::Invalid;
    while (true) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // A premature end is the one error QXmlStreamReader recovers from: after more data is
            // added, readNext goes on where it stopped. If refill has nothing to give, the error
            // stands.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && refill()) continue;
            // When refill failed, it has already recorded its reason, which says more than the
            // parser's premature end.
            if (m_error.empty())
                m_error = "the part " + m_name + " of the workbook is broken XML (" + toUtf8(m_xml.errorString()) +
                          ", line " + std::to_string(m_xml.lineNumber()) + ")";
            return token;
        }
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            fail("the part " + m_name +
                 " of the workbook declares a document type or entities, which no workbook does");
            return QXmlStreamReader::Invalid;
        }
        // A good end is also reported as Invalid, but with `error` left empty, so a caller's loop
        // needs a single stop condition.
        if (token == QXmlStreamReader::EndDocument) return QXmlStreamReader::Invalid;
        return token;
    }
}

// An absent attribute and an empty one both give an empty string. If two attributes share a local
// name under different prefixes, the one written first is returned.
std::string XmlPart::attribute(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const QXmlStreamAttribute& a : m_xml.attributes())
        if (a.name() == wanted) return toUtf8(a.value());
    return {};
}

Container containerOf(std::string_view bytes) {
    // The signature tests come first, so plain text or a database never costs an attempt to open
    // an archive. "PK" 05 06 is accepted as well because an empty zip begins with its end record.
    if (bytes.starts_with(kCompoundFile)) return Container::CompoundFile;
    if (!bytes.starts_with("PK\x03\x04") && !bytes.starts_with("PK\x05\x06")) return Container::None;
    auto zip = ZipArchive::open(bytes);
    if (!zip) {
        // A workbook past the archive's limits is still known by its parts' names, so that its
        // reader says which limit.
        if (bytes.find("xl/workbook.xml") != std::string_view::npos) return Container::Xlsx;
        if (bytes.find(kOdsType) != std::string_view::npos) return Container::Ods;
        return Container::Zip;
    }
    if (zip->has("xl/workbook.xml")) return Container::Xlsx;
    const std::string type = zipMimetype(*zip);
    if (type == kOdsType || type == std::string(kOdsType) + "-template") return Container::Ods;
    if (type == kOdtType || type == std::string(kOdtType) + "-template") return Container::Odt;
    if (namesWordDocument(*zip)) return Container::Docx;
    return Container::Zip;
}

// Opens the archive only for its verdict and closes it again; a caller that goes on to read it
// opens it once more.
std::optional<std::string> zipRefusal(std::string_view bytes) {
    if (!bytes.starts_with("PK\x03\x04") && !bytes.starts_with("PK\x05\x06")) return std::nullopt;
    auto zip = ZipArchive::open(bytes);
    if (zip) return std::nullopt;
    return zip.error();
}

std::string whatItIs(std::string_view bytes) {
    if (bytes.starts_with(kCompoundFile)) {
        // The order matters, as the first name found decides: a protected file is reported as
        // protected before any document name is looked for.
        if (namesStream(bytes, "EncryptedPackage")) return "an office file protected by a password";
        if (namesStream(bytes, "WordDocument")) return "a Word 97-2003 document";
        if (namesStream(bytes, "PowerPoint Document")) return "a PowerPoint 97-2003 presentation";
        if (namesStream(bytes, "Workbook") || namesStream(bytes, "Book")) return "an Excel 97-2003 workbook (.xls)";
        return "a compound file that holds no workbook";
    }
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
        auto zip = ZipArchive::open(bytes);
        if (!zip) {
            // "the file is a damaged zip archive (...)" is what the file is; a limit is a reason.
            constexpr std::string_view kIs = "the file is ";
            if (zip.error().starts_with(kIs)) return zip.error().substr(kIs.size());
            return "a zip archive that cannot be read: " + zip.error();
        }
        if (zip->has("xl/workbook.xml")) return "an Office Open XML workbook (.xlsx)";
        if (zip->has("word/document.xml")) return "a Word document (.docx)";
        if (zip->has("ppt/presentation.xml")) return "a PowerPoint presentation (.pptx)";
        const std::string type = zipMimetype(*zip);
        if (type.starts_with(kOdsType)) return "an OpenDocument spreadsheet (.ods)";
        if (type == kOdtType || type == std::string(kOdtType) + "-template") return "an OpenDocument text (.odt)";
        if (type.starts_with("application/vnd.oasis.opendocument."))
            return "an OpenDocument file of another kind (" + type + ")";
        return "a zip archive that holds no workbook";
    }
    // The file is neither a compound file nor a zip here. Databases are recognised by their first
    // bytes, before the rest is judged as text.
    switch (bank::sniff(bytes.substr(0, bank::kHeaderBytes))) {
        case bank::Format::Sqlite:
            return "a SQLite database";
        case bank::Format::Jet3:
        case bank::Format::Jet4:
        case bank::Format::Ace:
            return "an Access database";
        case bank::Format::Unknown:
            break;
    }
    const std::string_view text = trimBlanks(withoutBom(bytes));
    if (text.empty()) return "empty";
    if (text.starts_with('<')) return "XML or HTML text (save the sheet as .xlsx or .ods)";
    // A zero byte does not occur in ordinary text, so bytes without one are taken for text.
    if (bytes.find('\0') == std::string_view::npos) return "text (a CSV file is imported with --format csv)";
    return "no workbook this tool knows";
}

namespace {

// The sheets' names for a message, but `left` (a workbook may have thousands: the first are named).
std::string namesOf(const std::vector<std::string>& sheets, const std::string& left) {
    constexpr std::size_t kMostNamed = 20;
    std::string names;
    std::size_t named = 0, more = 0;
    for (const std::string& s : sheets) {
        if (s == left) continue;
        // Past the twentieth name the sheets are only counted: with 25 sheets, one of them `left`,
        // 20 are named and "and 4 more" follows.
        if (named == kMostNamed) {
            ++more;
            continue;
        }
        names += (named++ == 0 ? "" : ", ") + quoted(s);
    }
    if (more > 0) names += " and " + std::to_string(more) + " more";
    return names;
}

}  // namespace

std::expected<std::size_t, std::string> chooseSheet(const std::vector<std::string>& sheets, const std::string& wanted) {
    if (sheets.empty())
        return std::unexpected(std::string("the workbook holds no sheet, which no spreadsheet saves: it is damaged"));
    // An empty name asks for the first sheet, and the check above makes sure that index 0 exists.
    // A name must match exactly, capitals and blanks included.
    if (wanted.empty()) return 0;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i] == wanted) return i;
    return std::unexpected("the workbook has no sheet " + quoted(wanted) + "; its sheets are " + namesOf(sheets, {}));
}

void pointAtOtherSheets(Reading& out, const std::vector<std::string>& sheets, const std::string& read,
                        const std::string& wanted) {
    // Stays silent when the user chose the sheet, when questions were read, when nothing went
    // wrong, or when there is no other sheet to suggest.
    if (!wanted.empty() || !out.questions.empty() || !out.hasErrors() || sheets.size() < 2) return;
    out.warning(0, "the sheet " + quoted(read) + " was read, the first of the workbook; its others are " +
                       namesOf(sheets, read) + ": --sheet names the one to read");
}

std::string shownNumber(double value) {
    if (!std::isfinite(value)) return {};
    // Below 1e15 a whole number fits a long long and is written in full: 3.0 gives "3", and -0.0
    // gives "0". From 1e15 on the general format takes over and writes "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    std::array<char, 32> text{};
    // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 is held as
    // 0.30000000000000004 and comes out as "0.3". The longest such text, with sign and exponent,
    // is well under the 32 characters of the buffer.
    std::snprintf(text.data(), text.size(), "%.15g", value);
    return text.data();
}

}  // namespace kelvoran::formats
