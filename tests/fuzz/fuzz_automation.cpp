// libFuzzer target: request lines of the automation protocol (docs/automation.md) sent to a game
// that runs the main menu: one line per request, as --automation reads standard input. Every reply is one line of JSON with "ok", and a failure says what went wrong;
// no request ends or breaks the game.
//
// One game serves every input (making one costs about a second under the sanitizers): each input
// starts by loading the main menu at time scale 1, and a game asked to quit is replaced.
//
// Left out: "step" requests that would run more than kMaxFrames frames. Stepping ten million frames
// is a legal request that takes minutes; libFuzzer would report it as a hang. Counts the step op
// refuses (past ten million, negative, not a number) are still sent.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/AutomationOps.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using hh::Json;
using hh::fuzz::Check;

constexpr long long kMaxFrames = 32;
constexpr int kMaxLines = 16;

bool TooLong(std::string_view line) {
    const Json request = Json::parse(line, nullptr, false);
    if (!request.is_object()) return false;
    auto op = request.find("op");
    if (op == request.end() || *op != "step") return false;
    auto frames = request.find("frames");
    if (frames == request.end()) return false;
    if (!frames->is_number()) return false;
    const double count = frames->get<double>();
    return count > static_cast<double>(kMaxFrames) && count <= 1e7;
}

void CheckReply(const std::string& reply) {
    Check(!reply.empty() && reply.find('\n') == std::string::npos, "a reply is not one line:", reply);
    const Json parsed = Json::parse(reply, nullptr, false);
    Check(parsed.is_object(), "a reply is not a JSON object:", reply);
    auto ok = parsed.find("ok");
    Check(ok != parsed.end() && ok->is_boolean(), "a reply has no \"ok\":", reply);
    if (!ok->get<bool>()) {
        auto error = parsed.find("error");
        Check(error != parsed.end() && error->is_string() && !error->get<std::string>().empty(),
              "a failed request does not say why:", reply);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<hh::fuzz::GameEngine> game;
    if (!game || game->engine->QuitRequested()) {
        game.reset();
        game = std::make_unique<hh::fuzz::GameEngine>();
    }
    hh::Engine& engine = *game->engine;
    std::string error;
    Check(engine.LoadSceneNow("MainMenu", &error), "the main menu does not load:", error);
    engine.SetTimeScale(1.0);
    hh::AutomationOps ops;
    hh::RegisterCoreAutomation(ops, 1.0 / 60.0);
    hh::RegisterEngineAutomation(engine, ops);
    hh::RegisterGameAutomation(engine, ops);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int lines = 0; !rest.empty() && lines < kMaxLines; ++lines) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos || TooLong(line)) continue;
        CheckReply(ops.HandleLine(engine, line));
        if (engine.QuitRequested()) break;
    }
    engine.Frame(1.0 / 60.0);  // the game goes on after whatever was asked
    return 0;
}
