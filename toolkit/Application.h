// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every backend: the services the rules ask for, the forms loaded, and the hooks
// through which forms, elements and timers tell the backend what to draw and to run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Element.h"
#include "toolkit/Services.h"

namespace kelvoran::toolkit {

class Form;

class Application : public Services {
public:
    explicit Application(std::string title) : m_title(std::move(title)) {}
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application's title, used by the Yes/No box.
    const std::string& title() const { return m_title; }

    const std::vector<Form*>& loadedForms() const { return m_loaded; }

private:
    // The toolkit's side, called by forms, elements and timers only; a backend overrides them.
    friend class Form;
    friend class Element;
    friend class Timer;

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

    void noteLoaded(Form& form);
    void noteUnloaded(Form& form);

    std::string m_title;
    std::vector<Form*> m_loaded;
};

// The directory of the running executable (programFolder), or else the current one.
std::string executableDirectory();

}  // namespace kelvoran::toolkit
