// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers: a temporary directory, whole-file reads and writes, WAV files and question banks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Files.h"

namespace kelvoran::test {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Every entry below `dir` by its path from there: a file's bytes, "(a link to TARGET)" or
// "(not a file)".
std::map<std::string, std::string> directoryContents(const std::filesystem::path& dir);

// The format chunk of a WAV file; the byte rate and block size follow from it.
struct WavFormat {
    std::uint16_t tag = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 8;
    bool extensible = false;  // written as WAVE_FORMAT_EXTENSIBLE, with `tag` as its sub-format
};

// The bytes of a RIFF/WAVE file: the format chunk (unless left out), an unknown chunk a reader
// must skip (if asked for), then the data chunk holding `data`.
std::string wavBytes(const WavFormat& format, std::string_view data, bool withFormat = true,
                     bool withSkippedChunk = false);

// Writes a tiny valid 8-bit mono WAV file.
void writeWav(const std::string& path);

// One row of table QA; a missing value is stored as NULL.
struct QuestionRow {
    std::optional<std::string> qno;
    std::optional<std::string> question;
    std::optional<std::string> answers[4];
    std::optional<std::string> correct;
};

// Row i asks "Question i", answers "Ai0".."Ai3", with Qno i + 1 and the given right answer.
QuestionRow numberedRow(int i, int correct);

// Writes a bank with table QA holding `rows` (all fields as given, stored as TEXT unless they
// read as integers, as a hand-made bank would hold them).
void writeBank(const std::string& path, const std::vector<QuestionRow>& rows);

// Runs `sql` on the database at `path` (made when it is not there) through a connection of its
// own; a statement that fails throws, naming the database and SQLite's reason.
void execute(const std::string& path, const std::string& sql);

// A bank of `count` numbered rows whose right answers follow `correct(i)`.
std::vector<QuestionRow> numberedRows(int count, int (*correct)(int) = nullptr);

}  // namespace kelvoran::test
