// Quote API objects written outside the module (the stand-in, the test fakes, the
// benchmarks): one way to fill a slot the module never calls, and one reference count.
// Includes the quote API contract, src/api/quote_api.h: a target that uses this header has
// src/ on its include path.
#pragma once

#include <atomic>
#include <cstdint>

#include "api/quote_api.h"

// A slot of an interface that the module never calls: an empty body keeps the table's layout.
#define VA_UNUSED_SLOT(n) \
    void VA_CALL Slot##n() override {}

namespace harness {

constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002u); // E_NOINTERFACE: no other interface

// The references of one object: one when handed out (the receiver's). A release with no
// reference left is an over-release: recorded, never wrapped round.
class RefCount {
public:
    uint32_t AddRef() { return refs_.fetch_add(1) + 1; }
    // Drops one reference; true when it was the last one.
    bool Drop(uint32_t *left) {
        releases_.fetch_add(1);
        uint32_t refs = refs_.load();
        do {
            if (refs == 0) {
                overReleased_ = true;
                *left = 0;
                return false;
            }
        } while (!refs_.compare_exchange_weak(refs, refs - 1));
        *left = refs - 1;
        return refs == 1;
    }
    uint32_t Refs() const { return refs_.load(); }
    int32_t Releases() const { return releases_.load(); }
    bool OverReleased() const { return overReleased_.load(); }
    // Released exactly once, never more: what a receiver of one reference owes.
    bool ReleasedOnce() const { return Refs() == 0 && Releases() == 1 && !OverReleased(); }

private:
    std::atomic<uint32_t> refs_{1};
    std::atomic<int32_t> releases_{0};
    std::atomic<bool> overReleased_{false};
};

// An object that counts its references and goes with the last one.
template <class Interface> class Counted : public Interface {
public:
    int32_t VA_CALL QueryInterface(const void *, void **out) override {
        if (out) *out = nullptr;
        return kNoInterface;
    }
    uint32_t VA_CALL AddRef() override { return count_.AddRef(); }
    uint32_t VA_CALL Release() override {
        uint32_t left = 0;
        if (count_.Drop(&left)) LastReleased();
        return left;
    }
    const RefCount &References() const { return count_; }

protected:
    virtual ~Counted() = default;
    // Deletes the object; one that its owner keeps (Held) stays.
    virtual void LastReleased() { delete this; }

private:
    RefCount count_;
};

// An object whose owner keeps it: references are counted for the owner to check, and the
// last release leaves it in place, so an over-release is recorded instead of freeing twice.
template <class Interface> class Held : public Counted<Interface> {
public:
    ~Held() override = default;

protected:
    void LastReleased() override {}
};

// An object that lives as long as its owner and counts nothing (the benchmarks': their
// figures are the module's own).
template <class Interface> class Uncounted : public Interface {
public:
    int32_t VA_CALL QueryInterface(const void *, void **out) override {
        if (out) *out = nullptr;
        return kNoInterface;
    }
    uint32_t VA_CALL AddRef() override { return 1; }
    uint32_t VA_CALL Release() override { return 1; }
};

} // namespace harness
