#pragma once
// A button that loads the scene named in the scene data; while the escape key
// is held it quits the application (at once, without asking).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class MenuButton : public Component {
public:
    std::string sceneName;  // the scene ButtonClick loads (scene data)

    MenuButton();
    void OnUpdate() override;
    void ButtonClick();

    static void Register(TypeBuilder<MenuButton>& t);
};

}  // namespace hh
