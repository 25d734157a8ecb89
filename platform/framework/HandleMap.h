#pragma once
// The per-thread maps from window-system handles to framework objects: permanent objects that
// the program made, and temporary ones that FromHandle made for handles without one (deleted
// by the application's idle step, and with the map when its thread ends). A temporary object is
// deleted without its handle: `release` takes the handle away first, so that the handle outlives
// its wrapper. Internal to the framework.

#include <unordered_map>
#include <vector>

namespace fw {

template <class Handle, class Object>
class HandleMap {
public:
    using Release = void (*)(Object*);

    explicit HandleMap(Release release) : release_(release) {}
    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;
    ~HandleMap() { deleteTemporary(); }

    Object* permanent(Handle h) const
    {
        auto it = permanent_.find(h);
        return it == permanent_.end() ? nullptr : it->second;
    }

    // The permanent object, else a temporary one made by `make` (which sets its handle).
    template <class Make>
    Object* fromHandle(Handle h, Make make)
    {
        if (!h)
            return nullptr;
        if (Object* o = permanent(h))
            return o;
        auto it = temporary_.find(h);
        if (it != temporary_.end())
            return it->second;
        Object* o = make();
        temporary_[h] = o;
        return o;
    }

    // A temporary object of the handle stays valid until the next deleteTemporary: callers may
    // still hold it.
    void setPermanent(Handle h, Object* o)
    {
        auto it = temporary_.find(h);
        if (it != temporary_.end()) {
            retired_.push_back(it->second);
            temporary_.erase(it);
        }
        permanent_[h] = o;
    }
    void removePermanent(Handle h) { permanent_.erase(h); }
    void removePermanent(Handle h, Object* o)
    {
        auto it = permanent_.find(h);
        if (it != permanent_.end() && it->second == o)
            permanent_.erase(it);
    }
    // Deletes the temporary objects.
    void deleteTemporary()
    {
        auto taken = std::move(temporary_);
        temporary_.clear();
        auto retired = std::move(retired_);
        retired_.clear();
        for (auto& entry : taken)
            retired.push_back(entry.second);
        for (Object* o : retired) {
            release_(o);
            delete o;
        }
    }

private:
    Release release_;
    std::unordered_map<Handle, Object*> permanent_;
    std::unordered_map<Handle, Object*> temporary_;
    std::vector<Object*> retired_;
};

}  // namespace fw
