#pragma once
// The per-thread maps from window-system handles to framework objects: permanent objects that
// the program made, and temporary ones that FromHandle made for handles without one (deleted
// by the application's idle step). Internal to the framework.

#include <unordered_map>

namespace fw {

template <class Handle, class Object>
class HandleMap {
public:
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

    void setPermanent(Handle h, Object* o)
    {
        temporary_.erase(h);
        permanent_[h] = o;
    }
    void removePermanent(Handle h) { permanent_.erase(h); }
    void removePermanent(Handle h, Object* o)
    {
        auto it = permanent_.find(h);
        if (it != permanent_.end() && it->second == o)
            permanent_.erase(it);
    }
    // Deletes the temporary objects; `release` takes each object's handle away first so that
    // the handle outlives its wrapper.
    template <class Release>
    void deleteTemporary(Release release)
    {
        auto taken = std::move(temporary_);
        temporary_.clear();
        for (auto& [h, o] : taken) {
            release(o);
            delete o;
        }
    }
    void deleteTemporary() {}

private:
    std::unordered_map<Handle, Object*> permanent_;
    std::unordered_map<Handle, Object*> temporary_;
};

}  // namespace fw
