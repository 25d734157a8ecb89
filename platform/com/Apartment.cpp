#include "platform/com/Apartment.h"

#include <cstdlib>
#include <malloc.h>
#include <vector>

#include "platform/com/ComObject.h"

namespace platform::com {

namespace {

struct ApartmentRecord {
    int initCount = 0;
    std::vector<std::pair<void (*)(void*), void*>> exitActions;
};

thread_local ApartmentRecord apartment;

class TaskAllocator : public IMalloc {
public:
    using Interfaces = InterfaceList<IMalloc>;
    void* Alloc(std::size_t size) override { return CoTaskMemAlloc(size); }
    void* Realloc(void* block, std::size_t size) override { return CoTaskMemRealloc(block, size); }
    void Free(void* block) override { CoTaskMemFree(block); }
    std::size_t GetSize(void* block) override
    {
        return block ? ::malloc_usable_size(block) : static_cast<std::size_t>(-1);
    }
    int DidAlloc(void* block) override { return block ? -1 : 0; }  // not known
    void HeapMinimize() override {}
};

}  // namespace

bool inApartment() { return apartment.initCount > 0; }

void atApartmentExit(void (*action)(void* context), void* context)
{
    apartment.exitActions.emplace_back(action, context);
}

}  // namespace platform::com

using namespace platform::com;

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD)
{
    // Only single-threaded apartments exist here: a request for the multithreaded one gets a
    // single-threaded apartment, which serves the same single-threaded use.
    return apartment.initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (apartment.initCount == 0 || --apartment.initCount > 0)
        return;
    while (!apartment.exitActions.empty()) {
        auto [action, context] = apartment.exitActions.back();
        apartment.exitActions.pop_back();
        action(context);
    }
}

HRESULT CoInitializeSecurity(void*, LONG, void*, void*, DWORD, DWORD, void*, DWORD, void*)
{
    return S_OK;
}

void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void* CoTaskMemRealloc(void* block, std::size_t size) { return std::realloc(block, size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

HRESULT CoGetMalloc(DWORD, IMalloc** result)
{
    if (!result)
        return E_INVALIDARG;
    static ComObject<TaskAllocator, false>* allocator = [] {
        auto* a = new ComObject<TaskAllocator, false>();
        a->AddRef();  // lives as long as the process
        return a;
    }();
    allocator->AddRef();
    *result = allocator;
    return S_OK;
}

namespace platform::com {

bool sameObject(IUnknown* a, IUnknown* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    ComPtr<IUnknown> ia, ib;
    a->QueryInterface(IID_IUnknown, ia.outVoid());
    b->QueryInterface(IID_IUnknown, ib.outVoid());
    return ia && ia == ib;
}

}  // namespace platform::com
