// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend's clock and scripted answers.
#include "toolkit/headless/HeadlessApp.h"

#include <stdexcept>

#include "toolkit/Wav.h"

namespace kelvoran::toolkit::headless {

void RecordingSound::play(const std::string& path) {
    if (!loadWav(path)) {
        alert();
        return;
    }
    events.push_back({SoundEvent::What::File, path, m_clock});
    m_log.push_back("sound " + path);
}

HeadlessApp::HeadlessApp(std::string directory, std::string title)
    : Application(std::move(title)), m_directory(std::move(directory)) {}

Answer HeadlessApp::askYesNo(std::string_view prompt) {
    m_prompts.emplace_back(prompt);
    if (m_answers.empty())
        throw std::logic_error("a Yes/No box was asked with no answer queued: " + std::string(prompt));
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void HeadlessApp::elementChanged(Element& element, Property what) {
    std::string entry(element.name());
    switch (what) {
        case Property::Caption:
            entry += ".Caption=" + element.caption();
            break;
        case Property::Visible:
            entry += element.visible() ? ".Visible=1" : ".Visible=0";
            break;
        case Property::Enabled:
            entry += element.enabled() ? ".Enabled=1" : ".Enabled=0";
            break;
        case Property::Geometry:
            entry += ".Geometry=" + std::to_string(element.left()) + "," + std::to_string(element.top()) + "," +
                     std::to_string(element.width()) + "," + std::to_string(element.height());
            break;
    }
    m_log.push_back(std::move(entry));
}

void HeadlessApp::timerStarted(Timer& timer) {
    if (timer.interval() <= 0) return;  // an interval of 0 never ticks
    m_deadlines[&timer] = {m_now + std::chrono::milliseconds(timer.interval()), m_started++};
}

void HeadlessApp::timerStopped(Timer& timer) { m_deadlines.erase(&timer); }

void HeadlessApp::advance(std::chrono::milliseconds duration) {
    const auto until = m_now + duration;
    for (;;) {
        const Timer* next = nullptr;
        Due due{};
        for (const auto& [timer, d] : m_deadlines) {
            if (d.at > until) continue;
            if (next == nullptr || d.at < due.at || (d.at == due.at && d.order < due.order)) {
                next = timer;
                due = d;
            }
        }
        if (next == nullptr) break;
        m_now = due.at;
        // The next interval counts from this tick; the handler may stop or restart the timer.
        m_deadlines[next] = {due.at + std::chrono::milliseconds(next->interval()), due.order};
        const_cast<Timer*>(next)->tick();
    }
    m_now = until;
}

}  // namespace kelvoran::toolkit::headless
