/*
 * Turns JSON text from content files or registered strings into scene objects, and keeps the
 * project's scene list and a cache of parsed prefabs. SceneLibrary finds and parses a scene's
 * text, then hands the document to a SceneBuilder. The builder works in two passes: it first
 * creates every object and component while queueing the field values, then sets the fields in
 * queue order, so a reference may name an object that comes later in the file. The first failure
 * stops the build and is reported with the file and line it came from.
 */
#include "engine/core/SceneLibrary.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/JsonDoc.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

namespace fs = std::filesystem;

// One parsed prefab, either cached by the library or declared inside a scene. The builder reads
// its definition through doc and pointer, so both must stay valid until the queued fields are set.
struct SceneLibrary::Prefab {
    std::string name;
    std::string file;
    // Owns the document for a library prefab. For one declared inside a scene it is a non-owning
    // handle to the scene's own document, which the caller of Run keeps alive.
    std::shared_ptr<JsonDoc> doc;
    std::string pointer;  // JSON pointer of the prefab's object definition
};

namespace {
std::optional<JsonDoc> ParseDoc(std::string_view text, std::string_view file, std::string* error) {
    JsonError je;
    auto doc = JsonDoc::Parse(text, &je);
    if (!doc && error) *error = FormatJsonError(file, je);
    return doc;
}
}  // namespace

// Builds one scene's objects from its document (and the prefabs it uses).
class SceneBuilder {
public:
    SceneBuilder(Engine& engine, SceneLibrary& lib) : engine_(engine), lib_(lib) {}

    // The document and file label that a JSON pointer belongs to. It travels with the definition,
    // so a fault inside a prefab is reported at the prefab's line and not at the line of the scene
    // that uses it.
    struct Source {
        const JsonDoc* doc = nullptr;
        std::string file;
    };

    // Call this once per builder: the queue, the inline prefabs and the recorded failure are never
    // cleared. The document must outlive the call, since queued values point into it.
    bool Run(const JsonDoc& doc, const std::string& file, BuiltScene& out, std::string* error);

private:
    // A field value waiting for the second pass. The component is owned by an object under
    // construction and the value by a JSON document, so both pointers hold only while the build's
    // objects and documents live. The source is a copy, as prefab sources are locals of
    // BuildObject.
    struct Assignment {
        Component* component;
        const FieldInfo* field;
        const Json* value;
        Source source;
        std::string pointer;
    };

    // Records the first failure only and always returns false, so callers can return its result
    // directly. Outer calls then pass on false or null without replacing the more exact inner
    // message. A pointer to a missing member gives the line of the nearest enclosing value.
    bool Fail(const Source& s, const std::string& pointer, const SceneObject* obj, const std::string& what) {
        if (failed_) return false;
        failed_ = true;
        int line = s.doc ? s.doc->LineOf(pointer) : 0;
        error_ = s.file + ":" + std::to_string(line) + ": ";
        if (obj) error_ += "object \"" + obj->Path() + "\": ";
        error_ += what;
        return false;
    }

    // Builds one object with its children, calling itself for a prefab's definition and, through
    // ApplyProps, for each child. Returns null once a failure has been recorded. The caller must
    // put the result into the roots or the parent's children.
    std::unique_ptr<SceneObject> BuildObject(const Json& def, const Source& src, const std::string& ptr,
                                             SceneObject* parent);
    // Sets only what def mentions, so the same code fills a new object and changes a prefab
    // instance. The instance flag becomes merge in ApplyComponents.
    bool ApplyProps(SceneObject& obj, const Json& def, const Source& src, const std::string& ptr, bool instance);
    // With merge, an entry changes the first component of its type that the object already has;
    // without it, each entry adds a component, so a plain object may list one type twice.
    bool ApplyComponents(SceneObject& obj, const Json& list, const Source& src, const std::string& ptr,
                         bool merge);
    SceneObject* Resolve(std::string_view path, SceneObject* self) const;

    Engine& engine_;
    SceneLibrary& lib_;
    // Points at the output's root list for the length of Run, so that Resolve can search the new
    // objects before they join the engine's scene.
    std::vector<std::unique_ptr<SceneObject>>* roots_ = nullptr;
    std::vector<Assignment> assignments_;
    // Names of the prefabs being expanded now, outermost first; used to stop a prefab that
    // contains itself.
    std::vector<std::string> prefabStack_;
    std::map<std::string, SceneLibrary::Prefab, std::less<>> inlinePrefabs_;
    bool failed_ = false;
    std::string error_;
};

// Finds the object a reference names. Paths starting with "." or ".." steps are looked up from
// self and have no fallback; others start at a root of the new scene, then try the engine's
// existing objects.
SceneObject* SceneBuilder::Resolve(std::string_view path, SceneObject* self) const {
    if (self && (path == "." || path == ".." || path.starts_with("./") || path.starts_with("../")))
        return self->FindChild(path);
    if (path.starts_with('/')) path.remove_prefix(1);
    // For "/Level/Door" the slash is dropped, "Level" picks the root and "Door" is looked up below
    // it. Without a further slash, find gives npos, substr takes the whole path and the root
    // itself is the answer.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& r : *roots_) {
        if (r->Name() != rootName) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so a root lacking the child does not end the search; the next
        // one with that name is tried.
        if (SceneObject* o = r->FindChild(path.substr(slash + 1))) return o;
    }
    return engine_.FindPath(path);  // objects that survived from an earlier scene
}

// The keys BuildObject accepts. Its error message spells out the same list, so change both
// together.
static const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position", "rotation",
                                          "scale",    "components", "children", "prefab", "overrides"};

std::unique_ptr<SceneObject> SceneBuilder::BuildObject(const Json& def, const Source& src, const std::string& ptr,
                                                       SceneObject* parent) {
    if (!def.is_object()) {
        Fail(src, ptr, parent, "an object must be written as { ... }");
        return nullptr;
    }
    // Unknown keys are refused before anything is built, so a misspelt key is an error and not a
    // silently missing setting.
    for (auto& [key, value] : def.items()) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || key == k;
        if (!known) {
            Fail(src, ptr + "/" + JsonPointerToken(key), parent,
                 "unknown key \"" + key +
                     "\" (an object has name, tag, layer, active, position, rotation, scale, components, "
                     "children, prefab, overrides)");
            return nullptr;
        }
    }
    std::unique_ptr<SceneObject> obj;
    if (auto it = def.find("prefab"); it != def.end()) {
        if (!it->is_string()) {
            Fail(src, ptr + "/prefab", parent, "\"prefab\" must be the name of a prefab");
            return nullptr;
        }
        std::string name = it->get<std::string>();
        // If A uses B and B uses A, the stack holds A and B when the second A is met, and the
        // build stops there and not in endless recursion. Using one prefab twice side by side is
        // fine, as its name is popped after each expansion.
        for (auto& p : prefabStack_)
            if (p == name) {
                Fail(src, ptr + "/prefab", parent, "prefab \"" + name + "\" contains itself");
                return nullptr;
            }
        const SceneLibrary::Prefab* prefab = nullptr;
        // A prefab declared in the scene is tried first; Run has already refused one whose name
        // the library also finds.
        if (auto ip = inlinePrefabs_.find(name); ip != inlinePrefabs_.end()) {
            prefab = &ip->second;
        } else {
            std::string perr;
            prefab = lib_.FindPrefab(name, &perr);
            if (!prefab) {
                Fail(src, ptr + "/prefab", parent, perr);
                return nullptr;
            }
        }
        prefabStack_.push_back(name);
        // From here down the recursion, positions refer to the prefab's own document. The
        // instance's changes below go back to src, the document that uses the prefab.
        Source psrc{prefab->doc.get(), prefab->file};
        const Json& pdef = prefab->doc->Root().at(Json::json_pointer(prefab->pointer));
        obj = BuildObject(pdef, psrc, prefab->pointer, parent);
        // Popped before the failure check, so the stack is balanced on both outcomes.
        prefabStack_.pop_back();
        if (!obj) return nullptr;
        // The instance's own keys go on top of the finished prefab. Its fields are queued after
        // the prefab's and the overrides' after both, and the queue runs in order: with speed 1 in
        // the prefab, 2 on the instance and 3 in an override of the root, 3 is set last and stays.
        if (!ApplyProps(*obj, def, src, ptr, true)) return nullptr;
        if (auto ov = def.find("overrides"); ov != def.end()) {
            if (!ov->is_object()) {
                Fail(src, ptr + "/overrides", obj.get(), "\"overrides\" must map child paths to changes");
                return nullptr;
            }
            // The JSON object is sorted by key, so overrides apply in the order of their paths and
            // not as written in the file.
            for (auto& [path, change] : ov->items()) {
                std::string optr = ptr + "/overrides/" + JsonPointerToken(path);
                // An empty path or "." means the instance's root.
                SceneObject* target = (path.empty() || path == ".") ? obj.get() : obj->FindChild(path);
                if (!target) {
                    Fail(src, optr, obj.get(), "the prefab has no child \"" + path + "\"");
                    return nullptr;
                }
                if (!change.is_object()) {
                    Fail(src, optr, target, "an override must be written as { ... }");
                    return nullptr;
                }
                // An override changes what the prefab already has. Without this check ApplyProps
                // would build and append the children given here.
                if (change.contains("children") || change.contains("prefab") || change.contains("overrides")) {
                    Fail(src, optr, target, "an override may change name, tag, layer, active, pose and components");
                    return nullptr;
                }
                if (!ApplyProps(*target, change, src, optr, true)) return nullptr;
            }
        }
        return obj;
    }
    // Refused on a plain object because only the prefab branch above reads overrides; here they
    // would have no effect.
    if (def.contains("overrides")) {
        Fail(src, ptr + "/overrides", parent, "\"overrides\" belongs to a prefab instance");
        return nullptr;
    }
    // Keeps the name "Object" when the definition gives none.
    obj = std::make_unique<SceneObject>(engine_, "Object");
    // The parent link is set before the properties, while the object joins the parent's children
    // only once it is complete.
    obj->parent_ = parent;
    if (!ApplyProps(*obj, def, src, ptr, false)) return nullptr;
    return obj;
}

bool SceneBuilder::ApplyProps(SceneObject& obj, const Json& def, const Source& src, const std::string& ptr,
                              bool instance) {
    // The context has no path resolver yet. Only the pose is read through it here, and that needs
    // no other object.
    FieldContext ctx{&engine_, &obj, {}};
    std::string err;
    if (auto it = def.find("name"); it != def.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return Fail(src, ptr + "/name", &obj, "\"name\" must be a non-empty text");
        std::string name = it->get<std::string>();
        // Resolve splits paths at '/', so a name holding one could not be reached.
        if (name.find('/') != std::string::npos)
            return Fail(src, ptr + "/name", &obj, "a name cannot contain '/' (paths use it)");
        obj.name_ = std::move(name);
    }
    if (auto it = def.find("tag"); it != def.end()) {
        if (!it->is_string()) return Fail(src, ptr + "/tag", &obj, "\"tag\" must be a text");
        obj.tag_ = it->get<std::string>();
    }
    if (auto it = def.find("layer"); it != def.end()) {
        // Starts out of range so that a value of another type, such as true or 3.0, falls into the
        // same error as a number outside 0 to 31.
        int layer = -1;
        if (it->is_string())
            layer = engine_.LayerByName(it->get<std::string>());
        else if (it->is_number_integer() || it->is_number_unsigned())
            layer = it->get<int>();
        if (layer < 0 || layer > 31)
            return Fail(src, ptr + "/layer", &obj,
                        "unknown layer " + it->dump() + " (layers are named in project.json)");
        obj.layer_ = layer;
    }
    if (auto it = def.find("active"); it != def.end()) {
        if (!it->is_boolean()) return Fail(src, ptr + "/active", &obj, "\"active\" must be true or false");
        obj.activeSelf_ = it->get<bool>();
    }
    if (auto it = def.find("position"); it != def.end()) {
        if (!FieldTraits<Vec3>::FromJson(*it, obj.localPosition_, ctx, err))
            return Fail(src, ptr + "/position", &obj, "\"position\": " + err);
    }
    if (auto it = def.find("rotation"); it != def.end()) {
        if (!FieldTraits<Quat>::FromJson(*it, obj.localRotation_, ctx, err))
            return Fail(src, ptr + "/rotation", &obj, "\"rotation\": " + err);
    }
    if (auto it = def.find("scale"); it != def.end()) {
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (it->is_number())
            obj.localScale_ = Vec3(it->get<float>());
        else if (!FieldTraits<Vec3>::FromJson(*it, obj.localScale_, ctx, err))
            return Fail(src, ptr + "/scale", &obj, "\"scale\": " + err);
    }
    if (auto it = def.find("components"); it != def.end()) {
        if (!ApplyComponents(obj, *it, src, ptr + "/components", instance)) return false;
    }
    if (auto it = def.find("children"); it != def.end()) {
        if (!it->is_array()) return Fail(src, ptr + "/children", &obj, "\"children\" must be a list [ ... ]");
        for (size_t i = 0; i < it->size(); ++i) {
            // The child is built completely before it is added, so a failed one never enters the
            // list. On a prefab instance the new children come after the prefab's own.
            auto child = BuildObject((*it)[i], src, ptr + "/children/" + std::to_string(i), &obj);
            if (!child) return false;
            child->parent_ = &obj;
            obj.children_.push_back(std::move(child));
        }
    }
    return true;
}

bool SceneBuilder::ApplyComponents(SceneObject& obj, const Json& list, const Source& src, const std::string& ptr,
                                   bool merge) {
    if (!list.is_array()) return Fail(src, ptr, &obj, "\"components\" must be a list [ ... ]");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& cdef = list[i];
        std::string cptr = ptr + "/" + std::to_string(i);
        if (!cdef.is_object()) return Fail(src, cptr, &obj, "a component must be written as { \"type\": ... }");
        auto t = cdef.find("type");
        if (t == cdef.end() || !t->is_string())
            return Fail(src, cptr, &obj, "a component needs a \"type\" naming its kind");
        const std::string typeName = t->get<std::string>();
        const TypeInfo* type = engine_.Types().Find(typeName);
        // A registered type without a create function cannot be made from a scene and counts as
        // unknown.
        if (!type || !type->create)
            return Fail(src, cptr + "/type", &obj, "unknown component \"" + typeName + "\"");
        Component* target = nullptr;
        if (merge)
            for (auto& c : obj.components_)
                if (c->type_ == type) {
                    target = c.get();
                    break;
                }
        // Reached for a plain object, and for an instance whose prefab lacks this type; so an
        // instance can also add components.
        if (!target) target = obj.AddComponent(engine_.Types().Create(*type), type);
        for (auto& [key, value] : cdef.items()) {
            if (key == "type") continue;
            std::string fptr = cptr + "/" + JsonPointerToken(key);
            if (key == "enabled") {
                if (!value.is_boolean()) return Fail(src, fptr, &obj, "\"enabled\" must be true or false");
                // Set at once, as it depends on no other object; the fields below have to wait.
                target->enabled_ = value.get<bool>();
                continue;
            }
            // The field's name is checked now but its value only in the second pass, so a misspelt
            // field is reported before any bad value.
            const FieldInfo* field = type->FindField(key);
            if (!field) return Fail(src, fptr, &obj, typeName + " has no field \"" + key + "\"");
            assignments_.push_back({target, field, &value, src, fptr});
        }
    }
    return true;
}

// Checks the scene's top level, registers its prefabs, builds the objects and then sets the queued
// fields. On failure, out may hold some finished roots and must be thrown away.
bool SceneBuilder::Run(const JsonDoc& doc, const std::string& file, BuiltScene& out, std::string* error) {
    Source src{&doc, file};
    const Json& root = doc.Root();
    roots_ = &out.roots;
    // Every exit goes through here so that the recorded message reaches the caller, who may pass
    // null for error.
    auto finish = [&](bool ok) {
        if (!ok && error) *error = error_;
        return ok;
    };
    if (!root.is_object()) return finish(Fail(src, "", nullptr, "a scene file must be an object { ... }"));
    for (auto& [key, value] : root.items()) {
        if (key != "objects" && key != "settings" && key != "prefabs")
            return finish(Fail(src, "/" + JsonPointerToken(key), nullptr,
                               "unknown key \"" + key + "\" (a scene has objects, settings, prefabs)"));
    }
    if (auto s = root.find("settings"); s != root.end()) {
        if (!s->is_object()) return finish(Fail(src, "/settings", nullptr, "\"settings\" must be an object"));
        // A copy, because the result outlives the parsed document.
        out.settings = *s;
    } else {
        out.settings = Json::object();
    }
    if (auto p = root.find("prefabs"); p != root.end()) {
        if (!p->is_array()) return finish(Fail(src, "/prefabs", nullptr, "\"prefabs\" must be a list"));
        for (size_t i = 0; i < p->size(); ++i) {
            const Json& pd = (*p)[i];
            std::string pptr = "/prefabs/" + std::to_string(i);
            // The contains tests come first: on a const JSON object, operator[] with a missing key
            // is undefined behaviour.
            if (!pd.is_object() || !pd.contains("prefab") || !pd["prefab"].is_string() || !pd.contains("object"))
                return finish(Fail(src, pptr, nullptr, "a prefab is { \"prefab\": name, \"object\": { ... } }"));
            std::string name = pd["prefab"].get<std::string>();
            std::string perr;
            // Also refuses a name used twice in this scene. FindPrefab may read and cache a file
            // here; its message is dropped, since finding nothing is the wanted outcome.
            if (inlinePrefabs_.count(name) || lib_.FindPrefab(name, &perr))
                return finish(Fail(src, pptr + "/prefab", nullptr, "duplicate prefab \"" + name + "\""));
            // The document outlives the build (assignments point into it).
            inlinePrefabs_[name] = SceneLibrary::Prefab{name, file, std::shared_ptr<JsonDoc>(), pptr + "/object"};
        }
    }
    // Inline prefabs share the scene's document; give them a non-owning handle.
    for (auto& [name, p] : inlinePrefabs_) p.doc = std::shared_ptr<JsonDoc>(std::shared_ptr<JsonDoc>(), const_cast<JsonDoc*>(&doc));

    // The inline prefabs are all registered with their document by now, so one may use another
    // declared further down. Unlike settings and prefabs, the object list is required, though it
    // may be empty.
    auto objs = root.find("objects");
    if (objs == root.end() || !objs->is_array())
        return finish(Fail(src, "", nullptr, "a scene needs \"objects\": [ ... ]"));
    for (size_t i = 0; i < objs->size(); ++i) {
        auto obj = BuildObject((*objs)[i], src, "/objects/" + std::to_string(i), nullptr);
        // BuildObject has already recorded the reason.
        if (!obj) return finish(false);
        out.roots.push_back(std::move(obj));
    }
    // Every object exists now: set the fields, references included.
    for (auto& a : assignments_) {
        // The object owning the component is passed to the setter. The resolver searches roots_,
        // which is complete by now.
        FieldContext ctx{&engine_, &a.component->Object(),
                         [this](std::string_view path, SceneObject* self) { return Resolve(path, self); }};
        std::string err;
        // Reported at the place the value was written, which for a prefab's field is the prefab's
        // file.
        if (!a.field->set(*a.component, *a.value, ctx, err))
            return finish(Fail(a.source, a.pointer, &a.component->Object(),
                               a.component->TypeName() + "." + a.field->name + ": " + err));
    }
    return finish(true);
}

// ---- the library ----

SceneLibrary::SceneLibrary(Engine& engine) : engine_(engine) {}
// Defined here because destroying the cached prefabs needs the complete Prefab type, which the
// header does not have.
SceneLibrary::~SceneLibrary() = default;

// Reads a whole file below the content folder as bytes. On failure returns nullopt and, if error
// is not null, a message starting with the path.
std::optional<std::string> SceneLibrary::ReadContentFile(const fs::path& rel, std::string* error) const {
    fs::path p = engine_.Config().contentDir / rel;
    // A folder opens as a file on Linux and reads as empty, which would be reported as a JSON error.
    std::error_code ec;
    // The error_code form does not throw; a missing path gives false here and is reported by the
    // failed open below.
    if (fs::is_directory(p, ec)) {
        if (error) *error = p.string() + ": is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        if (error) *error = p.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = p.string() + ": cannot be read to its end";
        return std::nullopt;
    }
    return ss.str();
}

bool SceneLibrary::LoadProject(std::string* error) {
    std::string err;
    auto text = ReadContentFile("project.json", &err);
    if (!text) {
        if (error) *error = err;
        return false;
    }
    return LoadProjectText(*text, (engine_.Config().contentDir / "project.json").string(), error);
}

// Reads the scene list and the layer names; both are optional. The new list is collected aside,
// and a text without "scenes" leaves the project with an empty one.
bool SceneLibrary::LoadProjectText(std::string_view text, std::string_view fileLabel, std::string* error) {
    auto doc = ParseDoc(text, fileLabel, error);
    if (!doc) return false;
    const Json& root = doc->Root();
    auto fail = [&](std::string_view ptr, const std::string& what) {
        if (error) *error = std::string(fileLabel) + ":" + std::to_string(doc->LineOf(ptr)) + ": " + what;
        return false;
    };
    if (!root.is_object()) return fail("", "project.json must be an object");
    std::vector<std::string> list;
    if (auto s = root.find("scenes"); s != root.end()) {
        if (!s->is_array()) return fail("/scenes", "\"scenes\" must be a list of scene names");
        for (size_t i = 0; i < s->size(); ++i) {
            if (!(*s)[i].is_string()) return fail("/scenes/" + std::to_string(i), "a scene name must be a text");
            std::string n = (*s)[i].get<std::string>();
            // IndexOf gives a name's first position, so a second entry could never be found by
            // name.
            for (auto& e : list)
                if (e == n) return fail("/scenes/" + std::to_string(i), "scene \"" + n + "\" is listed twice");
            list.push_back(std::move(n));
        }
    }
    if (auto l = root.find("layers"); l != root.end()) {
        if (!l->is_object()) return fail("/layers", "\"layers\" must map layer numbers to names");
        for (auto& [key, value] : l->items()) {
            std::string ptr = "/layers/" + JsonPointerToken(key);
            // JSON keys are texts, so the number is parsed here. The end pointer must reach the
            // end of the key: "3" passes, "3x" stops at the x and is refused, as are an empty key
            // and "32".
            char* end = nullptr;
            long idx = std::strtol(key.c_str(), &end, 10);
            if (key.empty() || *end || idx < 0 || idx > 31) return fail(ptr, "a layer number is 0 to 31");
            if (!value.is_string()) return fail(ptr, "a layer name must be a text");
            engine_.SetLayerName(static_cast<int>(idx), value.get<std::string>());
        }
    }
    // Replaced only after the whole text has passed, so a failed load keeps the previous list.
    // Layer names go to the engine as they are read.
    sceneList_ = std::move(list);
    return true;
}

// The position in the project's scene list, or -1. A scene added only as text has no index, yet
// Exists accepts it and Build can build it.
int SceneLibrary::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == name) return static_cast<int>(i);
    return -1;
}

bool SceneLibrary::Exists(std::string_view name) const {
    return IndexOf(name) >= 0 || sceneTexts_.count(name) > 0;
}

void SceneLibrary::AddSceneText(std::string name, std::string text) { sceneTexts_[std::move(name)] = std::move(text); }

void SceneLibrary::AddPrefabText(std::string name, std::string text) {
    // Drops the parsed copy so that the next FindPrefab reads the new text. This ends the life of
    // any Prefab pointer handed out for the name, so do not call it while a scene using that
    // prefab is being built. It must come before the move below empties name.
    prefabCache_.erase(name);
    prefabTexts_[std::move(name)] = std::move(text);
}

// Looks in the cache, then the registered texts, then the prefabs folder. The library owns the
// result, which stays valid until AddPrefabText replaces that name. Failures are not cached, so a
// later call tries again, while a cached prefab does not notice changes to its file.
const SceneLibrary::Prefab* SceneLibrary::FindPrefab(const std::string& name, std::string* error) {
    if (auto it = prefabCache_.find(name); it != prefabCache_.end()) return it->second.get();
    std::string text, file;
    if (auto t = prefabTexts_.find(name); t != prefabTexts_.end()) {
        text = t->second;
        file = "prefab " + name;
    } else {
        fs::path rel = fs::path("prefabs") / (name + ".json");
        // The name is checked before the disk is asked, so "a/b" is reported as unknown and not
        // searched for in a subfolder.
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
            !fs::exists(engine_.Config().contentDir / rel)) {
            if (error) *error = "unknown prefab \"" + name + "\"";
            return nullptr;
        }
        auto read = ReadContentFile(rel, error);
        if (!read) return nullptr;
        text = std::move(*read);
        file = (engine_.Config().contentDir / rel).string();
    }
    auto doc = ParseDoc(text, file, error);
    if (!doc) return nullptr;
    const Json& root = doc->Root();
    if (!root.is_object() || !root.contains("object") || !root["object"].is_object()) {
        if (error) *error = file + ":1: a prefab file is { \"prefab\": name, \"object\": { ... } }";
        return nullptr;
    }
    // The name inside the file is optional, but must match if present: asking for "door" fails if
    // its file says "gate".
    if (auto n = root.find("prefab"); n != root.end() && (!n->is_string() || n->get<std::string>() != name)) {
        if (error) *error = file + ":" + std::to_string(doc->LineOf("/prefab")) + ": the prefab's name must be \"" + name + "\" like its file";
        return nullptr;
    }
    auto p = std::make_unique<Prefab>();
    p->name = name;
    p->file = file;
    p->doc = std::make_shared<JsonDoc>(std::move(*doc));
    p->pointer = "/object";
    // The cache holds prefabs by unique_ptr, so this address stays the same when the map gains
    // entries or the pointer is moved into it.
    Prefab* raw = p.get();
    prefabCache_[name] = std::move(p);
    return raw;
}

// A registered text wins over a file of the same name and need not be in the project's list.
// Scenes are parsed anew on each call, so a changed text or file takes effect at the next build.
std::optional<BuiltScene> SceneLibrary::Build(std::string_view name, std::string* error) {
    std::string text, file;
    if (auto t = sceneTexts_.find(name); t != sceneTexts_.end()) {
        text = t->second;
        file = "scene " + std::string(name);
    } else {
        // Only listed scenes are read from disk; a file that exists but is not in the list is
        // treated as unknown.
        if (IndexOf(name) < 0) {
            if (error) *error = "there is no scene named \"" + std::string(name) + "\"";
            return std::nullopt;
        }
        fs::path rel = std::string(name) + ".json";
        auto read = ReadContentFile(rel, error);
        if (!read) return std::nullopt;
        text = std::move(*read);
        file = (engine_.Config().contentDir / rel).string();
    }
    return BuildFromText(text, file, error);
}

// The document and the builder live only for this call, so the result must not refer to either: it
// owns its objects and a copy of the settings.
std::optional<BuiltScene> SceneLibrary::BuildFromText(std::string_view text, std::string_view fileLabel,
                                                      std::string* error) {
    auto doc = ParseDoc(text, fileLabel, error);
    if (!doc) return std::nullopt;
    BuiltScene out;
    SceneBuilder builder(engine_, *this);
    // Returning here destroys out and with it the objects built so far.
    if (!builder.Run(*doc, std::string(fileLabel), out, error)) return std::nullopt;
    return out;
}

}  // namespace hh
