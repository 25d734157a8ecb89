#pragma once
// The reusable library's intrusive reference count. A counted object starts at 0; each holder
// adds 1 when it takes a reference and subtracts 1 when it lets go, and the holder that brings
// the count to 0 deletes the object through its virtual destructor. The count is a plain 32-bit
// integer: a counted object is used from one thread only.

#include <cstdint>
#include <utility>

namespace BRReusable {

class count_base {};

class counted_base : public count_base {
public:
    virtual ~counted_base() = default;

    void addRef() { ++count_; }
    void release()
    {
        if (--count_ == 0)
            delete this;
    }
    std::int32_t count() const { return count_; }

protected:
    counted_base() = default;
    // A copy is a new object: nobody holds it yet.
    counted_base(const counted_base&) : count_(0) {}
    counted_base& operator=(const counted_base&) { return *this; }

private:
    std::int32_t count_ = 0;
};

// A holder of one counted reference.
template <class T>
class counted_ref {
public:
    counted_ref() = default;
    explicit counted_ref(T* object) : object_(object)
    {
        if (object_)
            object_->addRef();
    }
    // Takes over a reference the caller already counted.
    static counted_ref adopt(T* object)
    {
        counted_ref r;
        r.object_ = object;
        return r;
    }
    counted_ref(const counted_ref& other) : counted_ref(other.object_) {}
    counted_ref(counted_ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    counted_ref& operator=(counted_ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~counted_ref()
    {
        if (object_)
            object_->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace BRReusable
