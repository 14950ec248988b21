#pragma once
// The engine's log: every line goes to stderr and into a buffer that the
// automation protocol hands out (op "log").
#include <string>
#include <string_view>
#include <vector>

namespace hh {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warn(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    /// Lines logged since the previous call (oldest first); the buffer keeps at
    /// most 4096 lines so a chatty run cannot grow without bound.
    static std::vector<std::string> TakeLines();
    /// Quiet mode keeps info lines off stderr (tests, benchmarks); warnings and
    /// errors always reach it.
    static void SetQuiet(bool quiet);
};

}  // namespace hh
