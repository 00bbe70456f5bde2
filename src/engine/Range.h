#pragma once

namespace Engine {

// The bounds a number read from a file must lie within, both included. For a vector field the
// bounds hold for each coordinate.
template <class N>
struct Range {
    N Min;
    N Max;
};

} // namespace Engine
