#pragma once
// What the description pane and the accessible description say of the other local policies, in words:
// one short line of the outcome for the pane, which has room for little beside the longest
// description, and the whole account (each layer, each failure and the rule the client follows) for
// screen readers.

#include <string>
#include <string_view>
#include <vector>

#include "settings/policy_layers.h"

namespace regtweak {

struct LayerNote {
    std::vector<std::string> pane;  // the outcome, and what keeps it from being known
    std::vector<std::string> more;  // for the accessible description only, after the pane's lines
};

// Nothing at all when no other layer sets the setting and nothing kept a layer out.
LayerNote SayLayers(const PolicyLayers& layers, List list, int index, const FormPort& window);

// How the client applies the local policies and when, said once rather than under every setting.
extern const std::string_view kLayersRule;
// That a domain's policy comes after them, said before that rule wherever a domain's policy applies.
extern const std::string_view kDomainRule;

}  // namespace regtweak
