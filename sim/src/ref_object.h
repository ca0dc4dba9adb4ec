// Reference counting shared by every object the library hands out: an atomic count that
// starts at the one reference the receiver owns, and the library-wide count of objects
// alive that tests read through the control interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "controls.h"
#include "api/quote_api.h"

namespace vasim {

template <class Derived, class Interface> class RefObject : public Interface {
public:
    RefObject() { Ctl().objectsAlive.fetch_add(1); }

    int32_t VA_CALL QueryInterface(const void *, void **out) override {
        if (out) *out = nullptr;
        return static_cast<int32_t>(0x80004002u); // E_NOINTERFACE: the objects offer no other interface
    }
    uint32_t VA_CALL AddRef() override { return refs_.fetch_add(1) + 1; }
    uint32_t VA_CALL Release() override {
        uint32_t left = refs_.fetch_sub(1) - 1;
        if (left == 0) delete static_cast<Derived *>(this);
        return left;
    }

protected:
    ~RefObject() { Ctl().objectsAlive.fetch_sub(1); }

private:
    std::atomic<uint32_t> refs_{1};
};

} // namespace vasim
