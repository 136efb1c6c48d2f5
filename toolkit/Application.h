// SPDX-License-Identifier: GPL-3.0-or-later
// What a backend gives the forms: lifecycle hooks, timers, the Yes/No box, error reports,
// the program's directory and the sound output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Element.h"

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
    virtual void play(const std::string& path) = 0;
    // The program's own alert, for a file that cannot be played.
    virtual void alert() = 0;
};

class Application {
public:
    explicit Application(std::string title) : m_title(std::move(title)) {}
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application's title, used by the Yes/No box.
    const std::string& title() const { return m_title; }

    virtual Answer askYesNo(std::string_view prompt) = 0;
    // A failure the user must hear of (the data control's errors).
    virtual void reportError(std::string_view message) = 0;
    // The directory that holds the program, without a trailing separator unless it is a root.
    virtual std::string directory() const = 0;
    virtual SoundOutput& sound() = 0;
    // The user's regional number format; the C locale's unless the backend knows better.
    virtual NumberFormat numberFormat() const { return {}; }
    // A seed for a random generator, taken from the clock: the system clock unless the backend
    // keeps time of its own.
    virtual std::uint64_t clockSeed() const;

    // Backend hooks, called by forms and elements.
    virtual void formLoaded(Form&) {}
    virtual void formShown(Form&) {}
    virtual void formUnloaded(Form&) {}
    virtual void elementChanged(Element&, Property) {}
    virtual void timerStarted(Timer&) = 0;
    virtual void timerStopped(Timer&) = 0;
    // No form is loaded any more. A handler may unload its form and load another (or the same)
    // one right after, so a backend ends the program only if, once the running event has been
    // handled, still no form is loaded.
    virtual void lastFormUnloaded() = 0;

    const std::vector<Form*>& loadedForms() const { return m_loaded; }

private:
    friend class Form;
    void noteLoaded(Form& form);
    void noteUnloaded(Form& form);

    std::string m_title;
    std::vector<Form*> m_loaded;
};

// The directory part of a program's path: "/usr/bin/kelvoran" gives "/usr/bin", "/kelvoran" gives "/".
std::string directoryOf(std::string_view programPath);
// The directory of the running executable.
std::string executableDirectory();

}  // namespace kelvoran::toolkit
