#pragma once
// Which of the thirty settings a write decides anew, in catalogue order. The window's OK states every
// setting on a registry and the ones the user changed on a policy; a file applied states the ones it
// names; a file restored states them all. A setting not stated keeps exactly what its target holds.

#include <array>

#include "settings/catalogue.h"

namespace regtweak {

using StatedSettings = std::array<bool, kCatalogue.size()>;

constexpr StatedSettings AllSettings() {
    StatedSettings all{};
    for (bool& stated : all) stated = true;
    return all;
}

}  // namespace regtweak
