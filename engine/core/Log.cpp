/*
 * Formats a message with its level prefix, prints it to stderr and appends it to a shared buffer
 * that TakeLines copies and empties. One mutex guards both the buffer and the quiet flag.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace hh {
namespace {
std::mutex gMutex;  // web request workers may log from their threads
std::deque<std::string> gLines;
bool gQuiet = false;
constexpr size_t kMaxLines = 4096;
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::string line = std::string(prefix) + std::string(text);
    std::lock_guard lock(gMutex);
    // Quiet mode skips only the printing; the line is still buffered below.
    if (!gQuiet || level != LogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
    gLines.push_back(std::move(line));
    if (gLines.size() > kMaxLines) gLines.pop_front();
}

std::vector<std::string> Log::TakeLines() {
    std::lock_guard lock(gMutex);
    std::vector<std::string> out(gLines.begin(), gLines.end());
    gLines.clear();
    return out;
}

void Log::SetQuiet(bool quiet) {
    std::lock_guard lock(gMutex);
    gQuiet = quiet;
}

}  // namespace hh
