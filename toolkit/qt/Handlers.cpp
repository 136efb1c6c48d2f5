// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers run one at a time; their faults end the program here, their error reports wait for them.
#include "toolkit/qt/Handlers.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "toolkit/Form.h"

namespace kelvoran::toolkit::qt {

namespace {

[[noreturn]] void fault(std::string_view form, std::string_view element, std::string_view event,
                        std::string_view what) {
    const std::string line = QCoreApplication::applicationName().toStdString() + ": a fault in the " +
                             std::string(event) + " handler of " + std::string(element) + " on form " +
                             std::string(form) + ": " + std::string(what) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(HandlerGate::kFaultStatus);
}

}  // namespace

void HandlerGate::run(const toolkit::Element& element, std::string_view event, const std::function<void()>& handler) {
    // Names from the design, which outlives every form: the handler may unload this one.
    const std::string_view form = element.form().name();
    const std::string_view name = element.name();
    ++m_running;
    try {
        handler();
    } catch (const std::exception& error) {
        fault(form, name, event, error.what());
    } catch (...) {
        fault(form, name, event, "an exception of unknown type");
    }
    --m_running;
    if (m_running == 0) showPending();
}

void HandlerGate::report(std::string message, std::function<bool()> wanted) {
    m_pending.push_back({std::move(message), std::move(wanted)});
    if (m_running == 0) showPending();
}

void HandlerGate::showPending() {
    // A handler that runs while a box is open reports into the queue, and this loop shows it next.
    if (m_showing) return;
    m_showing = true;
    while (!m_pending.empty()) {
        Report next = std::move(m_pending.front());
        m_pending.pop_front();
        if (!next.wanted || next.wanted()) m_show(next.message);
    }
    m_showing = false;
}

}  // namespace kelvoran::toolkit::qt
