// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: one workbook reader on arbitrary bytes (the format named by KELVORAN_WORKBOOK).
// Whatever the bytes, reading ends with questions or problems, never a crash, a hang or the
// machine's memory; a workbook read without error gives questions with a right answer and UTF-8
// texts, which CSV writes and reads back as the same rows. Under AddressSanitizer the target
// also counts what the reading allocates: past a fixed allowance, its peak memory and its count
// of allocations must stay within a multiple of the input's size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "formats/Formats.h"
#include "formats/Texts.h"
#include "fuzz/Fault.h"
#ifdef KELVORAN_XLS_IN_PROCESS
#include "readers/xls/XlsRead.h"
#endif

#ifndef KELVORAN_WORKBOOK
#error "KELVORAN_WORKBOOK names the workbook format this target reads"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KELVORAN_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVORAN_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef KELVORAN_COUNTS_ALLOCATIONS
// The sanitizers' allocator interface, declared here as g++ ships no header of it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace {

using namespace kelvoran::formats;

using kelvoran::fuzz::fault;

#ifdef KELVORAN_COUNTS_ALLOCATIONS
// What every reading may take, whatever its size (a sheet's cells within their limit and the
// questions made of them), and what it may take for each byte of the input beyond that.
constexpr std::size_t kFixedBytes = std::size_t{256} << 20;
constexpr std::size_t kBytesPerByte = 512;
constexpr std::size_t kFixedAllocations = 8'000'000;
constexpr std::size_t kAllocationsPerByte = 2'000;

std::size_t g_live = 0, g_peak = 0, g_allocations = 0;
bool g_counting = false;

void onMalloc(const volatile void*, std::size_t size) {
    if (!g_counting) return;
    g_live += size;
    g_peak = std::max(g_peak, g_live);
    ++g_allocations;
}
void onFree(const volatile void* p) {
    if (!g_counting || p == nullptr) return;
    const std::size_t size = __sanitizer_get_allocated_size(p);
    g_live -= std::min(g_live, size);
}

struct Hooks {
    Hooks() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }
} g_hooks;

// Reads the bytes, and faults when the reading cost more than the allowance for their size.
Reading readCounted(std::string_view bytes, Reading (*read)(std::string_view)) {
    g_live = g_peak = g_allocations = 0;
    g_counting = true;
    Reading r = read(bytes);
    g_counting = false;
    if (g_peak > kFixedBytes + kBytesPerByte * bytes.size()) {
        std::fprintf(stderr, "peak memory %zu bytes for %zu bytes of input\n", g_peak, bytes.size());
        fault("a small workbook took memory far beyond its size");
    }
    if (g_allocations > kFixedAllocations + kAllocationsPerByte * bytes.size()) {
        std::fprintf(stderr, "%zu allocations for %zu bytes of input\n", g_allocations, bytes.size());
        fault("a small workbook took work far beyond its size");
    }
    return r;
}
#else
Reading readCounted(std::string_view bytes, Reading (*read)(std::string_view)) { return read(bytes); }
#endif

Reading readWorkbook(std::string_view bytes) {
#ifdef KELVORAN_XLS_IN_PROCESS
    return readXlsInProcess(bytes, &kelvoran::readers::readXlsRecords);
#else
    return readAs(Format::KELVORAN_WORKBOOK, bytes);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)guessFormat(bytes);
    const Reading r = readCounted(bytes, readWorkbook);
    for (const Problem& p : r.problems)
        if (p.line < 0 || p.message.empty()) fault("a problem has no place or no message");
    if (r.hasErrors()) return 0;
    if (firstBadUtf8(r.place)) fault("a sheet's name is not UTF-8");
    for (const Question& q : r.questions) {
        if (!answerIndex(q.correct)) fault("a question read without error has no right answer");
        if (q.line < 1) fault("a question has no row");
        if (firstBadUtf8(q.text) ||
            std::ranges::any_of(q.answers, [](const std::string& a) { return firstBadUtf8(a).has_value(); }))
            fault("a question read is not UTF-8");
    }
    const auto csv = writeCsv(r.questions);
    if (!csv) fault("CSV refused a question read from a workbook");
    const Reading back = readCsv(*csv);
    if (back.hasErrors() || back.questions.size() != r.questions.size()) fault("a workbook's CSV does not read back");
    for (std::size_t i = 0; i < r.questions.size(); ++i)
        if (!back.questions[i].sameRow(r.questions[i])) fault("a workbook's CSV changed a question");
    return 0;
}
