/*
 * Merges several feeds into named axes and buttons that are read by name. Feeders register
 * pointers to their own sources and change them through this class, which stamps presses, releases
 * and axis writes with writeFrame_. Reads compare those stamps with readFrame_, so SetClock has to
 * advance the two together. Automation is kept inside each entry, beside the registered sources,
 * and competes with them on equal terms.
 */
#include "engine/input/VirtualAxisSet.h"

#include <algorithm>
#include <cmath>

namespace hh {

const VirtualAxisSet::AxisEntry* VirtualAxisSet::FindAxis(std::string_view name) const {
    for (const auto& e : axes_)
        if (e.name == name) return &e;
    return nullptr;
}

const VirtualAxisSet::ButtonEntry* VirtualAxisSet::FindButton(std::string_view name) const {
    for (const auto& e : buttons_)
        if (e.name == name) return &e;
    return nullptr;
}

VirtualAxisSet::AxisEntry& VirtualAxisSet::AxisNamed(std::string_view name) {
    for (auto& e : axes_)
        if (e.name == name) return e;
    // Adding an entry may move the others, so a returned reference is good only until the next new
    // name is added.
    axes_.push_back(AxisEntry{std::string(name), {}, {}, false});
    return axes_.back();
}

VirtualAxisSet::ButtonEntry& VirtualAxisSet::ButtonNamed(std::string_view name) {
    for (auto& e : buttons_)
        if (e.name == name) return e;
    buttons_.push_back(ButtonEntry{std::string(name), {}, {}});
    return buttons_.back();
}

float VirtualAxisSet::GetAxis(std::string_view name) const {
    const AxisEntry* e = FindAxis(name);
    if (!e) return 0.0f;
    float best = e->hasAutomation ? e->automation.value : 0.0f;
    // Sources of -0.8 and 0.5 read -0.8. The comparison is strict, so on a tie the earlier one
    // stays, with automation first.
    for (const AxisSource* s : e->sources)
        if (Counts(*s) && std::fabs(s->value) > std::fabs(best)) best = s->value;
    // A NaN source never wins the comparison above, but an infinite one does, and the axis then
    // reads 0.
    if (!std::isfinite(best)) return 0.0f;
    return clampAxes_ ? std::clamp(best, -1.0f, 1.0f) : best;
}

bool VirtualAxisSet::Held(const ButtonEntry& e) const {
    if (e.automation.held) return true;
    for (const ButtonSource* s : e.sources)
        if (s->held) return true;
    return false;
}

bool VirtualAxisSet::GetButton(std::string_view name) const {
    const ButtonEntry* e = FindButton(name);
    return e && Held(*e);
}

bool VirtualAxisSet::GetButtonDown(std::string_view name) const {
    const ButtonEntry* e = FindButton(name);
    if (!e) return false;
    // With a read frame of 7 and a write frame of 8, a press is stamped 8 and shows up here once
    // the read frame reaches 8.
    if (e->automation.downFrame == readFrame_) return true;
    for (const ButtonSource* s : e->sources)
        if (s->downFrame == readFrame_) return true;
    return false;
}

bool VirtualAxisSet::GetButtonUp(std::string_view name) const {
    const ButtonEntry* e = FindButton(name);
    if (!e || Held(*e)) return false;
    if (e->automation.upFrame == readFrame_) return true;
    for (const ButtonSource* s : e->sources)
        if (s->upFrame == readFrame_) return true;
    return false;
}

bool VirtualAxisSet::AxisExists(std::string_view name) const {
    const AxisEntry* e = FindAxis(name);
    return e && (e->hasAutomation || !e->sources.empty());
}

bool VirtualAxisSet::ButtonExists(std::string_view name) const {
    const ButtonEntry* e = FindButton(name);
    // Release leaves downFrame in place, so a button that automation has pressed once goes on
    // existing after ClearAutomation, unlike an axis.
    return e && (!e->sources.empty() || e->automation.held || e->automation.downFrame != kNeverFrame);
}

void VirtualAxisSet::AddAxisSource(std::string_view name, AxisSource& source) {
    // Removing first lets a source change its name and keeps it from being listed twice.
    RemoveAxisSource(source);
    AxisNamed(name).sources.push_back(&source);
}

void VirtualAxisSet::RemoveAxisSource(AxisSource& source) {
    for (auto& e : axes_) std::erase(e.sources, &source);
}

void VirtualAxisSet::AddButtonSource(std::string_view name, ButtonSource& source) {
    RemoveButtonSource(source);
    ButtonNamed(name).sources.push_back(&source);
}

void VirtualAxisSet::RemoveButtonSource(ButtonSource& source) {
    for (auto& e : buttons_) std::erase(e.sources, &source);
}

void VirtualAxisSet::SetAxisValue(AxisSource& source, float value) const {
    source.value = value;
    source.frame = writeFrame_;
}

void VirtualAxisSet::AddAxisDelta(AxisSource& source, float delta) const {
    // Moves of 3 and 4 in one frame give 7; the first move of a later frame starts over from its
    // own delta.
    if (source.frame == writeFrame_)
        source.value += delta;
    else
        source.value = delta;
    source.frame = writeFrame_;
}

void VirtualAxisSet::Press(ButtonSource& source) const {
    // Bindings call this each frame while a key is down; without the check the stamp would be
    // renewed and the button would read as newly pressed every frame.
    if (source.held) return;
    source.held = true;
    source.downFrame = writeFrame_;
}

void VirtualAxisSet::Release(ButtonSource& source) const {
    if (!source.held) return;
    source.held = false;
    source.upFrame = writeFrame_;
}

void VirtualAxisSet::SetAutomationAxis(std::string_view name, float value) {
    AxisEntry& e = AxisNamed(name);
    e.hasAutomation = true;
    e.automation.value = std::isfinite(value) ? value : 0.0f;
}

void VirtualAxisSet::ClearAutomationAxis(std::string_view name) {
    // Searches rather than calling AxisNamed, so clearing an unknown name creates no entry.
    for (auto& e : axes_)
        if (e.name == name) {
            e.hasAutomation = false;
            e.automation.value = 0.0f;
        }
}

void VirtualAxisSet::SetAutomationButton(std::string_view name, bool down) {
    ButtonEntry& e = ButtonNamed(name);
    if (down)
        Press(e.automation);
    else
        Release(e.automation);
}

void VirtualAxisSet::ClearAutomation() {
    for (auto& e : axes_) {
        e.hasAutomation = false;
        e.automation.value = 0.0f;
    }
    // Goes through Release so that a button held by automation gets its release stamp.
    for (auto& e : buttons_) Release(e.automation);
}

}  // namespace hh
