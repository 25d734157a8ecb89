#pragma once
// ComPtr<T>: one counted reference to an interface, released when dropped.

#include <type_traits>
#include <utility>

#include "platform/com/Interfaces.h"

namespace platform::com {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference to p.
    ComPtr(T* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.get()))
    {
    }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p)
    {
        ComPtr(p).swap(*this);
        return *this;
    }

    // Takes over a reference the caller owns (no AddRef).
    static ComPtr attach(T* p)
    {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(p_, nullptr); }

    void reset()
    {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }
    void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Releases the held reference and answers the slot for an [out] interface argument.
    T** out()
    {
        reset();
        return &p_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }

    // Queries the held object for U; empty when it does not answer U.
    template <class U>
    ComPtr<U> as() const
    {
        ComPtr<U> result;
        if (p_)
            p_->QueryInterface(U::iid, result.outVoid());
        return result;
    }
    template <class U>
    HRESULT queryInterface(ComPtr<U>& result) const
    {
        if (!p_)
            return E_POINTER;
        return p_->QueryInterface(U::iid, result.outVoid());
    }

    // Hands a counted copy to an [out] argument.
    HRESULT copyTo(T** target) const
    {
        if (!target)
            return E_POINTER;
        *target = p_;
        if (p_)
            p_->AddRef();
        return S_OK;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Whether two references name the same object (equal IUnknown identities).
bool sameObject(IUnknown* a, IUnknown* b);

}  // namespace platform::com
