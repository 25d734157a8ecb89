#pragma once
// Walking a catalog collection by enumeration: the iterator asks the collection for _NewEnum
// and fetches VARIANTs in chunks of 64 into a buffer that its copies share, fetching the next
// chunk only when the previous fetch filled its chunk.

#include <memory>
#include <vector>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

namespace kez {

class coll_iterator {
public:
    static constexpr ULONG kChunk = 64;

    // The end of any collection.
    coll_iterator() = default;
    // The first item of the collection; a collection without an enumerator is empty. A failing
    // _NewEnum or Next raises the COM error.
    explicit coll_iterator(IDataCollection* collection);

    const platform::com::Variant& operator*() const;
    coll_iterator& operator++();
    bool atEnd() const { return !buffer_ || position_ >= buffer_->items.size(); }
    friend bool operator==(const coll_iterator& a, const coll_iterator& b)
    {
        if (a.atEnd() || b.atEnd())
            return a.atEnd() == b.atEnd();
        return a.buffer_ == b.buffer_ && a.position_ == b.position_;
    }

    coll_iterator begin() const { return *this; }
    coll_iterator end() const { return {}; }

private:
    struct Buffer {
        platform::com::ComPtr<IEnumVARIANT> source;
        std::vector<platform::com::Variant> items;
        bool more = true;  // the last fetch filled its chunk
        void fetch();
    };
    void settle();

    std::shared_ptr<Buffer> buffer_;
    size_t position_ = 0;
};

// True for the items a list shows: those answering IQSQuery or IQSPartLine.
bool isListItem(const VARIANT& item);

// The list items of a collection, in enumeration order.
std::vector<platform::com::ComPtr<IQSData>> listItems(IDataCollection* collection);

}  // namespace kez
