// SPDX-License-Identifier: GPL-3.0-or-later
// What a long command is doing, on the terminal while it works.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace kelvoran::banktool {

// One line on a terminal, kept up to date while a command works: "kelvoran-bank: reading
// quiz.xlsx... 3 s". Nothing is shown for a command done within `after` (about a second), nor
// when the output is no terminal: a script or a log gets only the tool's messages. The line is
// taken away before anything else `stream` prints (the messages on the same terminal), and drawn
// again only once that has ended its line; and at `clear` and at the end.
class Progress {
public:
    static constexpr std::chrono::milliseconds kAfter{1000};

    // On the file descriptor `fd`, shown only when `terminal` (isatty(fd) for the tool); what
    // `stream` (std::cerr for the tool, writing to the same `fd`) prints goes through it.
    Progress(int fd, bool terminal, std::ostream* stream, std::chrono::milliseconds after = kAfter);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // What the command does now, in a few words ("reading quiz.xlsx"); the time counts on.
    void stage(std::string what);
    // Takes the line away, so that a message can follow; nothing is shown until the next stage.
    void clear();

private:
    // The stream's own buffer behind one that takes the line away first.
    class Passage : public std::streambuf {
    public:
        Passage(Progress& progress, std::streambuf* inner) : m_progress(progress), m_inner(inner) {}
        std::streambuf* inner() const { return m_inner; }

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override { return m_inner->pubsync(); }

    private:
        Progress& m_progress;
        std::streambuf* m_inner;
    };

    void passing(char last);
    void run();
    void show(std::unique_lock<std::mutex>& lock);
    void erase();

    int m_fd;
    bool m_terminal;
    std::chrono::milliseconds m_after;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_stage;
    std::size_t m_shown = 0;  // the width of the line on the terminal, 0 when none
    bool m_midLine = false;   // a message has begun a line it has not ended
    bool m_stop = false;
    std::ostream* m_stream = nullptr;
    std::optional<Passage> m_passage;
    std::thread m_thread;
};

}  // namespace kelvoran::banktool
