#include "platform/com/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/ComObject.h"

namespace platform::com {

namespace {

// Streams larger than this are refused (STG_E_MEDIUMFULL) rather than allocated.
constexpr ULONGLONG kMaxSize = 1ull << 31;

class MemoryStream : public IStream {
public:
    using Interfaces = InterfaceList<IStream>;

    explicit MemoryStream(std::shared_ptr<std::string> bytes, ULONGLONG position = 0)
        : bytes_(std::move(bytes)), position_(position)
    {
    }

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        if (!buffer && size > 0)
            return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        if (position_ < bytes_->size())
            n = static_cast<ULONG>(std::min<ULONGLONG>(size, bytes_->size() - position_));
        if (n > 0)
            std::memcpy(buffer, bytes_->data() + position_, n);
        position_ += n;
        if (read)
            *read = n;
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (!buffer && size > 0)
            return STG_E_INVALIDPOINTER;
        if (position_ + size > kMaxSize)
            return STG_E_MEDIUMFULL;
        try {
            if (position_ + size > bytes_->size())
                bytes_->resize(position_ + size);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        if (size > 0)
            std::memcpy(bytes_->data() + position_, buffer, size);
        position_ += size;
        if (written)
            *written = size;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        long long base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<long long>(position_); break;
        case STREAM_SEEK_END: base = static_cast<long long>(bytes_->size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        long long target = 0;
        if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(target);
        if (position)
            position->QuadPart = position_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > kMaxSize)
            return STG_E_MEDIUMFULL;
        try {
            bytes_->resize(size.QuadPart);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override
    {
        if (!target)
            return STG_E_INVALIDPOINTER;
        ULONGLONG available = position_ < bytes_->size() ? bytes_->size() - position_ : 0;
        ULONG n = static_cast<ULONG>(std::min<ULONGLONG>({size.QuadPart, available, kMaxSize}));
        // A copy of the bytes: the target may be a clone of this stream.
        std::string chunk = bytes_->substr(static_cast<std::size_t>(position_), n);
        position_ += n;
        ULONG out = 0;
        HRESULT hr = target->Write(chunk.data(), n, &out);
        if (read)
            read->QuadPart = n;
        if (written)
            written->QuadPart = out;
        return hr;
    }

    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = bytes_->size();
        return S_OK;
    }

    HRESULT Clone(IStream** copy) override
    {
        if (!copy)
            return STG_E_INVALIDPOINTER;
        *copy = nullptr;
        auto* clone = new (std::nothrow) ComObject<MemoryStream, false>(bytes_, position_);
        if (!clone)
            return E_OUTOFMEMORY;
        return clone->QueryInterface(IID_IStream, reinterpret_cast<void**>(copy));
    }

private:
    std::shared_ptr<std::string> bytes_;
    ULONGLONG position_;
};

}  // namespace

ComPtr<IStream> createMemoryStream(std::string_view bytes)
{
    std::shared_ptr<std::string> shared;
    try {
        shared = std::make_shared<std::string>(bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
    auto* stream = new (std::nothrow) ComObject<MemoryStream, false>(std::move(shared));
    return ComPtr<IStream>(stream);
}

HRESULT readWholeStream(IStream* stream, std::string& bytes)
{
    bytes.clear();
    if (!stream)
        return E_POINTER;
    LARGE_INTEGER start{};
    if (HRESULT hr = stream->Seek(start, STREAM_SEEK_SET, nullptr); FAILED(hr))
        return hr;
    char buffer[4096];
    for (;;) {
        ULONG read = 0;
        if (HRESULT hr = stream->Read(buffer, sizeof buffer, &read); FAILED(hr))
            return hr;
        if (read == 0)
            return S_OK;
        bytes.append(buffer, read);
    }
}

}  // namespace platform::com

IStream* SHCreateMemStream(const BYTE* data, UINT size)
{
    std::string_view bytes;
    if (data)
        bytes = std::string_view(reinterpret_cast<const char*>(data), size);
    return platform::com::createMemoryStream(bytes).detach();
}
