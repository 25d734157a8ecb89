#pragma once
// IEnumVARIANT over a list of items fixed when the enumerator is made. Next copies items out
// (S_FALSE when fewer than asked remain; an out-count is required when more than one item is
// asked for; a failed copy clears what this call filled), Skip moves on (S_FALSE past the end),
// Reset goes back to the first item, and Clone makes an enumerator at the same position over
// the same items. The enumerator holds a reference to its owner (the collection), so the
// collection lives while it is walked.

#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

namespace platform::com {

// What Next answers when asked for no item: S_OK, or E_INVALIDARG for collections whose clients
// expect a request for nothing to be refused. Clones answer as their original.
enum class EmptyNext { Succeeds, Refused };

ComPtr<IEnumVARIANT> createEnumVariant(std::vector<Variant> items, IUnknown* owner,
                                       EmptyNext emptyNext = EmptyNext::Succeeds);

// An item as a collection hands it out: VT_DISPATCH when it answers IDispatch, else VT_UNKNOWN.
Variant interfaceVariant(IUnknown* item);

}  // namespace platform::com
