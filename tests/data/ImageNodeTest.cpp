#include <gtest/gtest.h>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/Decompression.h"
#include "data/ImageNode.h"
#include "data/KezException.h"
#include "platform/os/ByteCodec.h"
#include "tests/data/AdbFixture.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

// An 8 x 2 figure: a frame row and a dotted row.
const std::string kRows = rawBitmapRows({"########", "#.#.#.#."}, 8);

TEST(ImageNodeTest, BlockLayoutsByVersion)
{
    struct Case {
        const char* version;
        std::int32_t timestamp;    // expected
        std::int16_t resolution;  // expected
    };
    const Case cases[] = {{"1.7", 0, 200}, {"1.8", 42, 200}, {"1.9", 42, 200}, {"2.0", 42, 300}};
    AdbFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        AdbWriter w(c.version);
        BlockRef target = addToc(w, "Caliper");
        std::vector<BlockRef> pieces;
        for (int i = 0; i < 5; ++i)
            pieces.push_back(addBitmap(w, {0, 1, 8, 2, 300, kRows}));
        BlockRef image = addImageBlock(
            w, {"Front Brake", 42, {{2, 10, 20, 30, 40, target}, {1, 0, 0, 5, 5, kNoBlock}}, 2,
                pieces, "Fig. 1: Caliper mounting"});
        BlockRef record = addImageRecord(w, image);
        test::setSingleRootHeader(w, addToc(w, "Brakes", w.childListForAll({record})));
        auto db = files.open(w);

        DbNode figure = db->rootNode(0).firstChild();
        auto node = figure.getReal();
        EXPECT_EQ(figure.type(), ImageRecordBlock);
        EXPECT_EQ(node->title(), "Front Brake");
        EXPECT_EQ(figure.title(), "Front Brake");
        EXPECT_EQ(node->caption(), "Fig. 1: Caliper mounting");
        EXPECT_EQ(node->timestamp(), c.timestamp);
        EXPECT_EQ(figure.name(true), "Brakes");
        ASSERT_EQ(node->nHyperlinks(), 2);
        const ImageHotSpot& spot = node->hyperlink(0);
        EXPECT_EQ(spot.kind, 2);
        EXPECT_EQ(spot.left, 10);
        EXPECT_EQ(spot.top, 20);
        EXPECT_EQ(spot.right, 30);
        EXPECT_EQ(spot.bottom, 40);
        EXPECT_EQ(spot.target, w.offsetOf(target));
        EXPECT_EQ(dbError([&] { node->hyperlink(2); }).code(), MessageCode::BadData);

        // Five pieces in two rows: two columns, and the fifth piece is still there.
        EXPECT_EQ(node->splitRows(), 2);
        EXPECT_EQ(node->splitColumns(), 2);
        EXPECT_EQ(figure.splitPieces(), 5);
        auto piece = node->piece(4);
        EXPECT_EQ(piece->compression, 0);
        EXPECT_EQ(piece->orientation, 1);
        EXPECT_EQ(piece->width, 8);
        EXPECT_EQ(piece->height, 2);
        EXPECT_EQ(piece->resolution, c.resolution);
        EXPECT_EQ(piece->data, std::vector<std::uint8_t>(kRows.begin(), kRows.end()));
        EXPECT_EQ(node->piece(4), piece);  // kept
        EXPECT_EQ(dbError([&] { node->piece(5); }).code(), MessageCode::BadData);

        // Reached directly, the image block is an image node of its own with id 0.
        auto direct = db->nodeAt(w.offsetOf(image));
        EXPECT_EQ(direct->id(), 0);
        EXPECT_EQ(direct->typeCode(), ImageRecordBlock);
        EXPECT_EQ(direct->displayName(false), "Front Brake");
    }
}

TEST(ImageNodeTest, BadImageData)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef bitmap = addBitmap(w, {0, 0, 8, 2, 200, kRows});
    BlockRef noRows = addImageBlock(w, {"No rows", 0, {}, 0, {bitmap}, ""});
    BlockRef noPieces = addImageBlock(w, {"No pieces", 0, {}, 1, {}, ""});
    BlockRef notBitmap = addImageBlock(w, {"Wrong piece", 0, {}, 1, {noRows}, ""});
    BlockRef recordOfToc = w.add(adb::ImageRecord, BlockData().i32(3).ref(addToc(w, "Toc")));
    BlockRef cutHotSpot =
        w.add(adb::Image, BlockData().text("Cut").i32(0).u8(2).u8(1).i16(0).i16(0));
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);

    for (BlockRef missing : {noRows, noPieces}) {
        auto e = dbError([&] { db->nodeAt(w.offsetOf(missing)); });
        EXPECT_EQ(e.code(), MessageCode::ParsingError);
        EXPECT_NE(e.text().find("Missing image data"), std::string::npos);
    }
    auto wrongPiece = db->nodeAt(w.offsetOf(notBitmap));
    EXPECT_EQ(dbError([&] { wrongPiece->piece(0); }).code(), MessageCode::WrongTypeAtOffset);
    EXPECT_EQ(dbError([&] { db->nodeAt(w.offsetOf(recordOfToc)); }).code(), MessageCode::WrongTypeAtOffset);
    EXPECT_EQ(dbError([&] { db->nodeAt(w.offsetOf(cutHotSpot)); }).code(), MessageCode::BadData);
}

std::shared_ptr<ImagePiece> piece(std::uint8_t type, std::int16_t width, std::int16_t height,
                                  size_t dataLength, std::int16_t resolution = 300)
{
    auto p = std::make_shared<ImagePiece>();
    p->compression = type;
    p->width = width;
    p->height = height;
    p->resolution = resolution;
    p->data.assign(dataLength, 0xA5);
    return p;
}

TEST(DecompressionTest, DecodersByCompressionType)
{
    auto raw = Decompression::make(piece(4, 16, 3, 6));
    EXPECT_NE(dynamic_cast<NoDecompression*>(raw.get()), nullptr);
    EXPECT_EQ(raw->rowsReady(), 0);
    EXPECT_EQ(raw->decode(0), 3);
    EXPECT_EQ(raw->decode(1), 3);
    EXPECT_EQ(raw->bytesPerRow(), 2);
    EXPECT_EQ(raw->rowPointer(2)[1], 0xA5);
    EXPECT_EQ(raw->rowPointer(3), nullptr);
    EXPECT_EQ(raw->resolution(), 300);

    auto native = Decompression::make(piece(21, 10, 4, 50, 0));
    EXPECT_NE(dynamic_cast<NativeDecompression*>(native.get()), nullptr);
    EXPECT_EQ(native->decode(0), 1);
    EXPECT_TRUE(native->done());
    EXPECT_EQ(native->rowsReady(), 4);
    EXPECT_EQ(native->dataLength(), 50);
    EXPECT_EQ(native->resolution(), 200);
    EXPECT_EQ(static_cast<NativeDecompression*>(native.get())->fields[1], 0);
    EXPECT_EQ(native->rowPointer(0)[49], 0xA5);
    EXPECT_EQ(native->rowPointer(0)[50 + 9999], 0);  // the last of 10000 zeroed bytes more

    try {
        Decompression::make(piece(5, 8, 1, 1));
        ADD_FAILURE();
    } catch (const DecompException& e) {
        EXPECT_EQ(e.code(), MessageCode::InvalidCommand);
        EXPECT_EQ(e.category(), 4);
    }
    // Raw rows longer than the data, and a negative size.
    EXPECT_THROW(Decompression::make(piece(0, 16, 4, 7)), DecompException);
    EXPECT_THROW(Decompression::make(piece(14, -8, 4, 100)), DecompException);
}

// An arithmetic decoder as the image library registers it: fills every row with its number.
class CountingDecoder : public Decompression {
public:
    using Decompression::Decompression;
    int decode(int rowsWanted) override
    {
        int last = rowsWanted == 0 ? rows() : std::min(rows(), rowsReady_ + rowsWanted);
        for (; rowsReady_ < last; ++rowsReady_)
            std::fill_n(rowPointer(rowsReady_), bytesPerRow(), rowsReady_);
        return rowsReady_;
    }
};

TEST(DecompressionTest, ArithmeticDecoderIsRegistered)
{
    EXPECT_THROW(Decompression::make(piece(17, 64, 100, 10)), DecompException);
    Decompression::setArithmeticDecoder([](std::shared_ptr<const ImagePiece> p) {
        return std::make_unique<CountingDecoder>(std::move(p));
    });
    auto doubled = Decompression::make(piece(18, 64, 100, 10));
    EXPECT_EQ(doubled->rows(), 200);
    EXPECT_EQ(doubled->bytesPerRow(), 8);
    EXPECT_EQ(doubled->decode(150), 150);
    EXPECT_EQ(doubled->rowPointer(149)[7], 149);
    EXPECT_EQ(doubled->decode(0), 200);
    EXPECT_EQ(Decompression::make(piece(19, 64, 100, 10))->rows(), 100);
    Decompression::setArithmeticDecoder(nullptr);
}

TEST(DecompressionTest, ADecoderKeepsItsPiece)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef image = addImageBlock(w, {"Fig", 0, {}, 1, {addBitmap(w, {0, 0, 8, 2, 200, kRows})},
                                       ""});
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(image));
    std::weak_ptr<const ImagePiece> watch = node->piece(0);
    auto decoder = Decompression::make(node->piece(0));
    node.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(decoder->decode(0), 2);
    EXPECT_EQ(decoder->rowPointer(1)[0], 0xAA);
    decoder.reset();
    EXPECT_TRUE(watch.expired());
}

// An image library that records what it was asked.
struct FakeImage : PieceImage {
    static inline std::vector<std::string> calls;
    static inline bool codecFails = false;
    int w = 1200, h = 600, dpi = 300;
    void rotate(int degrees) override
    {
        calls.push_back("rotate " + std::to_string(degrees));
        std::swap(w, h);
    }
    int reduce(int reduction, int factor) override
    {
        calls.push_back("reduce " + std::to_string(reduction) + " " + std::to_string(factor));
        w /= reduction;
        h /= reduction;
        return 0;
    }
    int width() const override { return w; }
    int height() const override { return h; }
    int resolution() const override { return dpi; }
    int writeImg(std::vector<std::uint8_t>& out, const char* codec) override
    {
        calls.push_back(codec);
        if (codecFails)
            return -1;
        out = {'G', 'I', 'F', '8', '9', 'a'};
        return 0;
    }
};

TEST(ImageNodeTest, PieceToGif)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef image = addImageBlock(
        w, {"Fig", 0, {}, 1,
            {addBitmap(w, {0, 3, 8, 2, 300, kRows}), addBitmap(w, {21, 1, 8, 2, 300, "native"})},
            ""});
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(image));
    std::vector<std::uint8_t> gif;
    int size[2] = {};
    EXPECT_THROW(ImageNode::pieceToGif(gif, node, size, 0, true, 2), ImageException);

    std::vector<std::vector<std::uint8_t>> read;
    setPieceImageReader([&](const std::uint8_t* bytes, size_t length) {
        read.emplace_back(bytes, bytes + length);
        if (length == 0)
            throw ImageException(MessageCode::BitmapFailed, 0, 0, 0);
        return std::make_unique<FakeImage>();
    });
    EXPECT_EQ(ImageNode::pieceToGif(gif, node, size, 0, true, 2), 6);
    EXPECT_EQ(FakeImage::calls, (std::vector<std::string>{"rotate 270", "reduce 2 1", "Gif"}));
    EXPECT_EQ(size[0], 96);  // 300 x 600 at 300 dots per inch
    EXPECT_EQ(size[1], 192);
    // The stored piece: a big-endian header with a check sum, then the data.
    const std::vector<std::uint8_t> header = {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 8,
                                              0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(read[0].size(), 34u);
    // The header's words, then the two bytes after them as signed bytes.
    std::uint32_t sum = (3u << 16) + 8 + (2u << 16) + 2 + 0xFFFF'FFFF + 0xFFFF'FFAA;
    std::vector<std::uint8_t> expected = header;
    platform::putBE32(expected.data() + 4, sum);
    expected.push_back(0xFF);
    expected.push_back(0xAA);
    EXPECT_EQ(read[0], expected);

    FakeImage::calls.clear();
    EXPECT_EQ(ImageNode::saveAsGif(gif, node, size, 1, true, 1), 6);
    EXPECT_EQ(FakeImage::calls, (std::vector<std::string>{"rotate 90", "reduce 1 1", "Gif"}));
    EXPECT_EQ(read[1], (std::vector<std::uint8_t>{'n', 'a', 't', 'i', 'v', 'e'}));
    EXPECT_EQ(size[0], 192);  // 600 x 1200 at 300
    EXPECT_EQ(size[1], 384);

    FakeImage::calls.clear();
    FakeImage::codecFails = true;
    EXPECT_EQ(ImageNode::pieceToGif(gif, node, size, 0, false, 1), 0);
    EXPECT_TRUE(gif.empty());
    EXPECT_EQ(FakeImage::calls, (std::vector<std::string>{"reduce 1 1", "Gif"}));
    FakeImage::codecFails = false;
    setPieceImageReader(nullptr);
}

}  // namespace
