// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: opening a question bank made of arbitrary bytes and reading its rows. Whatever
// the bytes, the open and every read give rows of seven fields or a reason, a database is never
// told to be imported as a question file, and the file is left exactly as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bank/Bank.h"
#include "bank/Fields.h"
#include "fuzz/BankFile.h"
#include "quiz/Reach.h"

using kelvoran::fuzz::fault;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kelvoran::fuzz::BankFile bank("bank.sqlite");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bank.write(bytes);
    const auto fields = kelvoran::bank::fieldList();
    {
        auto source = kelvoran::bank::open(bank.path, std::string(kelvoran::bank::kRecordSource), fields,
                                           kelvoran::quiz::kReachableRows);
        if (source) {
            // The reads the quiz makes: the first row, some rows on, the count, and past the end.
            // A failed read ends the tries: one that takes too long would take as long again.
            bool failed = false;
            for (long long position : {0LL, 1LL, 5LL, 99LL, 0LL}) {
                auto row = (*source)->row(position);
                if (row && *row && (**row).size() != fields.size()) fault("a row without its seven fields");
                if (!row && row.error().reason.empty()) fault("a failed read without a reason");
                if ((failed = !row)) break;
            }
            auto count = failed ? std::expected<long long, kelvoran::toolkit::DataError>(0) : (*source)->count();
            if (count && *count < 0) fault("a negative count of rows");
        } else if (source.error().reason.empty()) {
            fault("a failed open without a reason");
        } else if (kelvoran::bank::looksLikeBank(bytes.substr(0, kelvoran::bank::kHeaderBytes)) &&
                   source.error().reason.find("kelvoran-bank") != std::string::npos) {
            fault("a database told to be imported as a question file");
        }
    }
    bank.checkLeftAlone(bytes);
    return 0;
}
