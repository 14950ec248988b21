// Parse time of a large scene through JsonDoc (positions recorded) against nlohmann::json::parse
// (none), and the cost of LineOf. The scene is generated: 2,000 objects with transforms and
// components, pretty-printed with comments, about 1 MB. Prints one JSON line; times in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/JsonDoc.h"

namespace {

std::string MakeScene(int objectCount) {
    std::string text =
        "// generated scene for the parse benchmark\n{\n  \"name\": \"Bench\",\n  \"objects\": [\n";
    char buf[1024];
    for (int i = 0; i < objectCount; ++i) {
        const double x = i * 0.37, z = -i * 1.25;
        std::snprintf(
            buf, sizeof buf,
            "    {\n"
            "      \"name\": \"Crate %d\", \"tag\": \"Prop\", \"layer\": %d, \"active\": %s,\n"
            "      /* placed by hand */\n"
            "      \"transform\": {\n"
            "        \"position\": [%.3f, 0.0, %.3f],\n"
            "        \"rotation\": [0.0, %.4f, 0.0, 0.7071],\n"
            "        \"scale\": [1, 1, 1]\n"
            "      },\n"
            "      \"children\": [],\n"
            "      \"components\": [\n"
            "        {\"type\": \"BoxCollider\", \"size\": [1.0, 1.0, 1.0], \"center\": [0, 0.5, 0], "
            "\"isTrigger\": false},\n"
            "        {\"type\": \"MeshRenderer\", \"mesh\": \"crate\", \"material\": \"wood_%d\", "
            "\"castShadows\": true},\n"
            "        {\"type\": \"Pickup\", \"staminaMax\": %d, \"sound\": \"pickup\", \"message\": "
            "\"Caf\\u00e9 crate \\u2014 %d\", \"target\": \"/objects/%d\"}\n"
            "      ]\n"
            "    }%s\n",
            i, i % 8, i % 5 ? "true" : "false", x, z, 0.7071 - i * 1e-4, i % 7, 100 + i, i,
            (i * 7919) % objectCount, i + 1 < objectCount ? "," : "");
        text += buf;
    }
    text += "  ]\n}\n";
    return text;
}

struct Timing {
    std::vector<double> parse;  // ms, sorted
    std::vector<double> free;   // ms, sorted
};

double Ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Parse and free are timed apart. glibc defers merging freed small blocks until the next large
// request, which would otherwise land inside the following parse; the 4 KiB request after each free
// makes that merge happen there, so it is counted as part of freeing, where it belongs.
template <typename Tree, typename ParseFn>
Timing Measure(int runs, ParseFn&& parse) {
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::optional<Tree> tree = parse();
        const auto t1 = std::chrono::steady_clock::now();
        if (!tree) std::exit(1);
        tree.reset();
        void* volatile settle = std::malloc(4096);  // volatile: the compiler may not drop the pair
        std::free(settle);
        const auto t2 = std::chrono::steady_clock::now();
        timing.parse.push_back(Ms(t0, t1));
        timing.free.push_back(Ms(t1, t2));
    }
    std::sort(timing.parse.begin(), timing.parse.end());
    std::sort(timing.free.begin(), timing.free.end());
    return timing;
}

double Median(const std::vector<double>& sorted) {
    return sorted[sorted.size() / 2];
}

template <typename F>
std::vector<double> Time(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        ms.push_back(Ms(start, std::chrono::steady_clock::now()));
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

}  // namespace

int main() {
    constexpr int kObjects = 2000;
    constexpr int kRuns = 40;
    const std::string scene = MakeScene(kObjects);

    const Timing doc = Measure<hh::JsonDoc>(kRuns, [&] {
        hh::JsonError error;
        std::optional<hh::JsonDoc> parsed = hh::JsonDoc::Parse(scene, &error);
        if (!parsed) std::fprintf(stderr, "%s\n", hh::FormatJsonError("bench", error).c_str());
        return parsed;
    });
    const Timing reference = Measure<nlohmann::json>(kRuns, [&] {
        return std::optional<nlohmann::json>(nlohmann::json::parse(scene, nullptr, true, true));
    });

    const std::optional<hh::JsonDoc> parsed = hh::JsonDoc::Parse(scene, nullptr);
    std::vector<std::string> pointers;
    for (int i = 0; i < kObjects; ++i)
        pointers.push_back("/objects/" + std::to_string(i) + "/components/2/staminaMax");
    long lineSum = 0;
    const std::vector<double> lookups = Time(kRuns, [&] {
        for (const std::string& pointer : pointers) lineSum += parsed->LineOf(pointer);
    });

    std::printf(
        "{\"bench\": \"JsonDocParse\", \"bytes\": %zu, \"objects\": %d, \"runs\": %d, "
        "\"jsondoc_parse_ms_min\": %.3f, \"jsondoc_parse_ms_median\": %.3f, \"jsondoc_free_ms_median\": "
        "%.3f, "
        "\"nlohmann_parse_ms_min\": %.3f, \"nlohmann_parse_ms_median\": %.3f, \"nlohmann_free_ms_median\": "
        "%.3f, "
        "\"lineof_us_per_call_median\": %.3f, \"checksum\": %ld}\n",
        scene.size(), kObjects, kRuns, doc.parse.front(), Median(doc.parse), Median(doc.free),
        reference.parse.front(), Median(reference.parse), Median(reference.free),
        Median(lookups) * 1000.0 / kObjects, lineSum / kRuns);
    return 0;
}
