/*
 * Turns command-line arguments into checked options, builds the game from them and drives it until
 * it ends. RunGame builds in a fixed order: preferences, engine, project, systems, settings, the
 * game's types, window, start scene; a failure on the way returns exit code 1. Then one driver
 * takes over: automation requests, the window's loop, the game's own hook or a plain fixed-step
 * loop. In a browser the frames go on after RunGame has returned, so the session is kept alive
 * instead of being torn down.
 */
#include "engine/platform/Runner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/AutomationOps.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/SettingsSystem.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

namespace fs = std::filesystem;

namespace {
// A signal handler may do very little, so it only sets this flag; the automation loop and the
// fixed-step loop test it between rounds and leave in the normal way, which lets the preferences
// be saved.
volatile std::sig_atomic_t gStop = 0;
extern "C" void OnStopSignal(int) {
    gStop = 1;
}

// Succeeds only when the whole text was used: "0.5" passes, "0.5x" stops at the x and fails. The
// text "nan" parses as a number too, so callers must check the range in a form that NaN fails.
bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

bool ParseInteger(const std::string& s, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old error would make
    // a good number fail without this reset.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && errno == 0;
}
}  // namespace

std::string RunUsage() {
    return "usage: hollowhouse [options]\n"
           "  --headless          no window, no sound; fixed frame time, seeded randomness\n"
           "  --automation        drive the game with JSON lines on stdin/stdout (docs/automation.md)\n"
           "  --dt S              headless frame time in seconds (default 0.016667)\n"
           "  --seed N            random seed (default 1 headless, the clock in a window)\n"
           "  --scene NAME        start in this scene instead of the first of the scene list\n"
           "  --frames N          stop after N frames\n"
           "  --prefs DIR         keep preferences in DIR (default: the user's data folder)\n"
           "  --content DIR       the scenes folder (default: found beside the executable)\n"
           "  --size WxH          window size (default 1280x720)\n"
           "  --fullscreen        start in full screen (F11 toggles)\n"
           "  --no-vsync          do not wait for the display between frames\n"
           "  --render-scale S    draw the 3D view at S (0.25..1) of the screen's resolution\n"
           "                      (default 1; in a browser it follows the frame rate)\n"
           "  --pixel-ratio R     in a browser: device pixels per CSS pixel at most (default 2)\n"
           "  --safe-area L,T,R,B keep that many pixels clear at each edge (try a phone's notch)\n"
           "  --screenshot-at N FILE  after window frame N write the screen to FILE (PNG)\n"
           "  --debug-draw        draw colliders, triggers and the navigation mesh\n"
           "  --quiet             keep information lines off stderr\n"
           "  --settings FILE     settings whose keys replace those of the shipped settings.json\n"
           "  --switch-url URL    the remote switch page's address (https; http only to 127.0.0.1)\n"
           "  --ca-file FILE      trusted certificates (PEM) for the switch page\n"
           "  --ads-fill MODE     test ads: fill, nofill or fail (default fill)\n";
}

std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& args, std::string* error,
                                          bool* helpShown) {
    RunOptions o;
    // Lets each bad option set the error and return in one statement; a null `error` is allowed.
    auto fail = [&](std::string what) -> std::optional<RunOptions> {
        if (error) *error = std::move(what);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it as an option. Null means that the arguments ran out. A value that looks like
        // an option is taken as well: after "--scene --quiet" the scene is "--quiet".
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            (void)name;
            return &args[++i];
        };
        // Help ends the parsing at once and leaves `error` untouched; the caller tells it from a
        // failure by `helpShown`.
        if (a == "--help" || a == "-h") {
            if (helpShown) *helpShown = true;
            return std::nullopt;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--automation") {
            o.automation = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--render-scale") {
            const std::string* v = value("--render-scale");
            double d;
            // The range is written as a negated "inside" test because NaN fails every comparison:
            // it is refused here, whereas "d < 0.25 || d > 1.0" would let it through. The other
            // fractional options do the same.
            if (!v || !ParseNumber(*v, d) || !(d >= 0.25 && d <= 1.0))
                return fail("--render-scale needs a fraction from 0.25 to 1");
            o.renderScale = static_cast<float>(d);
        } else if (a == "--pixel-ratio") {
            const std::string* v = value("--pixel-ratio");
            double d;
            if (!v || !ParseNumber(*v, d) || !(d >= 0.5 && d <= 4.0))
                return fail("--pixel-ratio needs a number from 0.5 to 4");
            o.maxPixelRatio = static_cast<float>(d);
        } else if (a == "--safe-area") {
            const std::string* v = value("--safe-area");
            std::array<int, 4> in{};
            // The extra %c catches trailing text: "80,0,0,0" fills four fields and passes,
            // "80,0,0,0x" fills five and is refused, as is "80,0,0" with three.
            char tail = 0;
            if (!v || std::sscanf(v->c_str(), "%d,%d,%d,%d%c", &in[0], &in[1], &in[2], &in[3], &tail) != 4 ||
                std::any_of(in.begin(), in.end(), [](int p) { return p < 0 || p > 16384; }))
                return fail("--safe-area needs LEFT,TOP,RIGHT,BOTTOM pixels, e.g. 80,0,0,0");
            o.safeInsets = in;
        } else if (a == "--screenshot-at") {
            const std::string* f = value("--screenshot-at");
            // This option takes two values, so the second is fetched only if the first was there.
            // With "--screenshot-at 10 a.png" the frame is 10 and the file a.png.
            const std::string* file = f ? value("--screenshot-at") : nullptr;
            long long n;
            if (!f || !file || !ParseInteger(*f, n) || n < 1 || file->empty())
                return fail("--screenshot-at needs a frame number (1 or more) and a PNG file");
            o.screenshotFrame = n;
            o.screenshotFile = *file;
        } else if (a == "--debug-draw") {
            o.debugDraw = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--dt") {
            const std::string* v = value("--dt");
            double d;
            if (!v || !ParseNumber(*v, d) || !(d > 0.0 && d <= 1.0))
                return fail("--dt needs seconds between 0 and 1");
            o.frameTime = d;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            long long n;
            if (!v || !ParseInteger(*v, n) || n < 0) return fail("--seed needs a whole number of 0 or more");
            // The parser has refused negative numbers, so the cast keeps the value. The flag is
            // needed because a given seed of 1 looks the same as the default.
            o.seed = static_cast<uint64_t>(n);
            o.seedGiven = true;
        } else if (a == "--scene") {
            const std::string* v = value("--scene");
            if (!v || v->empty()) return fail("--scene needs a scene name");
            o.scene = *v;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            long long n;
            // 0 is allowed and means no frames at all in the fixed-step loop; running without a
            // limit is the default of -1, which cannot be given here.
            if (!v || !ParseInteger(*v, n) || n < 0)
                return fail("--frames needs a whole number of 0 or more");
            o.frames = n;
        } else if (a == "--prefs") {
            const std::string* v = value("--prefs");
            if (!v || v->empty()) return fail("--prefs needs a folder");
            o.prefsDir = *v;
        } else if (a == "--content") {
            const std::string* v = value("--content");
            if (!v || v->empty()) return fail("--content needs a folder");
            o.contentDir = *v;
        } else if (a == "--size") {
            const std::string* v = value("--size");
            int w = 0, h = 0;
            char x = 0;
            // The separator is read as a character so that both 1280x720 and 1280X720 work.
            if (!v || std::sscanf(v->c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') ||
                w < 160 || h < 120 || w > 16384 || h > 16384)
                return fail("--size needs WIDTHxHEIGHT, e.g. 1280x720");
            o.width = w;
            o.height = h;
        } else if (a == "--settings") {
            const std::string* v = value("--settings");
            // An empty value is refused here because Settings::Load takes an empty override as one
            // that was not given. The same holds for the switch address and the certificate file,
            // whose contents are checked there.
            if (!v || v->empty()) return fail("--settings needs a file");
            o.settings.file = *v;
        } else if (a == "--switch-url") {
            const std::string* v = value("--switch-url");
            if (!v || v->empty()) return fail("--switch-url needs an address");
            o.settings.switchUrl = *v;
        } else if (a == "--ca-file") {
            const std::string* v = value("--ca-file");
            if (!v || v->empty()) return fail("--ca-file needs a file");
            o.settings.caFile = *v;
        } else if (a == "--ads-fill") {
            const std::string* v = value("--ads-fill");
            // The mode is parsed only to refuse a bad word early; it is stored as text and parsed
            // again when the settings are loaded.
            if (!v || !ParseAdsFill(*v)) return fail("--ads-fill needs fill, nofill or fail");
            o.settings.adsFill = *v;
        } else {
            return fail("unknown option \"" + a + "\" (try --help)");
        }
    }
    // Tested after the loop so that the order of the two options makes no difference. The frame is
    // -1 unless the option was given.
    if (o.headless && o.screenshotFrame >= 0)
        return fail("--screenshot-at needs a window; it cannot go with --headless");
    return o;
}

fs::path FindContentDir(const RunOptions& options, const char* argv0) {
    // The folder named on the command line or in the environment is returned without a look
    // inside, so a wrong one shows up as a failure to load the project, not as a silent switch to
    // another folder.
    if (!options.contentDir.empty()) return options.contentDir;
    if (const char* env = std::getenv("HOLLOWHOUSE_CONTENT"); env && *env) return env;
    std::error_code ec;
    // This link exists on Linux; elsewhere the call sets `ec` and the path is worked out from
    // argv0.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    fs::path dir = exe.parent_path();
    // A folder counts only if it holds project.json, so an unrelated folder named scenes is passed
    // over. For /opt/game/bin/hollowhouse the candidates are /opt/game/bin/scenes and
    // /opt/game/bin/../share/hollowhouse/scenes.
    for (const fs::path& candidate : {dir / "scenes", dir / ".." / "share" / "hollowhouse" / "scenes"})
        if (fs::exists(candidate / "project.json", ec)) return candidate;
    return fs::path(HH_SOURCE_DIR) / "scenes";
}

namespace {

// Answers requests strictly in turn, one reply line for each line that is not blank. It runs no
// frames by itself; time moves on only through requests such as "step". The end of the input ends
// the game with code 0.
int AutomationLoop(Engine& engine, const AutomationOps& ops) {
    std::string line;
    while (!engine.QuitRequested() && !gStop && std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string reply = ops.HandleLine(engine, line);
        std::fwrite(reply.data(), 1, reply.size(), stdout);
        std::fputc('\n', stdout);
        // The other end may wait for this reply before it sends more, and output to a pipe is
        // buffered, so without the flush both sides could wait for ever.
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

namespace {

// What a running game owns, made in this order and let go in the reverse one.
struct Session {
    // The engine is given a pointer to `prefs` and the window is opened on the engine, so the
    // window must go first and the preferences last. Moving a member changes that order.
    explicit Session(const fs::path& prefsDir) : prefs(prefsDir) {}
    PreferenceStore prefs;
    std::unique_ptr<Engine> engine;
    AutomationOps ops;
    std::unique_ptr<Window> window;
};

}  // namespace

int RunGame(const RunOptions& options, const GameHooks& hooks, const char* argv0) {
    Log::SetQuiet(options.quiet || options.automation);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    fs::path prefsDir = options.prefsDir.empty() ? PreferenceStore::DefaultDirectory() : options.prefsDir;
    // The session is on the heap so that the browser branch can hand it on without moving its
    // members, to which the engine and the window may hold pointers.
    auto session = std::make_unique<Session>(prefsDir);
    PreferenceStore& prefs = session->prefs;

    EngineConfig cfg;
    cfg.headless = options.headless;
    cfg.contentDir = FindContentDir(options, argv0);
    // Headless runs repeat exactly by default, with seed 1; a windowed run differs each time
    // unless --seed was given.
    cfg.seed = options.seedGiven || options.headless
                   ? options.seed
                   : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    session->engine = std::make_unique<Engine>(cfg);
    Engine& engine = *session->engine;
    engine.SetPrefs(&prefs);

    std::string err;
    if (!engine.Scenes().LoadProject(&err)) {
        Log::Error(err);
        return 1;
    }
    SetupEngine(engine, options);
    std::optional<Settings> settings =
        Settings::Load(cfg.contentDir / Settings::kFileName, options.settings, &err);
    if (!settings) {
        Log::Error("settings refused: " + err);
        return 1;
    }
    // The ads system was added before the settings were read, so it gets its fill mode here. This
    // must come before the settings are moved away below.
    if (AdsSystem* ads = AdsSystem::Of(engine)) ads->SetFill(settings->adsFill);
    // Headless runs only log the pages they would open, unless told which opener to run.
    const bool openerNamed = std::getenv(UrlOpener::kProgramEnv) && *std::getenv(UrlOpener::kProgramEnv);
    engine.AddSystem(std::make_unique<SettingsSystem>(std::move(*settings), !options.headless || openerNamed,
                                                      UrlOpener::ProgramFromEnvironment()));
    // The game's own types must be known before the start scene is loaded, as its objects may use
    // them.
    if (hooks.registerTypes) hooks.registerTypes(engine.Types());

    if (!options.headless) {
        session->window = Window::Open(engine, options, &err);
        if (!session->window) {
            Log::Error("cannot open a window (" + err + "); run with --headless where there is no display");
            return 1;
        }
    }
    Window* window = session->window.get();

    std::string start = options.scene;
    // --scene wins over the scene list; an empty name after this means that neither gave one.
    if (start.empty() && !engine.Scenes().SceneList().empty()) start = engine.Scenes().SceneList().front();
    if (start.empty()) {
        Log::Error("the scene list in project.json is empty");
        return 1;
    }
    if (!engine.LoadSceneNow(start, &err)) return 1;

    AutomationOps& ops = session->ops;
    // A browser window serves automation requests as well, so it needs the ops even without
    // --automation.
    if (options.automation || (window && window->RunsAfterMain())) {
        RegisterCoreAutomation(ops, options.frameTime);
        RegisterEngineAutomation(engine, ops);
        // The game comes last, so an op it registers under an existing name replaces the engine's.
        if (hooks.extendAutomation) hooks.extendAutomation(engine, ops);
    }
    int code = 0;
    if (options.automation) {
        code = AutomationLoop(engine, ops);
    } else if (window && window->RunsAfterMain()) {
        // The browser calls the frames from now on; the game lives as long as the page.
        window->ServeAutomation(ops);
        code = window->Loop(options.frames);
        // Loop returns here while the page still calls frames, so the engine, window and ops must
        // outlive this function. The static pointer takes them over; otherwise they would be
        // destroyed at the return.
        static std::unique_ptr<Session> running;
        running = std::move(session);
        return code;
    } else if (window) {
        code = window->Loop(options.frames);
    } else if (hooks.runFrames) {
        // The hook receives no frame limit, so --frames has no effect on it through this call.
        code = hooks.runFrames(engine, options.frameTime);
    } else {
        // With --frames 3 this runs for f = 0, 1 and 2; a negative limit leaves only a quit
        // request or a stop signal to end it.
        for (long long f = 0; (options.frames < 0 || f < options.frames) && !engine.QuitRequested() && !gStop;
             ++f)
            engine.Frame(options.frameTime);
    }
    // An error is logged only if changes are really still unsaved; the exit code stays as it was.
    if (!prefs.Flush() && prefs.HasUnsavedChanges()) Log::Error("the preferences could not be saved at quit");
    return code;
}

}  // namespace hh
