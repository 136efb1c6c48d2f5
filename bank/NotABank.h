// SPDX-License-Identifier: GPL-3.0-or-later
// A file given as a bank that is no database: what it is, and how a question file becomes a bank.
#pragma once

#include <string>
#include <string_view>

namespace kelvoran::bank {

// Why the file at `path`, whose first bytes `firstBytes` are no database's, is no bank, in a few
// words for the bank's message: what the file is by its content, never by its name (a workbook,
// a document, an .xls, text, empty), and for a file of questions the kelvoran-bank command that
// makes a bank of it. Only a file that is no database is asked about, so a real bank, however
// named, never hears that it should be imported.
std::string notABank(const std::string& path, std::string_view firstBytes);

// The command that makes a bank of the question file at `path`, ready to be pasted into a shell:
// `kelvoran-bank import FILE -o BANK`, the bank beside the file with its extension made .sqlite.
std::string importCommand(std::string_view path);

}  // namespace kelvoran::bank
