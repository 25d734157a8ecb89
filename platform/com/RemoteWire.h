#pragma once
// The byte form of values that cross between processes (both ends are on this computer, so
// numbers travel in the machine's own order):
//
//   scalar       its bytes (1, 2, 4 or 8 by tag)
//   BSTR         u32 byte count, then the bytes; a count of 0xFFFFFFFF is the null BSTR
//   VARIANT      u16 tag, then the value of that tag; a by-reference variant travels as the
//                value it points to
//   SAFEARRAY    u8 present; u16 element tag, u16 dimensions, per dimension from the leftmost
//                u32 count and i32 lower bound; the elements in memory order
//   interface    an object reference, written and read by an InterfaceMarshaller
//
// WireReader checks every read against the bytes that remain: a short or malformed input makes
// the read fail (RPC_X_BAD_STUB_DATA), never read past the end or allocate more than the input
// can fill.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

class WireWriter {
public:
    void clear() { bytes_.clear(); }
    // Drops what was written after the first `size` bytes.
    void truncate(std::size_t size) { bytes_.resize(size); }
    std::vector<char>& bytes() { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

    void raw(const void* data, std::size_t size)
    {
        const char* p = static_cast<const char*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    template <class T>
    void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        raw(&value, sizeof value);
    }
    void text(std::string_view s)
    {
        put(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
    void bstr(BSTR s);
    // A zero-terminated OLE string, written as a BSTR of its characters.
    void oleString(LPCOLESTR s);
    // Overwrites bytes already written (a length field written before its contents).
    template <class T>
    void patch(std::size_t at, T value)
    {
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }

private:
    std::vector<char> bytes_;
};

class WireReader {
public:
    WireReader(const char* data, std::size_t size) : at_(data), end_(data + size) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }
    bool failed() const { return failed_; }
    // Marks the input malformed; every later read fails too.
    void fail() { failed_ = true; at_ = end_; }

    bool raw(void* out, std::size_t size)
    {
        if (failed_ || remaining() < size) {
            fail();
            return false;
        }
        std::memcpy(out, at_, size);
        at_ += size;
        return true;
    }
    template <class T>
    bool get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return raw(&value, sizeof value);
    }
    // A text of at most maxLength bytes.
    bool text(std::string& out, std::size_t maxLength);
    // A new BSTR (null when the input says so) for the caller to free.
    bool bstr(BSTR& out);
    // Nesting of variants in arrays in variants is bounded: false (and failed) past the limit.
    bool enter()
    {
        if (++depth_ > kMaxDepth)
            fail();
        return !failed_;
    }
    void leave() { --depth_; }
    // Whether at least count items of minSize bytes each can still follow.
    bool canHold(std::uint64_t count, std::size_t minSize)
    {
        if (failed_ || (minSize && count > remaining() / minSize)) {
            fail();
            return false;
        }
        return true;
    }

private:
    const char* at_;
    const char* end_;
    bool failed_ = false;
    int depth_ = 0;
    static constexpr int kMaxDepth = 16;
};

// Writes and reads object references for the value codec (the transport's, or a test's).
class InterfaceMarshaller {
public:
    // Writes a reference to `object` (null allowed) as interface iid.
    virtual HRESULT marshal(WireWriter& out, IUnknown* object, REFIID iid) = 0;
    // Reads a reference; *object gets a counted pointer of interface iid, or null.
    virtual HRESULT unmarshal(WireReader& in, REFIID iid, void** object) = 0;

protected:
    ~InterfaceMarshaller() = default;
};

// The size of a scalar tag's value (1, 2, 4 or 8); 0 for other tags.
std::size_t scalarSize(VARTYPE vt);

// The value of tag vt kept in a VARIANT's value field (the VARIANT itself for VT_VARIANT);
// interfaces travel as iid (IDispatch or IUnknown by tag when null). Failures:
// DISP_E_BADVARTYPE for a tag that does not cross processes.
HRESULT writeValue(WireWriter& out, VARTYPE vt, const VARIANT& value, InterfaceMarshaller& m,
                   const IID* iid = nullptr);
// Reads a value of tag vt into target (which must hold nothing); on success target owns it and
// has tag vt (for VT_VARIANT: the VARIANT read).
HRESULT readValue(WireReader& in, VARTYPE vt, VARIANT& target, InterfaceMarshaller& m,
                  const IID* iid = nullptr);

HRESULT writeVariant(WireWriter& out, const VARIANT& value, InterfaceMarshaller& m);
HRESULT readVariant(WireReader& in, VARIANT& target, InterfaceMarshaller& m);
HRESULT writeArray(WireWriter& out, SAFEARRAY* array, InterfaceMarshaller& m);
HRESULT readArray(WireReader& in, SAFEARRAY*& array, InterfaceMarshaller& m);

// An error object's fields: GUID, source, description, help file, help context.
void writeErrorInfo(WireWriter& out, IErrorInfo* info);
// A new error object from the fields; null when the input is malformed.
ComPtr<IErrorInfo> readErrorInfo(WireReader& in);

}  // namespace platform::com
