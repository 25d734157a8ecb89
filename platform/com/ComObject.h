#pragma once
// Implementing COM objects. A class lists the interfaces it answers and implements their
// members; ComObject<T> adds reference counting and QueryInterface:
//
//     class Query : public DispatchImpl<IQSQuery>, public ISupportErrorInfo {
//     public:
//         using Interfaces = InterfaceList<IQSQuery, ISupportErrorInfo>;
//         HRESULT get_text(BSTR* text) override;
//         ...
//     };
//     ComPtr<IQSQuery> q = makeObject<Query>();
//
// QueryInterface answers each listed interface and every base it derives from (IQSQuery also
// answers IQSData and IDispatch), the first match in list order winning; IUnknown is the first
// listed interface, which is the object's identity. A class may add `HRESULT
// queryExtraInterface(REFIID, void**)` for interfaces it hands out otherwise (a contained
// object's, for instance); it is asked when the list does not match and must AddRef what it
// answers.
//
// Objects are single-threaded: their counts are plain counters. Each live object holds one lock
// on its module (see moduleLock()), so that a server library is not unloaded under it.

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

// The lock count of one module (a program or a server library): live objects and
// IClassFactory::LockServer locks. Changed with atomic operations, since a server's monitor
// thread may read it.
class ModuleLock {
public:
    long lock() { return ++count_; }
    long unlock()
    {
        long left = --count_;
        if (left == 0)
            if (void (*handler)() = onUnlocked_.load())
                handler();
        return left;
    }
    long count() const { return count_.load(); }

    // Called on the unlocking thread each time the count drops to 0: a local server started by
    // COM ends there (local/LocalServer.h).
    void setUnlockedHandler(void (*handler)()) { onUnlocked_ = handler; }

private:
    std::atomic<long> count_{0};
    std::atomic<void (*)()> onUnlocked_{nullptr};
};

// The lock of the module the calling code is linked into. Defined by the kez_com_objects
// library, which every program and every server library links statically; a server library
// exports only its entry points, so it keeps a lock of its own.
ModuleLock& moduleLock();

template <class... Is>
struct InterfaceList {};

namespace detail {

template <class I>
bool interfaceChainMatches(REFIID riid)
{
    if (riid == I::iid)
        return true;
    if constexpr (requires { typename I::Base; }) {
        if constexpr (!std::is_same_v<typename I::Base, IUnknown>)
            return interfaceChainMatches<typename I::Base>(riid);
    }
    return false;
}

template <class T, class First, class... Rest>
void* findInterface(T* object, REFIID riid, InterfaceList<First, Rest...>*)
{
    if (riid == IID_IUnknown)
        return static_cast<IUnknown*>(static_cast<First*>(object));
    void* found = nullptr;
    auto tryOne = [&]<class I>(I*) {
        if (!found && interfaceChainMatches<I>(riid))
            found = static_cast<I*>(object);
    };
    tryOne(static_cast<First*>(nullptr));
    (tryOne(static_cast<Rest*>(nullptr)), ...);
    return found;
}

}  // namespace detail

// Whether a class may be created inside an outer object (aggregation): true unless the class
// declares `static constexpr bool aggregatable = false`.
template <class T>
constexpr bool isAggregatable()
{
    if constexpr (requires { T::aggregatable; })
        return T::aggregatable;
    else
        return true;
}

// A standalone object of class T.
template <class T, bool LocksModule = true>
class ComObject final : public T {
public:
    template <class... A>
    explicit ComObject(A&&... args) : T(std::forward<A>(args)...)
    {
        if constexpr (LocksModule)
            moduleLock().lock();
    }
    ~ComObject()
    {
        if constexpr (LocksModule)
            moduleLock().unlock();
    }

    HRESULT QueryInterface(REFIID riid, void** result) override
    {
        if (!result)
            return E_POINTER;
        *result = detail::findInterface(static_cast<T*>(this), riid,
                                        static_cast<typename T::Interfaces*>(nullptr));
        if (*result) {
            ++refs_;
            return S_OK;
        }
        if constexpr (requires(T& t) { t.queryExtraInterface(riid, result); })
            return T::queryExtraInterface(riid, result);
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0) {
            refs_ = 1;  // a reference taken and dropped while dying must not delete twice
            delete this;
        }
        return left;
    }

private:
    ULONG refs_ = 0;
};

// The part of an aggregated object that T's own interfaces reach: their IUnknown members
// delegate to the outer object.
template <class T>
class ComContained final : public T {
public:
    template <class... A>
    explicit ComContained(IUnknown* outer, A&&... args) : T(std::forward<A>(args)...), outer_(outer)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** result) override
    {
        return outer_->QueryInterface(riid, result);
    }
    ULONG AddRef() override { return outer_->AddRef(); }
    ULONG Release() override { return outer_->Release(); }

    // The inner object's own answer (the outer object asks through the inner IUnknown).
    HRESULT queryOwn(REFIID riid, void** result)
    {
        *result = detail::findInterface(static_cast<T*>(this), riid,
                                        static_cast<typename T::Interfaces*>(nullptr));
        if (*result) {
            outer_->AddRef();
            return S_OK;
        }
        if constexpr (requires(T& t) { t.queryExtraInterface(riid, result); })
            return T::queryExtraInterface(riid, result);
        return E_NOINTERFACE;
    }

private:
    IUnknown* outer_;
};

// An object of class T inside an outer object: this is its non-delegating IUnknown, which the
// outer object holds and asks for T's interfaces.
template <class T>
class ComAggregated final : public IUnknown {
public:
    template <class... A>
    explicit ComAggregated(IUnknown* outer, A&&... args) : object_(outer, std::forward<A>(args)...)
    {
        moduleLock().lock();
    }
    ~ComAggregated() { moduleLock().unlock(); }

    HRESULT QueryInterface(REFIID riid, void** result) override
    {
        if (!result)
            return E_POINTER;
        if (riid == IID_IUnknown) {
            *result = static_cast<IUnknown*>(this);
            ++refs_;
            return S_OK;
        }
        return object_.queryOwn(riid, result);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0) {
            refs_ = 1;
            delete this;
        }
        return left;
    }
    T& object() { return object_; }

private:
    ComContained<T> object_;
    ULONG refs_ = 0;
};

// A new object with a count of 0 (nothing holds it yet): the creator queries it, which counts
// the first reference. Null when memory runs out.
template <class T, class... A>
ComObject<T>* createObject(A&&... args)
{
    return new (std::nothrow) ComObject<T>(std::forward<A>(args)...);
}

// A new object held by the returned reference.
template <class T, class... A>
ComPtr<ComObject<T>> makeObject(A&&... args)
{
    return ComPtr<ComObject<T>>(createObject<T>(std::forward<A>(args)...));
}

// Creates an object of class T for a class factory: aggregated when outer is given (then riid
// must be IUnknown), else standalone; runs T's `HRESULT finalConstruct()` when it has one.
template <class T>
HRESULT createInstance(IUnknown* outer, REFIID riid, void** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    IUnknown* unknown = nullptr;
    T* object = nullptr;
    if (outer) {
        if (riid != IID_IUnknown || !isAggregatable<T>())
            return CLASS_E_NOAGGREGATION;
        auto* aggregated = new (std::nothrow) ComAggregated<T>(outer);
        if (!aggregated)
            return E_OUTOFMEMORY;
        unknown = aggregated;
        object = &aggregated->object();
    } else {
        auto* standalone = createObject<T>();
        if (!standalone)
            return E_OUTOFMEMORY;
        unknown = static_cast<IUnknown*>(detail::findInterface(
            static_cast<T*>(standalone), IID_IUnknown,
            static_cast<typename T::Interfaces*>(nullptr)));
        object = standalone;
    }
    unknown->AddRef();
    HRESULT hr = S_OK;
    if constexpr (requires(T& t) { t.finalConstruct(); })
        hr = object->finalConstruct();
    if (SUCCEEDED(hr))
        hr = unknown->QueryInterface(riid, result);
    unknown->Release();
    return hr;
}

}  // namespace platform::com
