// SPDX-License-Identifier: GPL-3.0-or-later
// A question file given as a bank: told by its content what it is and how to make a bank of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "bank/NotABank.h"
#include "quiz/Reach.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Workbooks.h"

using kelvoran::test::readFile;
using kelvoran::test::TempDir;
using kelvoran::test::writeFile;
using kelvoran::test::zipOf;
namespace bank = kelvoran::bank;

namespace {

// Turns both outcomes of an open into one string, so a test can check success and failure alike
// with a string comparison. The parentheses keep "(opened)" apart from a real message. The tests
// below write bytes under a chosen name, call this on the path and look at the text.
std::string openError(const std::string& path) {
    auto opened = bank::open(path, "QA", bank::fieldList(), kelvoran::quiz::kReachableRows);
    return opened ? std::string("(opened)") : opened.error().message();
}

// The macro has to be a string literal: it is joined to "/" by the compiler, not at run time.
std::string fixture(const std::string& name) { return readFile(std::string(KELVORAN_FORMAT_FIXTURES "/") + name); }

// Microsoft's compound file as an office suite starts one: the header, then one directory sector
// naming the root and `stream`.
std::string compoundFile(const std::string& stream) {
    // 512 bytes of header and 512 of directory. What is not set below stays zero, which also
    // supplies the high bytes of the UTF-16 names.
    std::string file(1024, '\0');
    file.replace(0, 8, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1");
    // The field is an exponent: 2 to the 9th is 512. The header's directory position is left at
    // zero, which is what makes sector 0 the directory.
    file[0x1e] = 9;  // sectors of 512 bytes; the directory in sector 0, after the header
    // Writes a name as UTF-16, one ASCII character to each second byte from `at`. A name has 64
    // bytes, so 31 characters and the closing zero fit.
    const auto entry = [&](std::size_t at, const std::string& name) {
        for (std::size_t i = 0; i < name.size(); ++i) file[at + 2 * i] = name[i];
        // The length is in bytes and counts the closing zero: "Root Entry" has 10 characters and
        // gives 22, "WordDocument" has 12 and gives 26.
        file[at + 0x40] = static_cast<char>(2 * name.size() + 2);
    };
    entry(512, "Root Entry");
    // Directory entries are 128 bytes long, so the second one starts at 640.
    entry(512 + 128, stream);
    return file;
}

// The .docx and .pptx cases share this text, so it cannot tell them apart; the names of their
// other parts must.
const std::string kContentTypes = "<?xml version=\"1.0\"?><Types/>";

// One file to open and the message expected. The bytes come from a function, so a fixture is read
// or an archive built when the loop reaches its case.
struct Case {
    const char* name;
    // The name the bytes are written under, in some cases at odds with them on purpose.
    const char* file;
    std::function<std::string()> bytes;
    std::string reason;  // after "Cannot open the question bank "FILE": ", with "@" for the file's folder
};

}  // namespace

TEST(NotABank, AQuestionFileIsToldByItsContentAndNamesTheCommandThatMakesABank) {
    const std::string gift = "::Q1:: What is 2+2? {=4 ~3 ~5 ~22}\n";
    const Case cases[] = {
        {"xlsx", "quiz.xlsx", [] { return fixture("questions.xlsx"); },
         "the file is an Excel workbook (.xlsx), not a question bank; the command kelvoran-bank import @quiz.xlsx -o "
         "@quiz.sqlite makes a bank of its questions"},
        {"ods", "quiz.ods", [] { return fixture("questions.ods"); },
         "the file is an OpenDocument spreadsheet (.ods), not a question bank; the command kelvoran-bank import "
         "@quiz.ods -o @quiz.sqlite makes a bank of its questions"},
        {"xls", "quiz.xls", [] { return fixture("questions.xls"); },
         "the file is an Excel 97-2003 workbook (.xls), not a question bank; the command kelvoran-bank import "
         "@quiz.xls -o @quiz.sqlite makes a bank of its questions"},
        // A .docx whose first part is not [Content_Types].xml, as some word processors write it, and
        // with a comment after its directory.
        {"docx", "quiz.docx",
         [] {
             std::string docx = zipOf({{"word/numbering.xml", "<w:numbering/>"},
                                       {"[Content_Types].xml", kContentTypes},
                                       {"word/document.xml", "<w:document/>"}});
             const std::string comment = "written by hand";
             // Without a comment, a zip ends with the two-byte length of its comment, low byte
             // first. Setting the low byte to 15 makes the text appended next part of the archive;
             // the end record is then no longer its last 22 bytes.
             docx[docx.size() - 2] = static_cast<char>(comment.size());  // the end record's comment length
             return docx + comment;
         },
         "the file is a Word document (.docx), not a question bank; the command kelvoran-bank import @quiz.docx -o "
         "@quiz.sqlite makes a bank of its questions"},
        {"odt", "quiz.odt",
         [] {
             // The type is spelled out in the mimetype entry, which comes first in an OpenDocument
             // package.
             return zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<office/>"}},
                          true);
         },
         "the file is an OpenDocument text (.odt), not a question bank; the command kelvoran-bank import @quiz.odt -o "
         "@quiz.sqlite makes a bank of its questions"},
        {"CSV named as a workbook", "quiz.xlsx", [] { return fixture("questions.csv"); },
         "the file is text, not a question bank; if it holds questions, the command kelvoran-bank import @quiz.xlsx -o "
         "@quiz.sqlite makes a bank of them"},
        {"GIFT in UTF-16", "quiz.gift",
         [gift] {
             // The byte order mark of little-endian UTF-16.
             std::string wide = "\xff\xfe";
             // The list form of append keeps the zero byte, which a C string would lose. Widening
             // this way is right for ASCII alone: ":" becomes 3A 00.
             for (char c : gift) wide.append({c, '\0'});
             return wide;
         },
         "the file is text, not a question bank; if it holds questions, the command kelvoran-bank import @quiz.gift -o "
         "@quiz.sqlite makes a bank of them"},
        {"text named as a bank", "quiz.sqlite", [gift] { return gift; },
         "the file is text, not a question bank; if it holds questions, the command kelvoran-bank import @quiz.sqlite "
         "-o @quiz-bank.sqlite makes a bank of them"},
        // What kelvoran-bank cannot read is named, with no command.
        {"pptx", "slides.pptx",
         [] {
             return zipOf({{"[Content_Types].xml", kContentTypes}, {"ppt/presentation.xml", "<p/>"}});
         },
         "the file is a PowerPoint presentation, not a question bank"},
        {"zip", "quiz.zip",
         [] {
             // A sound archive with no part that marks an office document stays a plain zip
             // archive.
             return zipOf({{"quiz.txt", "hello"}});
         },
         "the file is a zip archive, not a question bank"},
        {"zip cut short", "quiz.xlsx", [] { return fixture("questions.xlsx").substr(0, 2000); },
         "the file is a damaged zip archive, not a question bank"},
        {"doc", "quiz.doc", [] { return compoundFile("WordDocument"); },
         "the file is a Word 97-2003 document (.doc), not a question bank"},
        {"pdf", "quiz.pdf", [] { return std::string("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n") + '\0'; },
         "the file is a PDF document, not a question bank"},
        {"empty", "quiz.sqlite", [] { return std::string(); }, "the file is empty"},
        {"binary", "quiz.sqlite",
         [] {
             // The length is given because the literal holds zeros. It is split after \x7f because
             // the E that follows is a hexadecimal digit and would be read into the escape.
             return std::string(
                        "\x7f"
                        "ELF\x02\x01\x01\0\0\0",
                        10) +
                    std::string(500, '\0');
         },
         "the file is not a SQLite database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case: several share a name such as quiz.xlsx, and must not meet what
        // an earlier one left.
        TempDir dir;
        const std::string path = dir.file(c.file);
        writeFile(path, c.bytes());
        // The command names the file as it was given: here, by its whole path.
        std::string expected;
        // With "@" replaced, "@quiz.ods" becomes the full path. This matches as long as the
        // folder's path needs no shell quotes, which the command would add.
        for (char ch : c.reason) expected += ch == '@' ? dir.file("") : std::string(1, ch);
        // The whole message is compared, so a change of wording must be made in the table too. The
        // reasons there leave out the final full stop, added here.
        EXPECT_EQ(openError(path), "Cannot open the question bank \"" + path + "\": " + expected + ".");
    }
}

// Only a file that is no database hears of kelvoran-bank: a bank opens whatever its name, and a
// database that is not a bank says what it lacks.
TEST(NotABank, ARealBankIsNeverTakenForAQuestionFile) {
    TempDir dir;
    // From here on the names mislead and the content is a database: SQLite as .xlsx, then Access
    // files as .docx and .csv.
    const std::string sqlite = dir.file("quiz.xlsx");
    kelvoran::test::writeBank(sqlite, kelvoran::test::numberedRows(3));
    EXPECT_EQ(openError(sqlite), "(opened)");
    const std::string access = dir.file("quiz.docx");
    writeFile(access, readFile(KELVORAN_MDB_FIXTURES "/nulls_jet4.mdb"));
    EXPECT_EQ(openError(access), "(opened)");
    const std::string noQa = dir.file("questions.csv");
    writeFile(noQa, readFile(KELVORAN_MDB_FIXTURES "/noqa_jet4.mdb"));
    // Checks what the message must not offer, and leaves its wording free.
    EXPECT_EQ(openError(noQa).find("kelvoran-bank"), std::string::npos) << openError(noQa);
}

TEST(NotABank, TheCommandCanBePastedIntoAShell) {
    // Quotes appear only around paths that need them, and a quote inside one is closed, escaped
    // and reopened. A leading dash gets "./" so that it is not read as an option. A .sqlite source
    // gets "-bank" so that the output is not the input. A dot in a folder's name, or at the start
    // of a file's, begins no extension.
    const struct {
        const char* path;
        const char* command;
    } cases[] = {
        {"quiz.xlsx", "kelvoran-bank import quiz.xlsx -o quiz.sqlite"},
        {"/home/ana/Quizzes/week 3.gift",
         "kelvoran-bank import '/home/ana/Quizzes/week 3.gift' -o "
         "'/home/ana/Quizzes/week 3.sqlite'"},
        {"it's.txt", "kelvoran-bank import 'it'\\''s.txt' -o 'it'\\''s.sqlite'"},
        {"-x.csv", "kelvoran-bank import ./-x.csv -o ./-x.sqlite"},
        {"old.sqlite", "kelvoran-bank import old.sqlite -o old-bank.sqlite"},
        {"v1.2/questions", "kelvoran-bank import v1.2/questions -o v1.2/questions.sqlite"},
        {".quiz", "kelvoran-bank import .quiz -o .quiz.sqlite"},
        {"a;rm -rf ~.csv", "kelvoran-bank import 'a;rm -rf ~.csv' -o 'a;rm -rf ~.sqlite'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(bank::importCommand(c.path), c.command);
    }
}
