// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: an Access bank made of arbitrary bytes, read by the Jet reader. Whatever the
// bytes, the open and every read end with rows of seven fields or a reason, and the file and its
// folder are left exactly as they were: no lock file beside it.
//
// Built as jet_bank, the reader runs as the program runs it, libmdb in its child process: no
// input may crash or hang this process. Built as jet_reader (KELVORAN_JET_IN_PROCESS), the child's
// work runs here, so that the fuzzer sees its coverage and its faults, libmdb's included; those
// are what the child is there to contain, and each one found goes into jet_bank's corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bank/Fields.h"
#include "bank/Jet.h"
#ifdef KELVORAN_JET_IN_PROCESS
#include "readers/access/JetRead.h"
#endif
#include "fuzz/BankFile.h"
#include "quiz/Reach.h"

using kelvoran::fuzz::fault;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kelvoran::fuzz::BankFile bank("Quiz.mdb");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bank.write(bytes);
    const auto fields = kelvoran::bank::fieldList();
    {
        // The reader itself, whatever the first bytes say: the sniffing in front of it is not
        // what is tried here.
#ifdef KELVORAN_JET_IN_PROCESS
        const kelvoran::bank::InProcessReader here = &kelvoran::readers::readJet;
#else
        const kelvoran::bank::InProcessReader here = nullptr;
#endif
        auto source =
            kelvoran::bank::openJet(bank.path, kelvoran::bank::sniff(bytes), std::string(kelvoran::bank::kRecordSource),
                                    fields, kelvoran::quiz::kReachableRows, {}, here);
        if (source) {
            for (long long position : {0LL, 1LL, 99LL, 100LL, 0LL}) {
                auto row = (*source)->row(position);
                if (row && *row && (**row).size() != fields.size()) fault("a row without its seven fields");
                if (!row && row.error().reason.empty()) fault("a failed read without a reason");
                if (!row) break;
            }
            auto count = (*source)->count();
            if (count && *count < 0) fault("a negative count of rows");
            if (!count && count.error().reason.empty()) fault("a failed count without a reason");
        } else if (source.error().reason.empty() || source.error().file != bank.path) {
            fault("a failed open without the file and a reason");
        }
    }
    bank.checkLeftAlone(bytes);
    return 0;
}
