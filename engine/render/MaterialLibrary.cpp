/*
 * Reads named materials from JSON and keeps them in a list whose entry 0 is the default. LoadFile
 * passes its text to LoadText, which checks every material into a local list and hands them to Set
 * only once the whole document is valid, so a fault leaves the library as it was. Set replaces by
 * name in place or appends, so indices already handed out keep their meaning, and it raises the
 * version that tells users to refresh.
 */
#include "engine/render/MaterialLibrary.h"

#include <fstream>
#include <sstream>

#include "engine/core/JsonDoc.h"

namespace hh {

namespace {

// Escapes a key as one part of a JSON Pointer, where ~ and / are special: "a/b" becomes "a~1b".
std::string PointerPart(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

bool ReadNumber(const nlohmann::json& j, float lo, float hi, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    // The negated range test also refuses NaN, which fails both comparisons.
    if (!(v >= lo && v <= hi)) return false;
    out = static_cast<float>(v);
    return true;
}

// The colour is built aside, so `out` changes only when every element is valid; a fourth element
// left out gives alpha 1.
bool ReadColor(const nlohmann::json& j, float hi, bool alpha, Color& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > (alpha ? 4u : 3u)) return false;
    Color c{0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadNumber(j[i], 0.0f, hi, c[static_cast<int>(i)])) return false;
    out = c;
    return true;
}

}  // namespace

// The default must go in first: IndexOf and DefaultIndex count on it being at 0.
MaterialLibrary::MaterialLibrary() {
    Material def;
    def.name = std::string(kDefaultName);
    materials_.push_back(def);
}

bool MaterialLibrary::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), file.string(), error);
}

bool MaterialLibrary::LoadText(std::string_view text, std::string_view label, std::string* error) {
    JsonError jerr;
    std::optional<JsonDoc> doc = JsonDoc::Parse(text, &jerr);
    auto fail = [&](const JsonError& e) {
        if (error) *error = FormatJsonError(label, e);
        return false;
    };
    if (!doc) return fail(jerr);
    const nlohmann::json& root = doc->Root();
    if (!root.is_object()) return fail(doc->ErrorAt("", "the file must be an object with \"materials\""));
    // An unknown key is an error, so a misspelt one is reported instead of being ignored.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "materials")
            return fail(doc->ErrorAt("/" + PointerPart(it.key()), "unknown key \"" + it.key() + "\""));
    auto mats = root.find("materials");
    if (mats == root.end() || !mats->is_object())
        return fail(doc->ErrorAt("", "\"materials\" must be an object of name: material"));

    std::vector<Material> parsed;
    for (auto it = mats->begin(); it != mats->end(); ++it) {
        std::string at = "/materials/" + PointerPart(it.key());
        const nlohmann::json& m = it.value();
        if (it.key().empty()) return fail(doc->ErrorAt(at, "a material needs a name"));
        if (!m.is_object()) return fail(doc->ErrorAt(at, "material \"" + it.key() + "\" must be an object"));
        // Starts from the struct's defaults, so keys left out get those values even when the name
        // replaces an existing material; the two are not merged.
        Material mat;
        mat.name = it.key();
        for (auto f = m.begin(); f != m.end(); ++f) {
            const std::string& k = f.key();
            const nlohmann::json& v = f.value();
            std::string fat = at + "/" + PointerPart(k);
            auto bad = [&](const std::string& what) {
                return fail(doc->ErrorAt(fat, "material \"" + mat.name + "\": " + k + " " + what));
            };
            if (k == "color") {
                if (!ReadColor(v, 1.0f, true, mat.color))
                    return bad("must be [r, g, b] or [r, g, b, a] of 0..1");
            } else if (k == "texture") {
                if (!v.is_string() || !EnumFromName(v.get<std::string>(), mat.texture))
                    return bad("must be " + EnumChoices<TextureKind>());
            } else if (k == "tiling") {
                if (!ReadNumber(v, 1e-3f, 1000.0f, mat.tiling))
                    return bad("must be repeats per metre, 0.001..1000");
            } else if (k == "specular") {
                if (!ReadNumber(v, 0.0f, 1.0f, mat.specular)) return bad("must be 0..1");
            } else if (k == "shininess") {
                if (!ReadNumber(v, 1.0f, 256.0f, mat.shininess)) return bad("must be 1..256");
            } else if (k == "emission") {
                Color c;
                // Emission goes up to 4 and takes exactly three elements; the alpha ReadColor
                // fills in is dropped below.
                if (!ReadColor(v, 4.0f, false, c)) return bad("must be [r, g, b] of 0..4");
                mat.emission = Vec3(c);
            } else {
                return bad("is not a material key (color, texture, tiling, specular, shininess, emission)");
            }
        }
        parsed.push_back(std::move(mat));
    }
    // Nothing can fail from here on. Each Set raises the version, so a file of five materials
    // raises it by five.
    for (Material& m : parsed) Set(std::move(m));
    return true;
}

// Appending may move the list in memory, so pointers from Find and references from At must not be
// kept across a call.
void MaterialLibrary::Set(Material material) {
    ++version_;
    for (Material& m : materials_)
        if (m.name == material.name) {
            m = std::move(material);
            return;
        }
    materials_.push_back(std::move(material));
}

const Material* MaterialLibrary::Find(std::string_view name) const {
    for (const Material& m : materials_)
        if (m.name == name) return &m;
    return nullptr;
}

// A name that matches nothing gives 0, so the result can go straight to At, whereas Find returns
// null.
int MaterialLibrary::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i].name == name) return static_cast<int>(i);
    return 0;
}

}  // namespace hh
