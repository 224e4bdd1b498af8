#pragma once
// Which of the thirty settings a change states anew, in catalogue order. A file applied to a target
// states only what it names; what it does not name is written as the target holds it, which is writing
// nothing for it.

#include <array>

#include "settings/catalogue.h"

namespace regtweak {

using StatedSettings = std::array<bool, kCatalogue.size()>;

}  // namespace regtweak
