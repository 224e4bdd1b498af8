#pragma once
// Which key each run of settings is read from or written to, and whether opening it creates a missing
// key. Loading and applying open a key whenever a setting's key differs from the one before it, in
// catalogue order; which keys a start creates and where a failed write stops depend on this order.

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "platform/registry/settings_registry.h"
#include "settings/catalogue.h"

namespace regtweak {

struct KeyOpening {
    KeyId key;
    bool create;
};

inline constexpr std::array<KeyOpening, 11> kLoadOpenings{{
    {KeyId::ExplorerPolicyKey, true},
    {KeyId::SystemPolicyKey, false},
    {KeyId::NetworkPolicyKey, true},
    {KeyId::ExplorerPolicyKey, true},
    {KeyId::SystemPolicyKey, false},
    {KeyId::DesktopKey, false},
    // The third opening has just created it; this one only opens it.
    {KeyId::NetworkPolicyKey, false},
    {KeyId::ExplorerPolicyKey, true},
    {KeyId::SystemPolicyKey, false},
    {KeyId::WindowMetricsKey, false},
    {KeyId::ControlKey, false},
}};

inline constexpr std::array<KeyOpening, 11> kApplyOpenings{{
    {KeyId::ExplorerPolicyKey, true},
    {KeyId::SystemPolicyKey, true},
    {KeyId::NetworkPolicyKey, true},
    {KeyId::ExplorerPolicyKey, true},
    {KeyId::SystemPolicyKey, true},
    {KeyId::DesktopKey, false},
    {KeyId::NetworkPolicyKey, true},
    {KeyId::ExplorerPolicyKey, true},
    {KeyId::SystemPolicyKey, true},
    {KeyId::WindowMetricsKey, false},
    {KeyId::ControlKey, true},
}};

// The openings name the keys of the catalogue's runs, one per run, and create only keys the key table
// allows that direction to create.
constexpr bool OpeningsFollowCatalogue(std::span<const KeyOpening> openings, bool loading) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (i > 0 && kCatalogue[i].key == kCatalogue[i - 1].key) continue;
        if (next == openings.size() || openings[next].key != kCatalogue[i].key) return false;
        const KeyPath& path = KeyPathOf(openings[next].key);
        if (openings[next].create && !(loading ? path.createdByLoading : path.createdByApplying))
            return false;
        ++next;
    }
    return next == openings.size();
}
static_assert(OpeningsFollowCatalogue(kLoadOpenings, true));
static_assert(OpeningsFollowCatalogue(kApplyOpenings, false));

// Walks the catalogue in table order, selecting the root and opening the key of each run as it begins,
// and hands every setting to visit with whether its key is open. A key that failed to open leaves no
// key current, so nothing is ever read from, written into or deleted from the key before it.
void ForEachSettingInItsKey(SettingsRegistry& registry, std::span<const KeyOpening> openings,
                            const std::function<void(const Setting&, bool keyOpen)>& visit);

}  // namespace regtweak
