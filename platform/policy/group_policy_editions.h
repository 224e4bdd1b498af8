#pragma once
// Which editions of Windows apply local Group Policy at all. The Home, Starter and Core editions have
// no Group Policy client for it: neither the multiple local policies nor, as their users report, the
// local computer policy take effect there, so the program refuses a policy target on them.

#include <algorithm>
#include <array>
#include <cstdint>

namespace regtweak {

// Product types as GetProductInfo reports them (the PRODUCT_* values of its documentation).
inline constexpr std::array<std::uint32_t, 19> kEditionsWithoutGroupPolicy{{
    0x00000002,  // PRODUCT_HOME_BASIC
    0x00000003,  // PRODUCT_HOME_PREMIUM
    0x00000005,  // PRODUCT_HOME_BASIC_N
    0x0000000B,  // PRODUCT_STARTER
    0x0000001A,  // PRODUCT_HOME_PREMIUM_N
    0x0000002F,  // PRODUCT_STARTER_N
    0x00000042,  // PRODUCT_STARTER_E
    0x00000043,  // PRODUCT_HOME_BASIC_E
    0x00000044,  // PRODUCT_HOME_PREMIUM_E
    0x00000061,  // PRODUCT_CORE_ARM (Windows RT)
    0x00000062,  // PRODUCT_CORE_N
    0x00000063,  // PRODUCT_CORE_COUNTRYSPECIFIC
    0x00000064,  // PRODUCT_CORE_SINGLELANGUAGE
    0x00000065,  // PRODUCT_CORE (Home)
    0x00000068,  // PRODUCT_MOBILE_CORE
    0x0000006F,  // PRODUCT_CORE_CONNECTED (Windows 8.1 with Bing)
    0x00000071,  // PRODUCT_CORE_CONNECTED_N
    0x00000073,  // PRODUCT_CORE_CONNECTED_SINGLELANGUAGE
    0x00000074,  // PRODUCT_CORE_CONNECTED_COUNTRYSPECIFIC
}};

inline bool EditionAppliesLocalPolicies(std::uint32_t productType) {
    return std::find(kEditionsWithoutGroupPolicy.begin(), kEditionsWithoutGroupPolicy.end(), productType) ==
           kEditionsWithoutGroupPolicy.end();
}

}  // namespace regtweak
