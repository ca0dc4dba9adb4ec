// ApiRef: the one way the provider holds an object the quote API returned. Each object
// comes with one reference; the holder releases it exactly once, when it goes or is reset.
// Not thread-safe: one holder, one thread at a time.
#pragma once

namespace vs {

// Holds one reference of a quote API object and releases it once.
template <class T>
class ApiRef {
public:
    ApiRef() = default;
    explicit ApiRef(T *object) : object_(object) {}
    ~ApiRef() { reset(); }
    ApiRef(ApiRef &&other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ApiRef &operator=(ApiRef &&other) noexcept {
        if (this != &other) {
            reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    ApiRef(const ApiRef &) = delete;
    ApiRef &operator=(const ApiRef &) = delete;

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset(T *object = nullptr) {
        T *old = object_;
        object_ = object;
        if (old) old->Release();
    }

private:
    T *object_ = nullptr;
};

} // namespace vs
