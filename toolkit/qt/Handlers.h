// SPDX-License-Identifier: GPL-3.0-or-later
// The edge between Qt's events and the toolkit's handlers: one handler at a time, no exception past it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/Element.h"

namespace kelvoran::toolkit::qt {

// Runs the handlers that Qt's events raise. An error reported while one runs is shown once it has
// returned: the box's own event loop would run other handlers inside it. A fault a handler throws
// is said on standard error with its form, element and event, and ends the program at once, with
// kFaultStatus: the program's state can no longer be trusted, and an exception must not unwind
// through Qt's event delivery.
class HandlerGate {
public:
    static constexpr int kFaultStatus = 70;

    // `show` shows one error report, and may run an event loop while it does.
    explicit HandlerGate(std::function<void(const std::string& message)> show) : m_show(std::move(show)) {}

    // Runs the `event` handler of `element` ("Click", "Timer").
    void run(const toolkit::Element& element, std::string_view event, const std::function<void()>& handler);
    // Shows the report now, or once the running handler has returned; when `wanted` is given and
    // says no by then (its form has unloaded), the report is dropped.
    void report(std::string message, std::function<bool()> wanted = {});

private:
    void showPending();

    struct Report {
        std::string message;
        std::function<bool()> wanted;
    };
    std::function<void(const std::string&)> m_show;
    int m_running = 0;
    bool m_showing = false;
    std::deque<Report> m_pending;
};

}  // namespace kelvoran::toolkit::qt
