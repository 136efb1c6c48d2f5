// SPDX-License-Identifier: GPL-3.0-or-later
// What the rules of a form may ask of the program around them: the Yes/No box, error reports,
// the program's directory, the sound output, the number format and a random seed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvoran::toolkit {

class Form;

// How the user writes numbers: the decimal point and the digit-group separator.
struct NumberFormat {
    std::string decimalPoint = ".";
    std::string groupSeparator = ",";
};

// The pressed button of the Yes/No box; the values are the classic codes.
enum class Answer : int { Yes = 6, No = 7 };

// Plays sound files without waiting; a new sound cuts off one still playing.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the WAV file at `path`, read once, or the program's own alert when it cannot be
    // played (toolkit/Wav.h is the judge).
    virtual void play(const std::string& path) = 0;
    // The program's own alert.
    virtual void alert() = 0;
};

// Every backend gives these; a form's rules see nothing else of it.
class Services {
public:
    virtual ~Services() = default;

    virtual Answer askYesNo(std::string_view prompt) = 0;
    // A failure the user must hear of (the data control's errors). Raised inside a handler, it
    // reaches the user once that handler has returned, so that no other handler runs inside it.
    virtual void reportError(std::string_view message) = 0;
    // The same for a failure of that form's: a report still waiting for its handler when the form
    // unloads (the quiz, once Exit is answered Yes) is dropped with the form's window.
    virtual void reportError(const Form& form, std::string_view message) {
        static_cast<void>(form);
        reportError(message);
    }
    // The directory that holds the program, without a trailing separator unless it is a root.
    virtual std::string directory() const = 0;
    virtual SoundOutput& sound() = 0;
    // The user's regional number format.
    virtual NumberFormat numberFormat() const = 0;
    // A seed for a random generator, taken from the backend's clock: two seeds asked for within
    // one tick of that clock are the same.
    virtual std::uint64_t randomSeed() const = 0;
};

}  // namespace kelvoran::toolkit
