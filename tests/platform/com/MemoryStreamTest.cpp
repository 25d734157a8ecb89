#include <gtest/gtest.h>

#include <string>

#include "platform/com/MemoryStream.h"

using namespace platform::com;

namespace {

HRESULT seek(IStream* stream, long long offset, DWORD origin, ULONGLONG* position = nullptr)
{
    LARGE_INTEGER move;
    move.QuadPart = offset;
    ULARGE_INTEGER at{};
    HRESULT hr = stream->Seek(move, origin, &at);
    if (position)
        *position = at.QuadPart;
    return hr;
}

std::string readAt(IStream* stream, long long offset, DWORD origin, ULONG size)
{
    EXPECT_EQ(seek(stream, offset, origin), S_OK);
    std::string bytes(size, '\0');
    ULONG read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), size, &read), S_OK);
    bytes.resize(read);
    return bytes;
}

ULONGLONG sizeOf(IStream* stream)
{
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.pwcsName, nullptr);
    return stat.cbSize.QuadPart;
}

std::string whole(IStream* stream)
{
    std::string bytes;
    EXPECT_EQ(readWholeStream(stream, bytes), S_OK);
    return bytes;
}

}  // namespace

TEST(MemoryStream, ReadsWritesSeeksAndGrows)
{
    ComPtr<IStream> stream = ComPtr<IStream>::attach(
        SHCreateMemStream(reinterpret_cast<const BYTE*>("hello world"), 11));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readAt(stream.get(), 6, STREAM_SEEK_SET, 100), "world");  // short read, S_OK
    EXPECT_EQ(readAt(stream.get(), -5, STREAM_SEEK_END, 2), "wo");
    EXPECT_EQ(readAt(stream.get(), 1, STREAM_SEEK_CUR, 2), "ld");
    EXPECT_EQ(readAt(stream.get(), 20, STREAM_SEEK_SET, 4), "");

    ULONGLONG position = 0;
    ASSERT_EQ(seek(stream.get(), 13, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position, 13u);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("!", 1, &written), S_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(sizeOf(stream.get()), 14u);
    EXPECT_EQ(whole(stream.get()), std::string("hello world\0\0!", 14));  // the gap reads zeros

    ULARGE_INTEGER size;
    size.QuadPart = 5;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    EXPECT_EQ(whole(stream.get()), "hello");

    EXPECT_EQ(seek(stream.get(), -1, STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(seek(stream.get(), 0, 7), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->LockRegion({}, size, 0), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
    size.QuadPart = 1ull << 40;
    EXPECT_EQ(stream->SetSize(size), STG_E_MEDIUMFULL);
    EXPECT_EQ(stream->Commit(0), S_OK);
}

TEST(MemoryStream, ClonesShareTheBytesAndKeepTheirOwnPosition)
{
    ComPtr<IStream> stream = createMemoryStream("abcdef");
    EXPECT_EQ(readAt(stream.get(), 2, STREAM_SEEK_SET, 1), "c");
    ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.out()), S_OK);
    ULONGLONG position = 0;
    EXPECT_EQ(seek(clone.get(), 0, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, 3u);  // where the original was

    ASSERT_EQ(clone->Write("XY", 2, nullptr), S_OK);
    EXPECT_EQ(readAt(stream.get(), 0, STREAM_SEEK_SET, 10), "abcXYf");

    // CopyTo a stream over the same bytes, from the original's position.
    ASSERT_EQ(seek(stream.get(), 4, STREAM_SEEK_SET), S_OK);
    ASSERT_EQ(seek(clone.get(), 6, STREAM_SEEK_SET), S_OK);
    ULARGE_INTEGER limit, read, written;
    limit.QuadPart = 100;
    ASSERT_EQ(stream->CopyTo(clone.get(), limit, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 2u);
    EXPECT_EQ(written.QuadPart, 2u);
    EXPECT_EQ(whole(stream.get()), "abcXYfYf");
}
