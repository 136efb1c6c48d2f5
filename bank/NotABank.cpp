// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a question file from other files by its content: zip archives by the parts they list,
// Microsoft's compound files by their streams, text by its bytes.
#include "bank/NotABank.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/Printable.h"

namespace kelvoran::bank {

namespace {

using namespace std::string_view_literals;

// What is read of a file beyond its first bytes: enough of its start to tell text, and at most a
// zip archive's directory. No document's directory comes near the limit.
constexpr std::size_t kTextBytes = 4096;
constexpr std::size_t kLargestZipDirectory = std::size_t{4} << 20;
constexpr std::size_t kZipEndRecord = 22;
constexpr std::size_t kLargestZipComment = 0xffff;

// A file open for reading pieces of it; every read gives what is there, short or empty at the end.
class File {
public:
    explicit File(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t size() const { return m_size; }
    std::string read(std::uint64_t offset, std::size_t length) const {
        std::string bytes(length, '\0');
        std::size_t got = 0;
        while (m_fd >= 0 && got < length) {
            const ssize_t n = ::pread(m_fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

private:
    int m_fd;
    std::uint64_t m_size = 0;
};

std::uint32_t little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// What a file is: its description in a message, and whether kelvoran-bank makes a bank of it.
struct Kind {
    std::string what;
    bool questions = false;
};

// The names of the parts a zip archive lists in its central directory, or nothing when that cannot
// be found (a damaged archive, a ZIP64 one, a directory past the limit).
std::optional<std::vector<std::string>> zipNames(const File& file) {
    const std::size_t tailLength =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kZipEndRecord + kLargestZipComment));
    const std::uint64_t tailAt = file.size() - tailLength;
    const std::string tail = file.read(tailAt, tailLength);
    // The end record is the last one whose comment runs to the end of the file.
    std::size_t end = std::string::npos;
    for (std::size_t at = tail.size() >= kZipEndRecord ? tail.size() - kZipEndRecord + 1 : 0; at-- > 0;) {
        if (tail.compare(at, 4, "PK\x05\x06") == 0 && at + kZipEndRecord + little(tail, at + 20, 2) == tail.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) return std::nullopt;
    const std::uint32_t directorySize = little(tail, end + 12, 4);
    const std::uint64_t endAt = tailAt + end;
    if (directorySize > kLargestZipDirectory || directorySize > endAt) return std::nullopt;
    // The directory lies just before the end record, whatever offset it claims (an archive with
    // something before it, as a self-extracting one, counts from elsewhere).
    const std::string directory = file.read(endAt - directorySize, directorySize);
    std::vector<std::string> names;
    for (std::size_t at = 0; at + 46 <= directory.size() && directory.compare(at, 4, "PK\x01\x02") == 0;) {
        const std::size_t nameLength = little(directory, at + 28, 2);
        const std::size_t rest = nameLength + little(directory, at + 30, 2) + little(directory, at + 32, 2);
        if (at + 46 + nameLength > directory.size()) break;
        names.emplace_back(directory.substr(at + 46, nameLength));
        at += 46 + rest;
    }
    return names;
}

// The type an OpenDocument file names in its first part, stored unpacked as the format requires.
std::string_view odfType(std::string_view head) {
    if (head.size() < 30 || !head.starts_with("PK\x03\x04") || little(head, 8, 2) != 0) return {};
    const std::size_t nameLength = little(head, 26, 2);
    const std::size_t dataAt = 30 + nameLength + little(head, 28, 2);
    if (head.substr(30, nameLength) != "mimetype"sv || dataAt > head.size()) return {};
    return head.substr(dataAt, std::min<std::size_t>(little(head, 18, 4), head.size() - dataAt));
}

Kind zipKind(const File& file, std::string_view head) {
    const std::string_view type = odfType(head);
    if (type.starts_with("application/vnd.oasis.opendocument.spreadsheet"))
        return {"an OpenDocument spreadsheet (.ods)", true};
    if (type.starts_with("application/vnd.oasis.opendocument.text")) return {"an OpenDocument text (.odt)", true};
    if (type.starts_with("application/vnd.oasis.opendocument.")) return {"an OpenDocument file", false};
    const auto names = zipNames(file);
    if (!names) return {"a damaged zip archive", false};
    const auto has = [&](std::string_view name) { return std::ranges::find(*names, name) != names->end(); };
    if (has("xl/workbook.xml")) return {"an Excel workbook (.xlsx)", true};
    if (has("word/document.xml")) return {"a Word document (.docx)", true};
    if (has("ppt/presentation.xml")) return {"a PowerPoint presentation", false};
    return {"a zip archive", false};
}

// Microsoft's compound file (.xls, .doc, .ppt, and an Office file protected by a password) by the
// streams its first directory sector names, where a new file keeps them.
Kind compoundKind(const File& file, std::string_view head) {
    const unsigned shift = little(head, 0x1e, 2);
    if (shift != 9 && shift != 12) return {"a damaged Microsoft Office file", false};
    const std::size_t sector = std::size_t{1} << shift;
    const std::string directory = file.read((std::uint64_t{little(head, 0x30, 4)} + 1) * sector, sector);
    const auto names = [&](std::string_view name) {
        std::string wide;
        for (char c : name) wide.append({c, '\0'});
        for (std::size_t at = 0; at + 128 <= directory.size(); at += 128)
            if (std::string_view(directory).substr(at, wide.size()) == wide &&
                little(directory, at + 0x40, 2) == wide.size() + 2)
                return true;
        return false;
    };
    if (names("EncryptedPackage")) return {"an Office file protected by a password", false};
    if (names("Workbook") || names("Book")) return {"an Excel 97-2003 workbook (.xls)", true};
    if (names("WordDocument")) return {"a Word 97-2003 document (.doc)", false};
    if (names("PowerPoint Document")) return {"a PowerPoint 97-2003 presentation", false};
    return {"a Microsoft Office 97-2003 file", false};
}

// Text in any encoding the bank tool reads: UTF-16 by its mark, otherwise no control character but
// the blanks and line ends that text has.
bool isText(std::string_view head) {
    if (head.starts_with("\xff\xfe") || head.starts_with("\xfe\xff")) return true;
    return std::ranges::none_of(head, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') || u == 0x7f;
    });
}

std::optional<Kind> kindOf(const File& file, std::string_view head) {
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return zipKind(file, head);
    if (head.starts_with("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) return compoundKind(file, head);
    if (head.starts_with("%PDF-")) return Kind{"a PDF document", false};
    if (isText(head)) return Kind{"text", true};
    return std::nullopt;
}

// A word as a shell takes it: as it stands when it holds nothing a shell reads, else in single quotes.
std::string shellWord(std::string_view word) {
    const bool plain = !word.empty() && std::ranges::all_of(word, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               "_./+,:@%=-"sv.find(c) != std::string_view::npos;
    });
    if (plain) return std::string(word);
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? "'\\''" : std::string(1, c);
    return quoted + "'";
}

// A path as a command's argument: one beginning with a dash would be read as an option.
std::string argument(std::string_view path) {
    std::string word = path.starts_with('-') ? "./" + std::string(path) : std::string(path);
    return shellWord(toolkit::printable(word));
}

}  // namespace

std::string importCommand(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A name's leading dot (".quiz") begins no extension.
    const std::string_view stem = dot != std::string_view::npos && dot > nameAt ? path.substr(0, dot) : path;
    // Never the file itself: a question file named .sqlite gets a bank of another name.
    const std::string bank = std::string(stem) + (path.substr(stem.size()) == ".sqlite" ? "-bank.sqlite" : ".sqlite");
    return "kelvoran-bank import " + argument(path) + " -o " + argument(bank);
}

std::string notABank(const std::string& path, std::string_view firstBytes) {
    const File file(path);
    std::string head = file.read(0, kTextBytes);
    if (head.size() < firstBytes.size()) head = std::string(firstBytes);
    if (head.empty()) return "the file is empty";
    const auto kind = kindOf(file, head);
    if (!kind) return "the file is not a SQLite database";
    const std::string reason = "the file is " + kind->what + ", not a question bank";
    if (!kind->questions) return reason;
    return reason + (kind->what == "text" ? "; if it holds questions, the command " : "; the command ") +
           importCommand(path) + " makes a bank of " + (kind->what == "text" ? "them" : "its questions");
}

}  // namespace kelvoran::bank
