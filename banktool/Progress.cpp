// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line: a thread that redraws it every few tenths of a second once a command runs long.
#include "banktool/Progress.h"

#include <unistd.h>

#include <cerrno>

namespace kelvoran::banktool {

namespace {

constexpr std::chrono::milliseconds kRedraw{250};

void writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t put = ::write(fd, s.data() + done, s.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;  // a terminal that fails to take the line loses only the line
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

Progress::Progress(int fd, bool terminal, std::ostream* stream, std::chrono::milliseconds after)
    : m_fd(fd), m_terminal(terminal), m_after(after) {
    if (!m_terminal) return;
    if (stream != nullptr) {
        m_stream = stream;
        m_passage.emplace(*this, stream->rdbuf());
        stream->rdbuf(&*m_passage);
    }
    m_thread = std::thread([this] { run(); });
}

Progress::~Progress() {
    if (!m_terminal) return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        erase();
    }
    m_wake.notify_all();
    m_thread.join();
    if (m_stream != nullptr) m_stream->rdbuf(m_passage->inner());
}

int Progress::Passage::overflow(int c) {
    if (c == traits_type::eof()) return m_inner->pubsync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    m_progress.passing(static_cast<char>(c));
    return m_inner->sputc(static_cast<char>(c));
}

std::streamsize Progress::Passage::xsputn(const char* s, std::streamsize n) {
    if (n > 0) m_progress.passing(s[n - 1]);
    return m_inner->sputn(s, n);
}

void Progress::passing(char last) {
    std::lock_guard lock(m_mutex);
    erase();
    m_midLine = last != '\n';
}

void Progress::stage(std::string what) {
    if (!m_terminal) return;
    std::lock_guard lock(m_mutex);
    m_stage = std::move(what);
}

void Progress::clear() {
    if (!m_terminal) return;
    std::lock_guard lock(m_mutex);
    m_stage.clear();
    erase();
}

void Progress::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kRedraw);
        if (m_stop) break;
        if (!m_stage.empty() && !m_midLine && std::chrono::steady_clock::now() - m_start >= m_after) show(lock);
    }
}

void Progress::show(std::unique_lock<std::mutex>&) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start).count();
    // Within 79 columns, so that the line never wraps and "\r" always finds its start.
    std::string what = m_stage;
    if (what.size() > 56) {
        std::size_t cut = 53;
        while (cut > 0 && (static_cast<unsigned char>(what[cut]) & 0xC0) == 0x80) --cut;
        what.resize(cut);
        what += "...";
    }
    std::string line = "kelvoran-bank: " + what + "... ";
    line += std::to_string(seconds);
    line += " s";
    std::string out = "\r" + line;
    // Blanks over what a longer line before left.
    if (m_shown > line.size()) out.append(m_shown - line.size(), ' ');
    writeAll(m_fd, out);
    m_shown = line.size();
}

void Progress::erase() {
    if (m_shown == 0) return;
    writeAll(m_fd, "\r" + std::string(m_shown, ' ') + "\r");
    m_shown = 0;
}

}  // namespace kelvoran::banktool
