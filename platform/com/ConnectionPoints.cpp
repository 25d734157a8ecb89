#include "platform/com/ConnectionPoints.h"

#include <algorithm>

#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

namespace platform::com {

namespace {

// What the enumerators hand out: a counted copy of one entry of their list.
void handOut(const CONNECTDATA& entry, CONNECTDATA& out)
{
    out = entry;
    out.pUnk->AddRef();
}

void handOut(IConnectionPoint* entry, IConnectionPoint*& out)
{
    out = entry;
    out->AddRef();
}

void releaseEntry(CONNECTDATA& entry) { entry.pUnk->Release(); }
void releaseEntry(IConnectionPoint* entry) { entry->Release(); }

// The entries of a list taken when the enumerator is made, shared by its clones; each entry holds
// one reference.
template <class Entry>
class Snapshot {
public:
    explicit Snapshot(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    ~Snapshot()
    {
        for (auto& entry : entries_)
            releaseEntry(entry);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// IEnumConnections and IEnumConnectionPoints over a snapshot, with the semantics of
// IEnumVARIANT: an out-count is required when more than one item is asked for, S_FALSE when
// fewer remain.
template <class IEnum, class Entry>
class SnapshotEnumerator : public IEnum {
public:
    using Interfaces = InterfaceList<IEnum>;

    SnapshotEnumerator(std::shared_ptr<const Snapshot<Entry>> snapshot, std::size_t position)
        : snapshot_(std::move(snapshot)), position_(position)
    {
    }

    HRESULT Next(ULONG count, Entry* items, ULONG* fetched) override
    {
        if (!items || (count > 1 && !fetched))
            return E_POINTER;
        const auto& entries = snapshot_->entries();
        ULONG n = 0;
        for (; n < count && position_ < entries.size(); ++n, ++position_)
            handOut(entries[position_], items[n]);
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        std::size_t left = snapshot_->entries().size() - position_;
        position_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = make(snapshot_, position_).detach();
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

    static ComPtr<IEnum> make(std::shared_ptr<const Snapshot<Entry>> snapshot,
                              std::size_t position)
    {
        return ComPtr<IEnum>(new (std::nothrow) ComObject<SnapshotEnumerator, false>(
            std::move(snapshot), position));
    }

private:
    std::shared_ptr<const Snapshot<Entry>> snapshot_;
    std::size_t position_;
};

}  // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& iid)
    : container_(container), iid_(iid)
{
}

ConnectionPoint::~ConnectionPoint()
{
    for (auto& c : connections_)
        c.pUnk->Release();
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::sinks() const
{
    std::vector<ComPtr<IUnknown>> out;
    for (const auto& c : connections_)
        out.emplace_back(c.pUnk);
    return out;
}

HRESULT ConnectionPoint::fire(DISPID id, std::initializer_list<VARIANT> arguments) const
{
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    std::reverse(reversed.begin(), reversed.end());
    HRESULT first = S_OK;
    for (const auto& sink : sinks()) {
        ComPtr<IDispatch> dispatch = sink.as<IDispatch>();
        HRESULT hr = E_NOINTERFACE;
        if (dispatch) {
            DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
            hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                  nullptr, nullptr, nullptr);
        }
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef() { return container_.AddRef(); }
ULONG ConnectionPoint::Release() { return container_.Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* riid)
{
    if (!riid)
        return E_POINTER;
    *riid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container)
        return E_POINTER;
    *container = &container_;
    container_.AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    IUnknown* typed = nullptr;
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&typed))) || !typed)
        return CONNECT_E_CANNOTCONNECT;
    *cookie = nextCookie_++;
    connections_.push_back({typed, *cookie});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [&](const CONNECTDATA& c) { return c.dwCookie == cookie; });
    if (it == connections_.end())
        return CONNECT_E_NOCONNECTION;
    IUnknown* sink = it->pUnk;
    connections_.erase(it);
    sink->Release();  // last: the sink may call back into the point
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections)
        return E_POINTER;
    std::vector<CONNECTDATA> entries = connections_;
    for (auto& c : entries)
        c.pUnk->AddRef();
    auto snapshot = std::make_shared<const Snapshot<CONNECTDATA>>(std::move(entries));
    *connections =
        SnapshotEnumerator<IEnumConnections, CONNECTDATA>::make(std::move(snapshot), 0).detach();
    return *connections ? S_OK : E_OUTOFMEMORY;
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (!points)
        return E_POINTER;
    std::vector<IConnectionPoint*> entries;
    for (const auto& p : points_) {
        p->AddRef();
        entries.push_back(p.get());
    }
    auto snapshot = std::make_shared<const Snapshot<IConnectionPoint*>>(std::move(entries));
    *points = SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*>::make(
                  std::move(snapshot), 0)
                  .detach();
    return *points ? S_OK : E_OUTOFMEMORY;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = connectionPoint(riid);
    if (!*point)
        return CONNECT_E_NOCONNECTION;
    (*point)->AddRef();
    return S_OK;
}

ConnectionPoint* ConnectionPointContainerImpl::connectionPoint(REFIID riid) const
{
    for (const auto& p : points_)
        if (p->iid() == riid)
            return p.get();
    return nullptr;
}

ConnectionPoint& ConnectionPointContainerImpl::addConnectionPoint(const IID& iid)
{
    points_.push_back(std::make_unique<ConnectionPoint>(*this, iid));
    return *points_.back();
}

}  // namespace platform::com
