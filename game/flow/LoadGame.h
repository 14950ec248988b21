#pragma once
// The loading scene: a banner, the loading music, one random hint, and a
// loading bar that fills in random steps; one interstitial once the bar
// passes 0.6; at the end the level in MainMenuScript::selectedLevel loads.
// Nothing loads in the background: the bar is a timed presentation.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace hh {

class LoadGame : public Component {
public:
    int hintIndex = 0;                    // the hint shown, index into hints
    bool commercialShown = false;         // this visit has asked for its interstitial
    Ref<Image> loadingBar;                // fill 0..1 is the progress shown (scene data)
    Ref<AudioSource> musicSource;         // on this object, found on creation
    std::vector<Ref<SceneObject>> hints;  // one object per hint, at least one (scene data)

    // The bar's steps: wait 0.9..2.9 game seconds, then add 0.15..0.22.
    static constexpr float kMinWait = 0.9f, kMaxWait = 2.9f;
    static constexpr float kMinStep = 0.15f, kMaxStep = 0.22f;
    static constexpr float kCommercialFill = 0.6f;  // the interstitial comes at this fill or more
    static constexpr float kFullFill = 0.99f;       // the level loads at this fill or more

    void OnCreate() override;

    void ShowHint();
    void ShowCommercial();

    static void Register(TypeBuilder<LoadGame>& t);

private:
    Sequence FillLoadingBar();
    float fill_ = 0.0f;  // the bar's fill, kept here so that a scene without a bar still loads
};

}  // namespace hh
