#pragma once
// One owner per COM reference: the pointer is released exactly once, when its owner goes.

#include <unknwn.h>

#include <memory>

namespace regtweak {

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease>;

}  // namespace regtweak
