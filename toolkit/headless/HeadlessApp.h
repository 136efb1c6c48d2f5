// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend: the toolkit without a window, on a virtual clock, with scripted Yes/No
// answers, a given program directory and a sound output that only records. Implements every
// service and hook of Application; draws nothing and has no event loop of its own: a test drives
// it with click() and advance(). An error report is recorded at once.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "toolkit/Application.h"
#include "toolkit/Form.h"

namespace kelvoran::toolkit::headless {

struct SoundEvent {
    enum class What { File, Alert };
    What what;
    std::string path;  // empty for the alert
    std::chrono::milliseconds at;
};

class RecordingSound final : public SoundOutput {
public:
    RecordingSound(const std::chrono::milliseconds& clock, std::vector<std::string>& log)
        : m_clock(clock), m_log(log) {}
    // Decides as the Qt backend's output does: the file when it can be played, else the alert.
    void play(const std::string& path) override;
    void alert() override {
        events.push_back({SoundEvent::What::Alert, {}, m_clock});
        m_log.emplace_back("alert");
    }
    std::vector<SoundEvent> events;

private:
    const std::chrono::milliseconds& m_clock;
    std::vector<std::string>& m_log;
};

class HeadlessApp final : public Application {
public:
    explicit HeadlessApp(std::string directory = "/nonexistent", std::string title = "Headless");

    // Lets `duration` of virtual time pass, delivering every due timer tick in deadline order.
    void advance(std::chrono::milliseconds duration);
    std::chrono::milliseconds now() const { return m_now; }

    // Queues the answer to the next Yes/No box; a box asked with no answer queued is a test fault.
    void answerNext(Answer answer) { m_answers.push_back(answer); }
    // The prompts of the Yes/No boxes asked so far.
    const std::vector<std::string>& prompts() const { return m_prompts; }
    // The error reports so far.
    const std::vector<std::string>& errors() const { return m_errors; }
    // True once no form is loaded any more, after one had been.
    bool ended() const { return m_everLoaded && loadedForms().empty(); }
    bool isRunning(const Timer& timer) const { return m_deadlines.contains(&timer); }
    RecordingSound& recorder() { return m_sound; }
    // Every property change and sound, in order: "lblTF.Caption=CORRECT", "cmd1.Visible=0",
    // "sound /dir/correct.wav", "alert".
    const std::vector<std::string>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }

    Answer askYesNo(std::string_view prompt) override;
    // Every report is noted at once, a form's too: there is no handler for it to wait for.
    using Application::reportError;
    void reportError(std::string_view message) override { m_errors.emplace_back(message); }
    std::string directory() const override { return m_directory; }
    SoundOutput& sound() override { return m_sound; }
    // The virtual clock in milliseconds plus a base the test may set, so two draws at the same
    // virtual moment get the same seed, as two draws within one tick of a real clock would.
    std::uint64_t randomSeed() const override { return m_seedBase + static_cast<std::uint64_t>(m_now.count()); }
    void setSeedBase(std::uint64_t base) { m_seedBase = base; }
    NumberFormat numberFormat() const override { return m_format; }
    void setNumberFormat(NumberFormat format) { m_format = std::move(format); }

private:
    void formLoaded(Form&) override { m_everLoaded = true; }
    void elementChanged(Element& element, Property what) override;
    void timerStarted(Timer& timer) override;
    void timerStopped(Timer& timer) override;
    void lastFormUnloaded() override {}

    struct Due {
        std::chrono::milliseconds at;
        unsigned long long order;  // timers due together tick in the order they were started
    };
    std::string m_directory;
    std::chrono::milliseconds m_now{0};
    unsigned long long m_started = 0;
    std::map<const Timer*, Due> m_deadlines;
    std::deque<Answer> m_answers;
    std::vector<std::string> m_prompts;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_log;
    RecordingSound m_sound{m_now, m_log};
    bool m_everLoaded = false;
    std::uint64_t m_seedBase = 0;
    NumberFormat m_format;
};

}  // namespace kelvoran::toolkit::headless
