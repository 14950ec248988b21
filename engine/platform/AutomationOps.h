#pragma once
// The operations of the automation protocol (JSON lines on stdin/stdout; see
// docs/automation.md). Each subsystem registers its own ops here; a handler
// gets the whole request object and returns the reply object. A handler that
// fails returns AutomationError("what went wrong"); it never exits the game.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hh {

class Engine;
using Json = nlohmann::json;

inline Json AutomationError(std::string message) { return Json{{"ok", false}, {"error", std::move(message)}}; }
inline Json AutomationOk() { return Json{{"ok", true}}; }

class AutomationOps {
public:
    using Handler = std::function<Json(Engine&, const Json& request)>;

    void Register(std::string op, Handler handler) { handlers_[std::move(op)] = std::move(handler); }
    const Handler* Find(std::string_view op) const {
        auto it = handlers_.find(op);
        return it == handlers_.end() ? nullptr : &it->second;
    }
    /// Parses and answers one request line; never throws.
    std::string HandleLine(Engine& engine, std::string_view line) const;
    Json Handle(Engine& engine, const Json& request) const;

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

/// The engine's own ops: step, load, get, set, call, find, objects, pref_get,
/// pref_set, log, quit, time_scale. `frameTime` is the default step of "step".
void RegisterCoreAutomation(AutomationOps& ops, double frameTime);

}  // namespace hh
