/*
 * Starts a child process for each address and records its pid in children_, which Reap thins
 * without blocking and WaitAll empties by waiting.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace hh {

UrlOpener::~UrlOpener() {
    Reap();
}

std::string UrlOpener::ProgramFromEnvironment() {
    const char* env = std::getenv(kProgramEnv);
    return env && *env ? std::string(env) : std::string(kDefaultProgram);
}

bool UrlOpener::Open(std::string_view url, std::string* error) {
    Reap();
    std::string address(url);
    // An argument ends at its first NUL, so the program would get a shortened address.
    if (address.find('\0') != std::string::npos) {
        if (error) *error = "the address holds a NUL character";
        return false;
    }
    std::vector<char*> argv = {program_.data(), address.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (error) *error = "cannot start \"" + program_ + "\": " + std::strerror(rc);
        return false;
    }
    children_.push_back(pid);
    return true;
}

void UrlOpener::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid returns 0 for a child still running, so its pid stays; ECHILD means there is
        // nothing left to collect, so the pid goes.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void UrlOpener::WaitAll() {
    for (pid_t pid : children_) {
        int status = 0;
        // A signal can interrupt the wait; without the retry, clear() would forget a running
        // child.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

}  // namespace hh
