/*
 * Keeps a text label in the chosen language by reading the "Language" preference again and again
 * while enabled, so a change reaches the label without a notification. OnEnable finds the label
 * and starts the repeating refresh, OnDisable cancels it, and each refresh copies one of ten
 * stored texts.
 */
#include "game/flow/LocalScript.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

void LocalScript::OnEnable() {
    label.Reset(Object().GetComponent<Text>());
    // The first refresh is due with no delay, the later ones every kRefreshSeconds.
    Invoke(
        0.0, [this] { UpdateLang(); }, kRefreshSeconds);
}

// A disabled label that is enabled again starts one refresh, not a second.
void LocalScript::OnDisable() {
    CancelInvokes();
}

// Returns a pointer to this component's own string, so it must not outlive the component. Numbers
// outside 0 to 9, such as 10, give null.
const std::string* LocalScript::TextFor(int language) const {
    switch (language) {
        case 0:
            return &textLanguage0;
        case 1:
            return &textLanguage1;
        case 2:
            return &textLanguage2;
        case 3:
            return &textLanguage3;
        case 4:
            return &textLanguage4;
        case 5:
            return &textLanguage5;
        case 6:
            return &textLanguage6;
        case 7:
            return &textLanguage7;
        case 8:
            return &textLanguage8;
        case 9:
            return &textLanguage9;
        default:
            return nullptr;
    }
}

void LocalScript::UpdateLang() {
    const std::string* text = TextFor(GetEngine().Prefs().GetInt("Language"));
    // For a language number without a text the label keeps what it shows.
    if (text && label) label->text = *text;
}

void LocalScript::Register(TypeBuilder<LocalScript>& t) {
    t.Field("textLanguage0", &LocalScript::textLanguage0)
        .Field("textLanguage2", &LocalScript::textLanguage2)
        .Field("textLanguage1", &LocalScript::textLanguage1)
        .Field("textLanguage3", &LocalScript::textLanguage3)
        .Field("textLanguage4", &LocalScript::textLanguage4)
        .Field("textLanguage5", &LocalScript::textLanguage5)
        .Field("textLanguage6", &LocalScript::textLanguage6)
        .Field("textLanguage7", &LocalScript::textLanguage7)
        .Field("textLanguage8", &LocalScript::textLanguage8)
        .Field("textLanguage9", &LocalScript::textLanguage9)
        .Field("label", &LocalScript::label)
        .Method("UpdateLang", &LocalScript::UpdateLang);
}

}  // namespace hh
