#pragma once
// A localised label: the label's ten translations, one per language index,
// and the text widget on the same object that shows the one for the stored
// "Language". It refreshes at once when enabled and then every 3 seconds of
// game time, so a new language reaches every shown label within 3 seconds.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace hh {

class LocalScript : public Component {
public:
    // The translations (scene data), in this order; note 2 comes before 1.
    std::string textLanguage0;  // language index 0
    std::string textLanguage2;  // 2
    std::string textLanguage1;  // 1
    std::string textLanguage3;
    std::string textLanguage4;
    std::string textLanguage5;
    std::string textLanguage6;
    std::string textLanguage7;
    std::string textLanguage8;
    std::string textLanguage9;
    Ref<Text> label;  // the text widget on this object, found when enabled

    static constexpr double kRefreshSeconds = 3.0;  // game seconds between refreshes
    static constexpr int kLanguageCount = 10;

    void OnEnable() override;
    void OnDisable() override;

    void UpdateLang();
    /// The translation for a language index, or null outside 0..9.
    const std::string* TextFor(int language) const;

    static void Register(TypeBuilder<LocalScript>& t);
};

}  // namespace hh
