// libFuzzer target: the start-up switch page check of the advertising controller against a server
// on 127.0.0.1 that answers with the input's bytes, whatever they are (status line, headers and
// body, well formed or not), then closes. The check always ends; the flag follows the game's rules
// (only a body of exactly "off" turns advertising off; an empty or HTML body changes nothing; a
// failed request turns it on); every log line stays one line of printable text.
//
// The first input byte picks the flag's value before the check (its low bit); the rest is the reply.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/ads/AdsSystem.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/net/WebRequest.h"
#include "tests/engine/net/support/TestHttpServer.h"
#include "tests/fuzz/FuzzSupport.h"
#include "game/controls_ads/ADSControl.h"

namespace {

using hh::ADSControl;
using hh::fuzz::Check;

// Real time the check may take: the request's total time-out (set below) and some slack.
constexpr auto kCheckCap = std::chrono::seconds(5);

hh::Settings SwitchSettings(const std::string& url) {
    std::string error;
    auto settings = hh::Settings::Load(hh::fuzz::ContentDir() / hh::Settings::kFileName, {}, &error);
    Check(settings.has_value(), "the shipped settings do not load:", error);
    settings->switchPageUrl = url;
    settings->switchPageConnectTimeout = 1.0;
    settings->switchPageTotalTimeout = 2.0;
    return *settings;
}

// The test server keeps every connection's thread until it is destroyed: a new one now and then
// keeps a long run's memory flat.
constexpr int kInputsPerServer = 500;

struct World {
    std::unique_ptr<hh::test::TestHttpServer> server = std::make_unique<hh::test::TestHttpServer>();
    int served = 0;
    hh::fuzz::ScratchDir scratch;
    std::unique_ptr<hh::PreferenceStore> prefs;
    std::unique_ptr<hh::Engine> engine;

    World() {
        hh::Log::SetQuiet(true);
        prefs = std::make_unique<hh::PreferenceStore>(scratch.Path());
        hh::EngineConfig config;
        config.headless = true;
        engine = std::make_unique<hh::Engine>(config);
        engine->SetPrefs(prefs.get());
        hh::RunOptions options;
        options.headless = true;
        hh::SetupEngine(*engine, options);
        engine->AddSystem(std::make_unique<hh::SettingsSystem>(SwitchSettings(server->Url("/switch")), false));
        hh::RegisterGameTypes(engine->Types());
        engine->Scenes().AddSceneText("Empty", R"({"objects": []})");
        engine->Scenes().AddSceneText(
            "Switch", R"({"objects": [{"name": "ADS", "components": [{"type": "ADSControl"}]}]})");
    }
};

// One printable line: what LogSafe promises for a body or an error text.
bool QuietLine(std::string_view line) {
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size == 0) return 0;
    const bool initial = (data[0] & 1) != 0;
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (++world.served % kInputsPerServer == 0) {
        world.server = std::make_unique<hh::test::TestHttpServer>();
        hh::SettingsSystem::Of(*world.engine)->Get().switchPageUrl = world.server->Url("/switch");
    }
    world.server->Route("/switch", hh::test::http::Raw(reply));

    hh::Engine& engine = *world.engine;
    std::string error;
    Check(engine.LoadSceneNow("Empty", &error), "cannot clear the scene:", error);
    ADSControl::adsSwitchedOff = initial;
    ADSControl::banner.reset();
    ADSControl::interstitial.reset();
    hh::Log::TakeLines();
    Check(engine.LoadSceneNow("Switch", &error), "the controller's scene does not load:", error);
    ADSControl* control = engine.FindComponent<ADSControl>();
    Check(control != nullptr, "no controller");

    const auto cap = std::chrono::steady_clock::now() + kCheckCap;
    while (control->IsCheckingSwitchPage()) {
        Check(std::chrono::steady_clock::now() < cap, "the check did not end within its time-outs");
        engine.Frame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const bool flag = ADSControl::adsSwitchedOff;
    const std::vector<std::string> log = hh::Log::TakeLines();

    bool broke = false;
    bool loggedOff = false;
    for (const std::string& line : log) {
        Check(QuietLine(line), "a log line holds control characters:", line);
        broke = broke || line == "Break";
        loggedOff = loggedOff || line == "off";
    }
    if (broke) {
        Check(flag == initial, "an empty or HTML page changed the flag");
    } else if (flag) {
        Check(loggedOff, "advertising turned off without an \"off\" page");
    }
    // The controller and its banner go with the scene; DontDestroyOnLoad keeps it, so destroy it.
    engine.Destroy(&control->Object());
    engine.Frame(1.0 / 60.0);
    return 0;
}
