#pragma once
// Opens addresses with the desktop's opener program (xdg-open): started
// directly with an argument list (posix_spawnp), never through a shell, so an
// address reaches it as one argument whatever characters it holds. Children
// are reaped without waiting (Reap, once a frame) so none lingers as a zombie.
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

class UrlOpener {
public:
    static constexpr const char* kDefaultProgram = "xdg-open";
    /// Names a program run in place of xdg-open (tests, other desktops).
    static constexpr const char* kProgramEnv = "HOLLOWHOUSE_OPENER";

    /// `program`: found on PATH unless it holds a '/'.
    explicit UrlOpener(std::string program = kDefaultProgram) : program_(std::move(program)) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    /// The program named by $HOLLOWHOUSE_OPENER, or xdg-open.
    static std::string ProgramFromEnvironment();

    /// Starts `program url`; false with a reason if it could not be started.
    /// Returns at once: the program's own outcome is not waited for.
    bool Open(std::string_view url, std::string* error);

    /// Collects children that have ended; never blocks.
    void Reap();
    /// Waits for every child to end (tests).
    void WaitAll();
    std::size_t Running() const { return children_.size(); }
    const std::string& Program() const { return program_; }

private:
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace hh
