#pragma once
// Handles that know when their object died: a Ref to a destroyed object or
// component reads as null, never as a dangling pointer.
#include <memory>

namespace hh {

/// Base of everything a Ref can point at. The life token is shared with every
/// Ref; destroying the owner resets it, so all Refs read null from then on.
class Lived {
public:
    Lived() : life_(std::make_shared<char>(0)) {}
    Lived(const Lived&) = delete;
    Lived& operator=(const Lived&) = delete;
    virtual ~Lived() = default;

    const std::shared_ptr<char>& LifeToken() const { return life_; }
    /// True once the object has been destroyed (its Refs already read null).
    bool IsDead() const { return !life_; }

protected:
    void Kill() { life_.reset(); }

private:
    std::shared_ptr<char> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p && p->LifeToken())
            life_ = p->LifeToken();
        else {
            ptr_ = nullptr;
            life_.reset();
        }
    }
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace hh
