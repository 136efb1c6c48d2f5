// SPDX-License-Identifier: GPL-3.0-or-later
// Loading libpulse with dlopen and finding its functions by name.
#include "toolkit/pulse/PulseLibrary.h"

#include <dlfcn.h>

namespace kelvoran::toolkit::pulse {

std::unique_ptr<PulseLibrary> PulseLibrary::load(std::string& error) {
    void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "libpulse.so.0 cannot be loaded";
        return nullptr;
    }
    auto library = std::make_unique<PulseLibrary>();
#define KELVORAN_PULSE_FIND(name)                                              \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (library->name == nullptr) {                                            \
        error = "libpulse.so.0 has no " #name;                                 \
        return nullptr;                                                        \
    }
    KELVORAN_PULSE_FUNCTIONS(KELVORAN_PULSE_FIND)
#undef KELVORAN_PULSE_FIND
    return library;
}

}  // namespace kelvoran::toolkit::pulse
