#pragma once
// The table behind each kind of handle (windows, GDI objects, device contexts, menus, icons,
// accelerator tables). A handle value packs a slot index (bits 0-15), the table's tag (bits
// 16-19) and the slot's generation (bits 20-30): a freed slot gets a new generation, so an old
// handle is recognised as stale instead of reaching another object. Free slots are reused oldest
// first, which keeps generations from wrapping around quickly.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gui {

// The tag of each table, so that a handle of one kind is never taken for another.
enum class HandleTag : unsigned {
    Window = 1,
    GdiObject = 2,
    DeviceContext = 3,
    Menu = 4,
    Icon = 5,
    Accelerator = 7,
    DeferWindowPos = 9,
};

template <typename T>
class HandleTable {
public:
    explicit HandleTable(HandleTag tag) : tag_(static_cast<unsigned>(tag) & 0xF) {}

    // 0 when the table is full.
    std::uintptr_t add(std::shared_ptr<T> object)
    {
        std::lock_guard lock(mutex_);
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else {
            if (slots_.size() >= kMaxSlots)
                return 0;
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        return value(index, slot.generation);
    }

    std::shared_ptr<T> get(std::uintptr_t handle) const
    {
        std::lock_guard lock(mutex_);
        const Slot* slot = find(handle);
        return slot ? slot->object : nullptr;
    }

    // The object taken out of the table (null for a stale handle).
    std::shared_ptr<T> remove(std::uintptr_t handle)
    {
        std::lock_guard lock(mutex_);
        Slot* slot = const_cast<Slot*>(find(handle));
        if (!slot)
            return nullptr;
        auto object = std::move(slot->object);
        slot->object.reset();
        slot->generation = (slot->generation + 1) & kGenerationMask;
        if (slot->generation == 0)
            slot->generation = 1;
        free_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
        return object;
    }

    // Every live object, in slot order.
    std::vector<std::shared_ptr<T>> all() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<T>> out;
        for (const auto& slot : slots_)
            if (slot.object)
                out.push_back(slot.object);
        return out;
    }

private:
    static constexpr std::size_t kMaxSlots = 0xFFFF;
    static constexpr std::uint32_t kGenerationMask = 0x7FF;

    struct Slot {
        std::shared_ptr<T> object;
        std::uint32_t generation = 1;
    };

    std::uintptr_t value(std::uint32_t index, std::uint32_t generation) const
    {
        return (std::uintptr_t{generation} << 20) | (std::uintptr_t{tag_} << 16) | (index + 1);
    }

    const Slot* find(std::uintptr_t handle) const
    {
        if (handle == 0 || handle > 0x7FFFFFFF || ((handle >> 16) & 0xF) != tag_)
            return nullptr;
        std::uint32_t index = static_cast<std::uint32_t>(handle & 0xFFFF);
        if (index == 0 || index > slots_.size())
            return nullptr;
        const Slot& slot = slots_[index - 1];
        if (!slot.object || slot.generation != ((handle >> 20) & kGenerationMask))
            return nullptr;
        return &slot;
    }

    unsigned tag_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::deque<std::uint32_t> free_;
};

template <typename Handle>
std::uintptr_t handleValue(Handle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

template <typename Handle>
Handle toHandle(std::uintptr_t value)
{
    return reinterpret_cast<Handle>(value);
}

}  // namespace platform::gui
