#pragma once
// The value of an Animator's "controller" field: the name of a controller file
// in the content folder's animations/ ("door" -> animations/door.json), an
// inline controller object in the same format, or null for none. A name or
// object that does not give a valid controller refuses the scene data that
// sets it, with the controller's file, line and fault in the message.
#include <memory>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Fields.h"

namespace hh {

struct ControllerAsset {
    Json source;  // as written: a name, an object or null
    std::shared_ptr<const AnimatorController> controller;
};

template <>
struct FieldTraits<ControllerAsset> {
    static const char* Name() { return "animation controller"; }
    static Json ToJson(const ControllerAsset& a) { return a.source; }
    static bool FromJson(const Json& j, ControllerAsset& a, FieldContext& ctx, std::string& err);
    static void Copy(const ControllerAsset& s, ControllerAsset& d, const CopyMap&) { d = s; }
};

}  // namespace hh
