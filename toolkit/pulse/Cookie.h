// SPDX-License-Identifier: GPL-3.0-or-later
// The cookie libpulse hands an audio server, chosen so that libpulse never makes one in the home.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvoran::toolkit::pulse {

// The length of a PulseAudio cookie, the secret a server may ask of a client.
inline constexpr std::size_t kCookieBytes = 256;

// The cookie file the sound output names to libpulse: none when a whole cookie lies where libpulse
// looks by default ($XDG_CONFIG_HOME/pulse/cookie, or ~/.config/pulse/cookie, then ~/.pulse-cookie),
// which it then reads and leaves as it is; else /dev/zero, a cookie of zeros that is read and never
// written. Left alone, libpulse would write ~/.config/pulse/cookie: a fresh random secret, which no
// server knows either. A server of the user's own knows its client by the credentials on its
// socket, and PipeWire's asks for no cookie. A cookie the user names (PULSE_COOKIE) still comes
// first. `configHome` and `home` are $XDG_CONFIG_HOME and the home folder, null when unknown.
std::optional<std::string> cookieFileFor(const char* configHome, const char* home);

// The same for this process's environment; the home is $HOME, else the user's entry.
std::optional<std::string> cookieFile();

}  // namespace kelvoran::toolkit::pulse
