// SPDX-License-Identifier: GPL-3.0-or-later
// A reader program's own first step: giving up everything but reading its input and answering.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "readers/Sandbox.h"

namespace kelvoran::readers {

// What a reader may still do once confined, beside reading the files it was handed.
struct ConfineOptions {
    std::size_t maxMemory = 0;  // its address space, in bytes; 0 for no cap (and none under the sanitizers)
    // The encodings its libraries will ask iconv to convert from, by iconv's names.
    std::span<const char* const> encodings;
};

// The steps taken, and those this kernel or build could not take, each said in a line.
struct Confinement {
    std::vector<std::string> notes;
    bool filtered = false;    // the seccomp filter is in force
    bool landlocked = false;  // Landlock denies every path
};

// Confines the calling process, before it reads a byte of its input:
// - it dies with the program that started it (and ends at once if that is already gone);
// - rlimits: its address space, no core file, a few seconds of CPU time, no file written, a few
//   open files, no new process;
// - the character converters its libraries ask iconv for are loaded while files may still be
//   opened;
// - no new privileges; Landlock, where the kernel has it, denies every path and TCP;
// - a seccomp filter allows only what reading open files, allocating memory and answering need:
//   no file is opened by a path, no socket is made, no process started, nothing executed.
// A step that cannot be taken (an old kernel; Landlock and the filter in a sanitizer build whose
// LeakSanitizer checks the process as it ends) is noted on standard error, which is the program's
// debug output, and the rest still applies. The environment is emptied too: the program that started it hands it none.
Confinement confineThisProcess(const ConfineOptions& options);

}  // namespace kelvoran::readers
