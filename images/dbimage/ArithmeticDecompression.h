#pragma once
// The decoder of arithmetic-coded bilevel pieces (compression types 17, 18 and 19): the coded
// bytes are one stream of rows in the library's seven-pixel context model, and type 18 stores
// every other row (each coded row stands for two rows of the image). Rows come out 8 pixels a
// byte, most significant bit first, 1 = black ink, in whole bytes of the width: (width + 7) / 8
// bytes a row, which is width / 8 for the widths pieces are stored with (multiples of 8), and
// keeps the last pixels of a piece whose width is not.
//
// Decoding is incremental: a request decodes only up to the rows asked for, and the next request
// goes on from there with the coder's whole state, so no row is decoded twice.

#include <cstdint>
#include <memory>
#include <vector>

#include "data/Decompression.h"
#include "images/library/BilevelCoder.h"

namespace kez {

class ArithmeticDecompression final : public Decompression {
public:
    explicit ArithmeticDecompression(std::shared_ptr<const ImagePiece> piece);

    // Makes the first rowsWanted output rows available (0, or more than the rows: all of them);
    // for type 18 both copies of a coded row, so the count may exceed the rows wanted by one.
    // Answers the rows ready. DecompException 2007 when the coded data ends before the rows it
    // must hold: the rows decoded before that point stay available.
    int decode(int rowsWanted) override;

    int codedRowsDecoded() const { return decoder_.rowsDecoded(); }

private:
    // The coded rows of the piece's data: never read past its end.
    BilevelRowDecoder decoder_;
    std::vector<std::uint8_t> scratch_;  // one coded row, whole bytes of its width
    int copies_ = 1;                     // output rows per coded row
    bool truncated_ = false;
};

}  // namespace kez
