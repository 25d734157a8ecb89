#pragma once
// What the data layer leaves to the image code: the decoder of arithmetic-coded pieces and the
// image object through which an image node turns a piece into a GIF. Programs call
// registerImageDecoders once at start-up; until then arithmetic pieces raise DecompException
// 2009 and the GIF conversion ImageException.

#include "data/Decompression.h"
#include "images/library/BrimoltImage.h"

namespace kez {

void registerImageDecoders();

// The whole piece as a library image: the decoded rows of a bilevel piece (1 bit per pixel,
// white paper, at the piece's resolution), or the stored image of a native piece decoded by the
// library's codecs. DecompException from the piece's decoder; BrimoltImageError when the library
// cannot read a native piece.
BrimoltImage imageOfPiece(Decompression& decoder);

}  // namespace kez
