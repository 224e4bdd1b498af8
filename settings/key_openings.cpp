#include "settings/key_openings.h"

namespace regtweak {

void ForEachSettingInItsKey(SettingsRegistry& registry, std::span<const KeyOpening> openings,
                            const std::function<void(const Setting&, bool keyOpen)>& visit) {
    auto opening = openings.begin();
    bool keyOpen = false;
    const Setting* previous = nullptr;
    for (const Setting& setting : kCatalogue) {
        if (previous == nullptr || previous->key != setting.key) {
            const KeyPath& key = KeyPathOf(opening->key);
            registry.SelectRoot(key.root);
            keyOpen = registry.OpenPath(key.path, opening->create);
            // A failed open leaves the previous key current; drop it so the settings of this run find
            // nothing there: reads see absent values and writes fail.
            if (!keyOpen) registry.CloseCurrent();
            ++opening;
        }
        visit(setting, keyOpen);
        previous = &setting;
    }
}

}  // namespace regtweak
