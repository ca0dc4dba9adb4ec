// Holds one reference of a quote API object and releases it once.
#pragma once

#include <memory>

namespace simtest {

struct Releaser {
    template <class T> void operator()(T *object) const { object->Release(); }
};
template <class T> using Ref = std::unique_ptr<T, Releaser>;
template <class T> Ref<T> Hold(T *object) { return Ref<T>(object); }

} // namespace simtest
