/*
 * Tests walking a data collection with coll_iterator and listItems. Each test builds its
 * collection in memory with numbered, which gives item i the value i, so the values alone tell
 * which items came back and in what order. Reading across chunks, sharing fetched items between
 * copies, and deciding what counts as a list item are checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/PartLines.h"
#include "estimates/aftermarket/CollIterator.h"

namespace kez {
namespace {

using platform::com::Bstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::makeObject;

ComPtr<ComObject<CDataCollection>> numbered(int count)
{
    auto collection = makeObject<CDataCollection>();
    for (int i = 1; i <= count; ++i)
        collection->addItem(Bstr::fromAnsi(std::to_string(i)), i, QueryPartTypes);
    return collection;
}

std::vector<LONG> valuesOf(const std::vector<ComPtr<IQSData>>& items)
{
    std::vector<LONG> values;
    for (const auto& item : items) {
        // An item without IQSQuery stays in the result as -1, a value numbered does not give, so
        // it shows up as a mismatch.
        LONG value = -1;
        if (auto query = item.as<IQSQuery>())
            query->get_value(&value);
        values.push_back(value);
    }
    return values;
}

// Counts around the chunk size: a last chunk that is full needs one more, empty fetch.
TEST(CollIterator, ReadsEveryItemInOrderAcrossChunks)
{
    for (int count : {0, 1, 63, 64, 65, 128, 150}) {
        auto collection = numbered(count);
        std::vector<LONG> expected;
        for (int i = 1; i <= count; ++i)
            expected.push_back(i);
        EXPECT_EQ(valuesOf(listItems(collection.get())), expected) << count << " items";
    }
}

TEST(CollIterator, CopiesShareTheFetchedItems)
{
    auto collection = numbered(70);
    coll_iterator a(collection.get());
    for (int i = 0; i < 65; ++i)
        ++a;
    coll_iterator b = a;  // past the first chunk: the copy sees the second without a new enum
    ++b;
    EXPECT_FALSE(a == b);
    ++a;
    EXPECT_TRUE(a == b);
    // Both iterators stand at item 67 by now (65 steps from item 1, then one more), so items 67 to
    // 70 remain: 4.
    int rest = 0;
    for (; !(b == coll_iterator()); ++b)
        ++rest;
    EXPECT_EQ(rest, 4);
    EXPECT_TRUE(coll_iterator(nullptr) == coll_iterator());
}

TEST(CollIterator, ListItemsAreQueriesAndPartLines)
{
    auto collection = numbered(1);
    auto line = makeObject<CPartLine>();
    collection->add(line.get());
    EXPECT_EQ(listItems(collection.get()).size(), 2u);

    // Neither a plain number nor an object of another kind, here a collection, counts as a list
    // item.
    platform::com::Variant number(LONG{7});
    EXPECT_FALSE(isListItem(number));
    auto inner = makeObject<CDataCollection>();
    IDataCollection* innerCollection = inner.get();
    platform::com::Variant other(static_cast<IUnknown*>(innerCollection));
    EXPECT_FALSE(isListItem(other));
}

}  // namespace
}  // namespace kez
