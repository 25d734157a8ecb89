#pragma once
// The wizard's lists are read by index; an index outside a list is a programming error.

#include <stdexcept>
#include <string>
#include <vector>

namespace kez {

// The element at `index`; std::invalid_argument naming `what` when there is none.
template <typename T>
T& elementAt(std::vector<T>& items, int index, const char* what)
{
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        throw std::invalid_argument(std::string(what) + " " + std::to_string(index));
    return items[static_cast<size_t>(index)];
}

template <typename T>
const T& elementAt(const std::vector<T>& items, int index, const char* what)
{
    return elementAt(const_cast<std::vector<T>&>(items), index, what);
}

}  // namespace kez
