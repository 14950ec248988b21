/*
 * Turns the JSON form of an animation controller into an immutable AnimatorController, or into one
 * error message with a line number. Parse creates the object and hands it to a ControllerParser,
 * whose Run reads parameters, clips, states, the default state and transitions in that order,
 * because each section looks up names the earlier ones stored. Names become indices into the
 * controller's vectors, so those vectors are only appended to while parsing. Object paths from the
 * clips are gathered into one shared target list. A failing step returns false up the whole call
 * chain, and Parse then drops the half-filled controller.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/JsonDoc.h"

namespace hh {

using Json = nlohmann::json;

// These spellings match the ones Parameters accepts in a file, and Condition puts them in its
// messages. The "?" is reached only by a value the switch does not list.
const char* ParameterTypeName(ParameterType type) {
    switch (type) {
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

namespace {


std::string Quoted(std::string_view s) {
    // Appended piecewise: g++ 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string(s).
    std::string out;
    // Room for the text and its two quote marks, so the appends below need at most one allocation.
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

// "" and "." name the animating object; "./A/B" is "A/B". Empty when refused.
bool NormalizePath(std::string_view path, std::string& out, std::string& why) {
    // The object itself is stored as an empty path, so "" and "." give the same target.
    if (path == "." || path.empty()) {
        out.clear();
        return true;
    }
    // Only one leading "./" is dropped. "././A" still starts with "." afterwards and is refused
    // below, and a bare "./" leaves an empty name, which is refused too.
    if (path.starts_with("./")) path.remove_prefix(2);
    out.clear();
    size_t start = 0;
    // The test is <= so that a trailing slash is noticed: for "A/" the second round starts at 2,
    // the size of the path, finds an empty part and refuses it. With < the path would pass as "A".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // The comma expression stores the reason and returns false. By then out may hold the
        // leading part of the path, so a caller may use it only after true.
        if (part.empty()) return why = "a path has names between single '/'", false;
        if (part == "." || part == "..")
            return why = "a path names objects below the Animator's (no '.' or '..')", false;
        if (!out.empty()) out += '/';
        out += part;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

// Reads one controller document, refusing at the first fault.
class ControllerParser {
public:
    // Keeps a view and two pointers without copying, so the label, the document and the error
    // string must outlive the parser. Both doc and error may be null.
    ControllerParser(std::string_view label, const JsonDoc* doc, std::string* error)
        : label_(label), doc_(doc), error_(error) {}

    bool Run(const Json& root, AnimatorController& c);

private:
    bool Fail(const std::string& ptr, const std::string& where, const std::string& what) {
        if (error_) {
            std::string msg(label_);
            if (doc_) msg += ":" + std::to_string(doc_->LineOf(ptr));
            msg += ": ";
            if (!where.empty()) msg += where + ": ";
            msg += what;
            *error_ = std::move(msg);
        }
        return false;
    }
    // Checks that obj is an object and has no key outside the list. It does not ask for any key to
    // be present, so required keys are tested by the caller. Calling it first is what lets callers
    // index obj by key afterwards.
    bool CheckKeys(const Json& obj, const std::string& ptr, const std::string& where,
                   std::initializer_list<const char*> allowed) {
        if (!obj.is_object()) return Fail(ptr, where, "must be written as { ... }");
        for (const auto& item : obj.items()) {
            // A named reference, not a structured binding: clang 14 (the fuzz build) cannot capture those.
            const std::string& key = item.key();
            bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return key == k; });
            if (ok) continue;
            std::string list;
            for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
            return Fail(ptr + "/" + JsonPointerToken(key), where,
                        "unknown key " + Quoted(key) + " (expected " + list + ")");
        }
        return true;
    }
    // Reads an optional number. A missing key is a success that leaves out as it was, so the value
    // the caller put there beforehand is the default. The limit min is itself allowed, and out is
    // written only once the value has passed.
    bool Number(const Json& obj, const char* key, const std::string& ptr, const std::string& where,
                float& out, float min) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) return Fail(ptr + "/" + key, where, Quoted(key) + " must be a number");
        float v = it->get<float>();
        if (v < min) return Fail(ptr + "/" + key, where, Quoted(key) + " must be " + Fmt(min) + " or more");
        out = v;
        return true;
    }
    // Follows the same contract as Number: a missing key succeeds and keeps the caller's value in
    // out. States depends on this for "loop".
    bool Bool(const Json& obj, const char* key, const std::string& ptr, const std::string& where, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(ptr + "/" + key, where, Quoted(key) + " must be true or false");
        out = it->get<bool>();
        return true;
    }
    // Shortens the six decimals of to_string for messages: 0.5 goes from "0.500000" to "0.5", and
    // 10 from "10.000000" to "10." and then "10". The point stops the stripping, so zeros before
    // it survive.
    static std::string Fmt(float v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    bool Parameters(const Json& root, AnimatorController& c);
    bool Clips(const Json& root, AnimatorController& c);
    bool Track(const Json& def, const std::string& ptr, const std::string& where, ClipTrack& track,
               float& lastTime);
    template <class V>
    bool Keys(const Json& def, const std::string& ptr, const std::string& where, bool rotation,
              std::vector<Keyframe<V>>& out);
    bool States(const Json& root, AnimatorController& c);
    bool Transitions(const Json& root, AnimatorController& c);
    bool Condition(const Json& def, const std::string& ptr, const std::string& where,
                   const AnimatorController& c, TransitionCondition& out);
    // Returns the index of a path in the list shared by all clips, adding it when new. Paths and
    // channels are parallel vectors and must grow together. If one clip moves "Door" and another
    // rotates it, both tracks get the same index and the entry's channel bits are the union of the
    // two. Paths must already be normalized, or one object would get two entries.
    int Target(AnimatorController& c, const std::string& path, uint8_t channels) {
        for (size_t i = 0; i < c.targetPaths_.size(); ++i)
            if (c.targetPaths_[i] == path) {
                c.targetChannels_[i] |= channels;
                return static_cast<int>(i);
            }
        c.targetPaths_.push_back(path);
        c.targetChannels_.push_back(channels);
        return static_cast<int>(c.targetPaths_.size() - 1);
    }

    std::string_view label_;
    const JsonDoc* doc_;
    std::string* error_;
};

// Fills c section by section and stops at the first false, which leaves c incomplete.
bool ControllerParser::Run(const Json& root, AnimatorController& c) {
    if (!CheckKeys(root, "", "", {"parameters", "clips", "states", "defaultState", "transitions"}))
        return false;
    // The order matters: States resolves names against the parameters and clips read before it,
    // and both the default state and the transitions need the states.
    if (!Parameters(root, c) || !Clips(root, c) || !States(root, c)) return false;
    auto def = root.find("defaultState");
    if (def == root.end())
        return Fail("", "", "\"defaultState\" is missing (the state the machine starts in)");
    if (!def->is_string()) return Fail("/defaultState", "", "\"defaultState\" must be the name of a state");
    // FindState gives -1 for an unknown name, which the next test turns into an error, so a
    // controller that loads has a valid default state index.
    c.defaultState_ = c.FindState(def->get<std::string>());
    if (c.defaultState_ < 0)
        return Fail("/defaultState", "",
                    "\"defaultState\" names no state: " + Quoted(def->get<std::string>()));
    return Transitions(root, c);
}

// Accepts a short form, "open": "bool", and a long form, "speed": {"type": "float", "default": 1}.
// The section may be missing. Conditions and states refer to a parameter by its position in
// parameters_.
bool ControllerParser::Parameters(const Json& root, AnimatorController& c) {
    auto it = root.find("parameters");
    if (it == root.end()) return true;
    if (!it->is_object()) return Fail("/parameters", "", "\"parameters\" must map names to types");
    for (auto& [name, value] : it->items()) {
        std::string ptr = "/parameters/" + JsonPointerToken(name);
        std::string where = "parameter " + Quoted(name);
        if (name.empty()) return Fail(ptr, "", "a parameter needs a name");
        ParameterDef p;
        p.name = name;
        // Both pointers refer into the JSON document. The short form uses the value itself as the
        // type; defaultJ stays null when no default is written, and ParameterDef's own initial
        // values then stand.
        const Json* typeJ = &value;
        const Json* defaultJ = nullptr;
        if (value.is_object()) {
            if (!CheckKeys(value, ptr, where, {"type", "default"})) return false;
            auto t = value.find("type");
            if (t == value.end()) return Fail(ptr, where, "\"type\" is missing");
            typeJ = &*t;
            if (auto d = value.find("default"); d != value.end()) defaultJ = &*d;
        }
        if (!typeJ->is_string())
            return Fail(ptr, where, "the type must be \"bool\", \"float\", \"int\" or \"trigger\"");
        std::string type = typeJ->get<std::string>();
        if (type == "bool")
            p.type = ParameterType::Bool;
        else if (type == "float")
            p.type = ParameterType::Float;
        else if (type == "int")
            p.type = ParameterType::Int;
        else if (type == "trigger")
            p.type = ParameterType::Trigger;
        else
            return Fail(ptr, where, "unknown type " + Quoted(type) + " (bool, float, int or trigger)");
        if (defaultJ) {
            std::string dptr = ptr + "/default";
            switch (p.type) {
                case ParameterType::Bool:
                    if (!defaultJ->is_boolean())
                        return Fail(dptr, where, "the default of a bool is true or false");
                    p.defaultBool = defaultJ->get<bool>();
                    break;
                case ParameterType::Float:
                    // Any JSON number will do here, so 1 is a valid default for a float. The int
                    // case below is stricter: it takes 1 but refuses 1.0, which JSON parsing
                    // stores as a floating-point number.
                    if (!defaultJ->is_number())
                        return Fail(dptr, where, "the default of a float is a number");
                    p.defaultFloat = defaultJ->get<float>();
                    break;
                case ParameterType::Int:
                    if (!defaultJ->is_number_integer())
                        return Fail(dptr, where, "the default of an int is a whole number");
                    p.defaultInt = defaultJ->get<int>();
                    break;
                case ParameterType::Trigger:
                    return Fail(dptr, where, "a trigger has no default (it starts unset)");
            }
        }
        c.parameters_.push_back(std::move(p));
    }
    return true;
}

// Reads one channel's key list into out, which must be empty on entry because the first key would
// otherwise be compared with a leftover. The flag rotation has to agree with V: it admits four
// numbers and picks the message text, while the type picks the conversion.
template <class V>
bool ControllerParser::Keys(const Json& def, const std::string& ptr, const std::string& where, bool rotation,
                            std::vector<Keyframe<V>>& out) {
    const char* shape = rotation ? "[time, [x, y, z] in degrees or [x, y, z, w]]" : "[time, [x, y, z]]";
    if (!def.is_array() || def.empty())
        return Fail(ptr, where, std::string("keys are a non-empty list of ") + shape);
    for (size_t i = 0; i < def.size(); ++i) {
        const Json& k = def[i];
        std::string kptr = ptr + "/" + std::to_string(i);
        std::string kwhere = where + ": key " + std::to_string(i + 1);
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_array())
            return Fail(kptr, kwhere, std::string("a key is ") + shape);
        float t = k[0].get<float>();
        if (t < 0.0f) return Fail(kptr, kwhere, "a key's time cannot be negative");
        // Times must rise strictly, so 0, 0.5, 0.5 is refused at the third key. This makes the
        // last key the latest one, which Track relies on when it works out the clip's end.
        if (!out.empty() && t <= out.back().time)
            return Fail(kptr, kwhere,
                        "key times must rise (" + Fmt(t) + " s after " + Fmt(out.back().time) + " s)");
        const Json& v = k[1];
        size_t n = v.size();
        bool sizeOk = n == 3 || (rotation && n == 4);
        bool numbers = std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); });
        if (!sizeOk || !numbers) return Fail(kptr, kwhere, std::string("a key is ") + shape);
        Keyframe<V> key;
        key.time = t;
        // Decided at compile time, since the quaternion assignments in this branch would not
        // compile for a Vec3 key.
        if constexpr (std::is_same_v<V, Quat>) {
            if (n == 4) {
                // The file writes w last, but the Quat constructor takes it first, hence v[3] in
                // front.
                Quat q(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
                // A quaternion this short has no usable direction to normalize. Other lengths are
                // accepted and scaled to one, so [0, 0, 0, 2] is stored as [0, 0, 0, 1].
                if (glm::length(q) < 1e-6f) return Fail(kptr, kwhere, "a rotation quaternion cannot be zero");
                key.value = glm::normalize(q);
            } else {
                key.value = FromEulerDegrees(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
            }
        } else {
            key.value = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        }
        out.push_back(key);
    }
    return true;
}

// Reads the keys of one object in a clip. On entry track.ease already holds the clip's ease, which
// a track's own "ease" replaces. lastTime is shared by the clip's tracks and is only ever raised
// here.
bool ControllerParser::Track(const Json& def, const std::string& ptr, const std::string& where,
                             ClipTrack& track, float& lastTime) {
    if (!CheckKeys(def, ptr, where, {"position", "rotation", "scale", "ease"})) return false;
    if (auto e = def.find("ease"); e != def.end()) {
        // Comparing a JSON value of another type with a string gives false, so "ease": 1 ends in
        // the error below without a separate type test.
        if (*e == "linear")
            track.ease = Ease::Linear;
        else if (*e == "smooth")
            track.ease = Ease::Smooth;
        else
            return Fail(ptr + "/ease", where, "\"ease\" is \"linear\" or \"smooth\"");
    }
    if (auto k = def.find("position"); k != def.end())
        if (!Keys(*k, ptr + "/position", where + ": position", false, track.position)) return false;
    if (auto k = def.find("rotation"); k != def.end())
        if (!Keys(*k, ptr + "/rotation", where + ": rotation", true, track.rotation)) return false;
    if (auto k = def.find("scale"); k != def.end())
        if (!Keys(*k, ptr + "/scale", where + ": scale", false, track.scale)) return false;
    // Keys has already refused empty lists, so no channels here means that none of the three keys
    // was written.
    if (track.Channels() == 0)
        return Fail(ptr, where, "a track needs \"position\", \"rotation\" or \"scale\" keys");
    // The last key of each list is its latest, as Keys enforces rising times. With position ending
    // at 1 s and rotation at 1.5 s, lastTime becomes at least 1.5.
    if (!track.position.empty()) lastTime = std::max(lastTime, track.position.back().time);
    if (!track.rotation.empty()) lastTime = std::max(lastTime, track.rotation.back().time);
    if (!track.scale.empty()) lastTime = std::max(lastTime, track.scale.back().time);
    return true;
}

// Reads each clip with its tracks and registers the animated objects through Target. The section
// may be missing, but a state needs a clip, so States would then fail.
bool ControllerParser::Clips(const Json& root, AnimatorController& c) {
    auto it = root.find("clips");
    if (it == root.end()) return true;
    if (!it->is_object()) return Fail("/clips", "", "\"clips\" must map clip names to clips");
    for (auto& [name, def] : it->items()) {
        std::string ptr = "/clips/" + JsonPointerToken(name);
        std::string where = "clip " + Quoted(name);
        if (name.empty()) return Fail(ptr, "", "a clip needs a name");
        if (!CheckKeys(def, ptr, where, {"length", "loop", "ease", "additive", "tracks"})) return false;
        AnimationClip clip;
        clip.name = name;
        // Marks "no length written". The value cannot come from the file, because Number refuses
        // anything below 0.
        float length = -1.0f;
        if (!Number(def, "length", ptr, where, length, 0.0f) || !Bool(def, "loop", ptr, where, clip.loop) ||
            !Bool(def, "additive", ptr, where, clip.additive))
            return false;
        // The clip's ease is the default copied into each track before Track reads it, so it has
        // to be settled before the loop.
        Ease ease = Ease::Linear;
        if (auto e = def.find("ease"); e != def.end()) {
            if (*e == "linear")
                ease = Ease::Linear;
            else if (*e == "smooth")
                ease = Ease::Smooth;
            else
                return Fail(ptr + "/ease", where, "\"ease\" is \"linear\" or \"smooth\"");
        }
        auto tracks = def.find("tracks");
        if (tracks == def.end()) return Fail(ptr, where, "\"tracks\" is missing (object path -> keys)");
        if (!tracks->is_object())
            return Fail(ptr + "/tracks", where, "\"tracks\" must map object paths to keys");
        float lastTime = 0.0f;
        // Holds normalized paths, so "A" and "./A" in one clip count as the same object and the
        // second is refused.
        std::vector<std::string> seen;
        for (auto& [path, tdef] : tracks->items()) {
            std::string tptr = ptr + "/tracks/" + JsonPointerToken(path);
            std::string twhere = where + ": track " + Quoted(path);
            std::string norm, why;
            if (!NormalizePath(path, norm, why)) return Fail(tptr, twhere, why);
            if (std::find(seen.begin(), seen.end(), norm) != seen.end())
                return Fail(tptr, twhere, "another track of this clip animates the same object");
            seen.push_back(norm);
            ClipTrack track;
            track.ease = ease;
            if (!Track(tdef, tptr, twhere, track, lastTime)) return false;
            // Has to follow Track, because Channels() reflects the key lists that were just read.
            track.target = Target(c, norm, track.Channels());
            clip.tracks.push_back(std::move(track));
        }
        // A written length may exceed the last key but not cut it off: with a last key at 1.5 s, 2
        // is accepted and 1 is refused.
        if (length >= 0.0f && length < lastTime)
            return Fail(
                ptr + "/length", where,
                "\"length\" " + Fmt(length) + " s is shorter than its last key at " + Fmt(lastTime) + " s");
        // Without "length" the clip ends at its last key. That gives 0 when every key is at time 0
        // or "tracks" is empty, so a clip length of zero is a valid result.
        clip.length = length >= 0.0f ? length : lastTime;
        c.clips_.push_back(std::move(clip));
    }
    return true;
}

// Reads the states in two passes over the same JSON object, first the names and then the contents.
// At least one state is required.
bool ControllerParser::States(const Json& root, AnimatorController& c) {
    auto it = root.find("states");
    if (it == root.end() || !it->is_object() || it->empty())
        return Fail(it == root.end() ? "" : "/states", "",
                    "\"states\" must map state names to states (at least one)");
    // Names first, so that nothing depends on the order states are written in.
    for (auto& [name, def] : it->items()) {
        StateDef s;
        s.name = name;
        c.states_.push_back(std::move(s));
    }
    // Both passes walk the object in the same order, so this counter pairs each definition with
    // the entry made for its name. The second pass adds no states, which keeps the reference s
    // valid.
    size_t index = 0;
    for (auto& [name, def] : it->items()) {
        StateDef& s = c.states_[index++];
        std::string ptr = "/states/" + JsonPointerToken(name);
        std::string where = "state " + Quoted(name);
        // The name "*" is reserved because Transitions reads it as "any state" in "from".
        if (name.empty() || name == "*") return Fail(ptr, "", "a state needs a name other than \"*\"");
        if (!CheckKeys(def, ptr, where, {"clip", "blend", "speed", "speedParameter", "loop"})) return false;
        bool hasClip = def.contains("clip"), hasBlend = def.contains("blend");
        // Equal flags mean that both keys or neither were written, so this one test covers both
        // mistakes.
        if (hasClip == hasBlend) return Fail(ptr, where, "a state plays either a \"clip\" or a \"blend\"");
        if (!Number(def, "speed", ptr, where, s.speed, 0.0f)) return false;
        if (auto sp = def.find("speedParameter"); sp != def.end()) {
            // A value that is not a string is treated like an unknown name. The p < 0 test has to
            // come first in the condition below, since -1 must not be used as an index.
            int p = sp->is_string() ? c.FindParameter(sp->get<std::string>()) : -1;
            if (p < 0 || c.parameters_[static_cast<size_t>(p)].type != ParameterType::Float)
                return Fail(ptr + "/speedParameter", where, "\"speedParameter\" must name a float parameter");
            s.speedParameter = p;
        }
        // The clip that supplies the state's default for "loop": the clip itself, or the first
        // motion of a blend.
        int firstClip = -1;
        if (hasClip) {
            const Json& cj = def["clip"];
            s.clip = cj.is_string() ? c.FindClip(cj.get<std::string>()) : -1;
            if (s.clip < 0)
                return Fail(ptr + "/clip", where,
                            "no clip named " + (cj.is_string() ? Quoted(cj.get<std::string>()) : cj.dump()));
            firstClip = s.clip;
        } else {
            const Json& b = def["blend"];
            std::string bptr = ptr + "/blend";
            std::string bwhere = where + ": blend";
            if (!CheckKeys(b, bptr, bwhere, {"parameter", "motions", "matchSpeed"})) return false;
            auto pj = b.find("parameter");
            int p = pj != b.end() && pj->is_string() ? c.FindParameter(pj->get<std::string>()) : -1;
            if (p < 0 || c.parameters_[static_cast<size_t>(p)].type != ParameterType::Float)
                return Fail(bptr, bwhere, "\"parameter\" must name a float parameter");
            s.blendParameter = p;
            if (!Bool(b, "matchSpeed", bptr, bwhere, s.matchSpeed)) return false;
            auto mj = b.find("motions");
            if (mj == b.end() || !mj->is_array() || mj->empty())
                return Fail(bptr, bwhere, "\"motions\" must list {\"clip\", \"threshold\"} pairs");
            for (size_t i = 0; i < mj->size(); ++i) {
                const Json& m = (*mj)[i];
                std::string mptr = bptr + "/motions/" + std::to_string(i);
                std::string mwhere = bwhere + ": motion " + std::to_string(i + 1);
                if (!CheckKeys(m, mptr, mwhere, {"clip", "threshold"})) return false;
                BlendMotion motion;
                auto clipJ = m.find("clip");
                motion.clip =
                    clipJ != m.end() && clipJ->is_string() ? c.FindClip(clipJ->get<std::string>()) : -1;
                if (motion.clip < 0)
                    return Fail(mptr, mwhere, "\"clip\" must name a clip of this controller");
                auto th = m.find("threshold");
                if (th == m.end() || !th->is_number())
                    return Fail(mptr, mwhere, "\"threshold\" must be a number");
                motion.threshold = th->get<float>();
                // Thresholds must rise strictly, so 0, 1.5, 1.5 fails at the third motion. The
                // motions are therefore stored in ascending order with no two at the same
                // position.
                if (!s.motions.empty() && motion.threshold <= s.motions.back().threshold)
                    return Fail(mptr + "/threshold", mwhere,
                                "thresholds must rise from one motion to the next");
                s.motions.push_back(motion);
            }
            firstClip = s.motions.front().clip;
        }
        // Must come before the Bool call, which overwrites the value only if the state has its own
        // "loop". In a blend the loop settings of the later motions' clips play no part.
        s.loop = c.clips_[static_cast<size_t>(firstClip)].loop;
        if (!Bool(def, "loop", ptr, where, s.loop)) return false;
    }
    return true;
}

// Resolves one condition to a parameter index, an operator and a value to compare with. The type
// of the parameter decides which tests are allowed, so the parameter is looked up first.
bool ControllerParser::Condition(const Json& def, const std::string& ptr, const std::string& where,
                                 const AnimatorController& c, TransitionCondition& out) {
    if (!CheckKeys(def, ptr, where, {"parameter", "is", "greater", "less", "equals", "notEquals"}))
        return false;
    auto pj = def.find("parameter");
    if (pj == def.end() || !pj->is_string()) return Fail(ptr, where, "\"parameter\" must name a parameter");
    out.parameter = c.FindParameter(pj->get<std::string>());
    if (out.parameter < 0)
        return Fail(ptr + "/parameter", where,
                    "the controller has no parameter " + Quoted(pj->get<std::string>()));
    const ParameterDef& p = c.parameters_[static_cast<size_t>(out.parameter)];
    // Collects each key other than "parameter". A trigger must have none and the other types
    // exactly one, so {"parameter": "speed", "greater": 1, "less": 3} is refused.
    std::vector<std::string> ops;
    for (auto& [key, value] : def.items())
        if (key != "parameter") ops.push_back(key);
    std::string pwhere = where + " on " + ParameterTypeName(p.type) + " " + Quoted(p.name);
    if (p.type == ParameterType::Trigger) {
        if (!ops.empty()) return Fail(ptr, pwhere, "a trigger condition is just {\"parameter\": name}");
        out.op = ConditionOp::TriggerSet;
        return true;
    }
    if (ops.size() != 1) return Fail(ptr, pwhere, "a condition has exactly one test besides \"parameter\"");
    const std::string& op = ops.front();
    // Indexing a const JSON object requires the key to exist; op was taken from def itself, and
    // the size test above guarantees there is one.
    const Json& v = def[op];
    std::string vptr = ptr + "/" + op;
    switch (p.type) {
        case ParameterType::Bool:
            if (op != "is" || !v.is_boolean())
                return Fail(vptr, pwhere, "a bool is tested with \"is\": true or false");
            // The wanted value is folded into the operator, so a bool condition needs no stored
            // value.
            out.op = v.get<bool>() ? ConditionOp::IsTrue : ConditionOp::IsFalse;
            return true;
        case ParameterType::Float:
            // A whole number is accepted as the limit of a float. Equality tests are refused for
            // floats and exist only for ints.
            if ((op != "greater" && op != "less") || !v.is_number())
                return Fail(vptr, pwhere, "a float is tested with \"greater\" or \"less\" and a number");
            out.op = op == "greater" ? ConditionOp::Greater : ConditionOp::Less;
            out.floatValue = v.get<float>();
            return true;
        case ParameterType::Int:
            // CheckKeys has limited the test to five names, so once "is" is ruled out four remain.
            // That is why the chain below can end in Less without comparing the name.
            if (op == "is" || !v.is_number_integer())
                return Fail(vptr, pwhere,
                            "an int is tested with \"equals\", \"notEquals\", \"greater\" or \"less\" and a "
                            "whole number");
            out.op = op == "equals"      ? ConditionOp::Equals
                     : op == "notEquals" ? ConditionOp::NotEquals
                     : op == "greater"   ? ConditionOp::Greater
                                         : ConditionOp::Less;
            out.intValue = v.get<int>();
            return true;
        // Not reached, since triggers returned before the switch; the case keeps the list of types
        // complete.
        case ParameterType::Trigger:
            break;
    }
    return false;
}

// Reads the transitions in list order and files the index of each under its source state or under
// the any-state list. The section may be missing, which leaves the machine in its default state.
bool ControllerParser::Transitions(const Json& root, AnimatorController& c) {
    auto it = root.find("transitions");
    if (it == root.end()) return true;
    if (!it->is_array()) return Fail("/transitions", "", "\"transitions\" must be a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& def = (*it)[i];
        std::string ptr = "/transitions/" + std::to_string(i);
        // Messages count from 1 while JSON pointers count from 0: "transition #1" is
        // /transitions/0.
        std::string where = "transition #" + std::to_string(i + 1);
        if (!CheckKeys(def, ptr, where,
                       {"from", "to", "conditions", "duration", "exitTime", "startAt", "toSelf"}))
            return false;
        auto from = def.find("from");
        auto to = def.find("to");
        if (from == def.end() || !from->is_string())
            return Fail(ptr, where, "\"from\" must name a state, or be \"*\" for any state");
        if (to == def.end() || !to->is_string()) return Fail(ptr, where, "\"to\" must name a state");
        std::string fromName = from->get<std::string>(), toName = to->get<std::string>();
        where += " (" + fromName + " -> " + toName + ")";
        TransitionDef t;
        // For "*" the source keeps the initial value of TransitionDef, which the checks below
        // compare with kAnyState.
        if (fromName != "*") {
            t.from = c.FindState(fromName);
            if (t.from < 0) return Fail(ptr + "/from", where, "no state named " + Quoted(fromName));
        }
        t.to = c.FindState(toName);
        if (t.to < 0) return Fail(ptr + "/to", where, "no state named " + Quoted(toName));
        if (!Number(def, "duration", ptr, where, t.duration, 0.0f)) return false;
        // The separate flag records that the key was written, so an exit time of 0 differs from
        // none. There is no upper limit.
        if (def.contains("exitTime")) {
            if (t.from == TransitionDef::kAnyState)
                return Fail(ptr + "/exitTime", where, "a transition from any state has no exit time");
            if (!Number(def, "exitTime", ptr, where, t.exitTime, 0.0f)) return false;
            t.hasExitTime = true;
        }
        if (auto s = def.find("startAt"); s != def.end()) {
            if (*s == "mirror") {
                // "mirror" only sets a flag here, and startAt keeps its initial value. In the next
                // branch the type test comes first, because get<float> throws on a string.
                t.mirrorStart = true;
            } else if (!s->is_number() || s->get<float>() < 0.0f || s->get<float>() > 1.0f) {
                return Fail(ptr + "/startAt", where, "\"startAt\" is a normalized time 0..1 or \"mirror\"");
            } else {
                t.startAt = s->get<float>();
            }
        }
        if (def.contains("toSelf")) {
            // The key is refused for a named source state even when its value is false.
            if (t.from != TransitionDef::kAnyState)
                return Fail(ptr + "/toSelf", where,
                            "\"toSelf\" belongs to transitions from any state (\"*\")");
            if (!Bool(def, "toSelf", ptr, where, t.toSelf)) return false;
        }
        if (auto cj = def.find("conditions"); cj != def.end()) {
            if (!cj->is_array()) return Fail(ptr + "/conditions", where, "\"conditions\" must be a list");
            for (size_t k = 0; k < cj->size(); ++k) {
                TransitionCondition cond;
                if (!Condition((*cj)[k], ptr + "/conditions/" + std::to_string(k),
                               where + ": condition " + std::to_string(k + 1), c, cond))
                    return false;
                t.conditions.push_back(cond);
            }
        }
        // An empty "conditions" list counts the same as a missing one. An exit time alone is
        // enough, and so is a condition alone.
        if (t.conditions.empty() && !t.hasExitTime)
            return Fail(ptr, where,
                        "a transition needs a condition or an exit time (it would fire every frame)");
        // Taken before the push_back at the end of the loop, so it is the position this transition
        // will have. Nothing may be added to transitions_ in between.
        int index = static_cast<int>(c.transitions_.size());
        if (t.from == TransitionDef::kAnyState)
            c.anyTransitions_.push_back(index);
        else
            c.states_[static_cast<size_t>(t.from)].transitions.push_back(index);
        c.transitions_.push_back(std::move(t));
    }
    return true;
}

// Returns the finished controller as const, or null with the reason in error if one was given. On
// success error is not touched, so the returned pointer is what tells the outcome. The label and
// doc are used only during the call.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& root, std::string name,
                                                                    std::string_view label,
                                                                    const JsonDoc* doc, std::string* error) {
    auto c = std::make_shared<AnimatorController>();
    c->name_ = std::move(name);
    ControllerParser parser(label, doc, error);
    if (!parser.Run(root, *c)) return nullptr;
    return c;
}

// Exact, case-sensitive match by linear search; -1 when there is none. It also serves during
// parsing, when it sees just the parameters stored so far.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Usable for all states as soon as the first pass of States has stored the names. "*" gives -1 in
// a loaded controller, because no state may have that name.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The result is the index that StateDef and BlendMotion store as their clip, so callers must test
// for -1 before indexing clips_ with it.
int AnimatorController::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace hh
