#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "images/dbimage/ArithmeticDecompression.h"
#include "images/dbimage/DbImage.h"
#include "images/dbimage/ImageDecoders.h"
#include "images/library/BilevelCoder.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SamplePieces.h"

namespace {

using namespace kez;
using sample::AdbBitmap;
using sample::AdbWriter;
using sample::BlockRef;
using test::raised;

class DbImageTest : public ::testing::Test {
protected:
    void SetUp() override { registerImageDecoders(); }
};

std::shared_ptr<ImagePiece> pieceOf(const AdbBitmap& bitmap)
{
    auto piece = std::make_shared<ImagePiece>();
    piece->compression = bitmap.compression;
    piece->orientation = bitmap.orientation;
    piece->width = bitmap.width;
    piece->height = bitmap.height;
    piece->resolution = bitmap.resolution;
    piece->data.assign(bitmap.data.begin(), bitmap.data.end());
    return piece;
}

const sample::LineDrawing& drawing()
{
    static const sample::LineDrawing d = sample::drawLineArt(256, 200, 7);
    return d;
}

const std::uint8_t* drawingRow(int y)
{
    return drawing().rows.data() + static_cast<size_t>(y * drawing().stride());
}

TEST_F(DbImageTest, IncrementalDecodingEqualsOneShot)
{
    struct Case {
        std::uint8_t type;
        std::vector<int> requests;
        std::vector<int> answers;  // rows ready after each request
    };
    const Case cases[] = {
        {17, {100, 200}, {100, 200}},
        {19, {1, 37, 0}, {1, 37, 200}},
        // 100 coded rows for 200: a request ends after both copies of a row.
        {18, {101, 150, 500}, {102, 150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        auto piece = pieceOf(sample::bilevelPiece(drawing(), c.type));
        const int copies = c.type == 18 ? 2 : 1;
        EXPECT_EQ(piece->height, 200 / copies);

        auto oneShot = Decompression::make(piece);
        ASSERT_NE(dynamic_cast<ArithmeticDecompression*>(oneShot.get()), nullptr);
        EXPECT_EQ(oneShot->decode(0), 200);
        auto incremental = Decompression::make(piece);
        EXPECT_EQ(incremental->rows(), 200);
        for (size_t i = 0; i < c.requests.size(); ++i)
            EXPECT_EQ(incremental->decode(c.requests[i]), c.answers[i]);

        // Only as far as asked: the first request decoded no row beyond its answer.
        auto partial = Decompression::make(piece);
        partial->decode(c.requests[0]);
        EXPECT_EQ(static_cast<ArithmeticDecompression&>(*partial).codedRowsDecoded(),
                  c.answers[0] / copies);

        for (int r = 0; r < 200; ++r) {
            ASSERT_EQ(std::memcmp(incremental->rowPointer(r), oneShot->rowPointer(r), 32), 0) << r;
            // Type 18 stored the even rows of the drawing, each standing for the odd one too.
            ASSERT_EQ(std::memcmp(incremental->rowPointer(r), drawingRow(r / copies * copies), 32),
                      0) << r;
        }
    }
}

TEST_F(DbImageTest, TheCodedLengthBoundsTheDecoder)
{
    const AdbBitmap whole = sample::bilevelPiece(drawing(), 17);
    // Bytes after the stream are never needed.
    auto padded = pieceOf(whole);
    padded->data.resize(padded->data.size() + 64, 0xFF);
    auto reference = Decompression::make(pieceOf(whole));
    auto decoder = Decompression::make(padded);
    EXPECT_EQ(reference->decode(0), 200);
    EXPECT_EQ(decoder->decode(0), 200);
    EXPECT_EQ(std::memcmp(decoder->rowPointer(0), reference->rowPointer(0), 200 * 32), 0);

    for (size_t cut : {size_t(0), size_t(1), whole.data.size() / 2}) {
        SCOPED_TRACE(cut);
        auto truncated = pieceOf(whole);
        truncated->data.resize(cut);
        auto cutDecoder = Decompression::make(truncated);
        auto e = raised<DecompException>([&] { cutDecoder->decode(0); });
        EXPECT_EQ(e.code(), MessageCode::ParsingError);
        EXPECT_EQ(e.category(), 4);
        EXPECT_LT(cutDecoder->rowsReady(), 200);
        EXPECT_THROW(cutDecoder->decode(0), DecompException);
    }
}

// A figure of two pieces (arithmetic-coded, and of a type no decoder reads) in a small data base.
class DbImageFixture : public DbImageTest {
protected:
    void SetUp() override
    {
        DbImageTest::SetUp();
        AdbBitmap coded = sample::bilevelPiece(drawing(), 17);
        coded.resolution = -5;
        block = addImageBlock(writer, {"Caliper", 0, {}, 1,
                                       {addBitmap(writer, coded),
                                        addBitmap(writer, {23, 0, 8, 1, 200, "x"})},
                                       "Fig. 1: Caliper"});
        record = addImageRecord(writer, block);
        toc = addToc(writer, "Brakes", writer.childListForAll({record}));
        test::setSingleRootHeader(writer, toc);
        db = files.open(writer);
    }

    test::AdbFiles files;
    AdbWriter writer{"2.3"};
    BlockRef block = sample::kNoBlock, record = sample::kNoBlock, toc = sample::kNoBlock;
    std::unique_ptr<test::CountingDb> db;
};

TEST_F(DbImageFixture, MadeFromAnOffsetOrAHandle)
{
    DbNode root = db->rootNode(0);
    DbImage byOffset(root, writer.offsetOf(record));
    EXPECT_EQ(byOffset.caption(), "Fig. 1: Caliper");
    EXPECT_EQ(byOffset.node()->title(), "Caliper");
    EXPECT_EQ(byOffset.pieceCount(), 2);
    DbImage byHandle(root.firstChild());
    EXPECT_EQ(byHandle.node()->offset(), writer.offsetOf(record));
    EXPECT_EQ(byHandle.caption(), "Fig. 1: Caliper");

    const std::int32_t imageBlock = writer.offsetOf(block);
    auto e = raised<ImageException>([&] { DbImage(root, imageBlock); });
    EXPECT_EQ(e.code(), MessageCode::WrongTypeAtOffset);
    EXPECT_EQ(e.category(), 5);
    EXPECT_EQ(e.text().rfind("Expected data of type 5, but received data of type 14 at offset " +
                                 std::to_string(imageBlock) + ".",
                             0),
              0u);
    for (std::int32_t noImage : {writer.offsetOf(toc), std::int32_t(0x7FFFFFF0)}) {
        e = raised<ImageException>([&] { DbImage(root, noImage); });
        EXPECT_EQ(e.code(), MessageCode::HyperlinkTargetMissing);
        EXPECT_NE(e.text().find("(ERROR #3023)"), std::string::npos);
    }
    EXPECT_EQ(raised<ImageException>([&] { DbImage{root}; }).code(), MessageCode::HyperlinkTargetMissing);
}

TEST_F(DbImageFixture, PiecesAreMadeOnFirstUseAndReleased)
{
    DbImage image(db->rootNode(0), writer.offsetOf(record));
    DbImagePiece& piece = image.piece(0);
    EXPECT_EQ(&image.piece(0), &piece);
    EXPECT_EQ(piece.width(), 256);
    EXPECT_EQ(piece.height(), 200);
    EXPECT_EQ(piece.resolution(), 200);  // stored as -5
    EXPECT_EQ(piece.decode(10), 10);

    // Another image's piece is not this image's to release.
    DbImage other(db->rootNode(0), writer.offsetOf(record));
    image.releasePiece(&other.piece(0));
    EXPECT_EQ(&image.piece(0), &piece);
    EXPECT_EQ(piece.decompression().rowsReady(), 10);

    image.releasePiece(&piece);
    EXPECT_EQ(image.piece(0).decompression().rowsReady(), 0);
    EXPECT_EQ(image.piece(0).decode(0), 200);

    auto e = raised<DecompException>([&] { image.piece(1); });
    EXPECT_EQ(e.code(), MessageCode::InvalidCommand);
    EXPECT_EQ(e.text().rfind("Invalid Image decompression command: 23.", 0), 0u);
    EXPECT_THROW(image.piece(1), DecompException);  // still not made
    EXPECT_EQ(raised<KezDbException>([&] { image.piece(2); }).code(), MessageCode::BadData);
}

// Every image node below the roots, by title.
void collectImages(const DbNode& node, std::map<std::string, DbNode>& images)
{
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
        if (child.type() == ImageRecordBlock)
            images.emplace(child.getReal()->title(), child);
        collectImages(child, images);
    }
}

class SampleFigures : public DbImageTest {
protected:
    void SetUp() override
    {
        DbImageTest::SetUp();
        db->setCarId(1075);  // a vehicle with every system
        for (const auto& root : db->roots())
            collectImages(db->rootNode(root.id), images);
    }

    test::AdbFiles files;
    std::unique_ptr<test::CountingDb> db = files.open(sample::sampleMainDataBase());
    std::map<std::string, DbNode> images;
};

TEST_F(SampleFigures, EveryPieceDecodes)
{
    std::set<int> types;
    for (const auto& [title, node] : images) {
        DbImage image(node);
        for (int i = 0; i < image.pieceCount(); ++i) {
            SCOPED_TRACE(title + " piece " + std::to_string(i));
            DbImagePiece& piece = image.piece(i);
            const ImagePiece& stored = piece.descriptor();
            types.insert(stored.compression);
            if (stored.compression >= 20) {
                EXPECT_EQ(piece.decode(0), 1);
                EXPECT_NO_THROW(imageOfPiece(piece.decompression()));
                continue;
            }
            ASSERT_EQ(piece.decode(0), piece.height());
            const size_t stride = static_cast<size_t>(piece.width() / 8);
            const std::uint8_t* rows = piece.rowPointer(0);
            if (stored.compression < 17) {
                EXPECT_EQ(std::memcmp(rows, stored.data.data(), stride * stored.height), 0);
                continue;
            }
            // Coded again, the rows give the stored bytes: type 18 from every other row.
            const size_t step = stored.compression == 18 ? 2 : 1;
            EXPECT_EQ(piece.height(), stored.height * int(step));
            EXPECT_EQ(encodeBilevelRows(rows, stride * step, piece.width(), stored.height),
                      stored.data);
            for (int r = 0; r + 1 < piece.height() && step == 2; r += 2)
                ASSERT_EQ(std::memcmp(piece.rowPointer(r), piece.rowPointer(r + 1), stride), 0);
        }
    }
    EXPECT_EQ(types, (std::set<int>{0, 14, 17, 18, 19, 20, 21, 22}));
}

bool darkAt(BrimoltImage& image, int x, int y)
{
    const tagHybridImage* record = image;
    const RGBQUAD& colour = record->palette[record->rows[y][x]];
    return colour.rgbRed + colour.rgbGreen + colour.rgbBlue < 3 * 128;
}

TEST_F(SampleFigures, PiecesBecomeGifs)
{
    struct Case {
        const char* title;
        int type;
        long width, height;  // of the GIF
        int size[2];         // at 96 dots per inch
    };
    const Case cases[] = {
        {"Front Disc Brake Assembly", 0, 1704, 2064, {817, 990}},  // a page at 200 dpi
        // Turned for its orientation (1): 256 x 128 at 300 dots per inch.
        {"Starter Circuit", 14, 128, 256, {40, 81}},
        {"Engine Compartment Components", 17, 640, 480, {307, 230}},
        {"Compression Gauge Installation", 18, 640, 480, {307, 230}},
        {"Brake Hydraulic System", 19, 960, 720, {307, 230}},
        {"Generator Connector", 20, 160, 120, {51, 38}},
        {"Generator Location", 21, 240, 180, {76, 57}},
        {"Front Caliper", 21, 320, 240, {102, 76}},  // not the 256 rows it is decoded into
        {"Charging System Wiring", 22, 480, 320, {230, 153}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(images.count(c.title), 1u);
        auto node = images[c.title].getReal();
        EXPECT_EQ(node->piece(0)->compression, c.type);
        std::vector<std::uint8_t> gif;
        int size[2] = {};
        ASSERT_GT(ImageNode::pieceToGif(gif, node, size, 0, true, 1), 0);
        EXPECT_EQ(size[0], c.size[0]);
        EXPECT_EQ(size[1], c.size[1]);
        BrimoltImage decoded(gif.data(), static_cast<int>(gif.size()));
        EXPECT_EQ(decoded.width(), c.width);
        EXPECT_EQ(decoded.height(), c.height);
        if (c.type != 0 && c.type != 18)
            continue;
        // Raw rows and doubled rows: the ink where the piece has it.
        DbImage image(images[c.title]);
        DbImagePiece& piece = image.piece(0);
        piece.decode(0);
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                ASSERT_EQ(darkAt(decoded, x, y), (piece.rowPointer(y)[x / 8] >> (7 - x % 8)) & 1)
                    << x << "," << y;
    }
}

TEST_F(DbImageTest, CorruptPiecesGiveNoGif)
{
    const AdbBitmap coded17 = sample::bilevelPiece(drawing(), 17);
    const AdbBitmap coded18 = sample::bilevelPiece(drawing(), 18);
    const AdbBitmap cases[] = {
        {17, 0, 256, 200, 200, coded17.data.substr(0, coded17.data.size() / 2)},
        {18, 0, 256, 100, 200, coded18.data.substr(0, coded18.data.size() / 2)},
        {0, 0, 64, 32, 200, std::string(100, '\0')},  // rows of 256 bytes
        {21, 0, 64, 32, 200, "\x89PNG\r\n\x1A\n-not an image"},
        {22, 0, 64, 32, 200, "BRACOLOR"},
    };
    test::AdbFiles files;
    for (const AdbBitmap& bitmap : cases) {
        SCOPED_TRACE(int(bitmap.compression));
        AdbWriter w("2.3");
        BlockRef image = addImageBlock(w, {"Bad", 0, {}, 1, {addBitmap(w, bitmap)}, ""});
        test::setSingleRootHeader(w, addToc(w, "Root"));
        auto db = files.open(w);
        std::vector<std::uint8_t> gif;
        int size[2] = {};
        EXPECT_EQ(ImageNode::pieceToGif(gif, db->nodeAt(w.offsetOf(image)), size, 0, false, 1), 0);
        EXPECT_TRUE(gif.empty());
    }
}

}  // namespace
