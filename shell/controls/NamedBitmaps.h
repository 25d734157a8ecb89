#pragma once
// The program's named bitmaps: pictures of features, node and component types, arrows, books
// and partners, loaded by name from the resource library at start-up. Each is recoloured for its
// place: its light-grey pixels (192, 192, 192) take the window, button-face, menu or link colour
// of the colour table, so that the pictures sit on any colour scheme.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Gdi.h"

namespace kez {

// Which colour a picture's light-grey background becomes.
enum class RecolorKind { Window = 0, ButtonFace = 1, Menu = 2, Jump = 3, WindowUnselected = 4 };

struct NamedBitmapEntry {
    std::string name;
    RecolorKind kind;
};

// The table, in its fixed order: every position keeps its name whether or not its bitmap loads.
const std::vector<NamedBitmapEntry>& namedBitmapTable();

// The partners of the partner page, by their short codes (the last five names of the table).
inline constexpr const char* kPartnerBitmaps[5] = {"BRNET", "PARTSPRO", "TOOLCAT", "FLEETLINK",
                                                   "SHOPDESK"};

// The colour a kind recolours to, from the colour table.
COLORREF recolorTarget(RecolorKind kind);

// Frees the set, then loads every name of the table from the module and recolours it.
void loadNamedBitmaps(HINSTANCE module);
// Loads every picture again into its existing bitmap (handles stay valid) and recolours it; a
// picture that cannot be loaded again keeps its image.
void reloadNamedBitmaps(HINSTANCE module);
void freeNamedBitmaps();
// The loaded bitmap of a name (compared without case), or null.
HBITMAP findBitmap(std::string_view name);
// The size of a bitmap; 0 by 0 for none.
SIZE bitmapSize(HBITMAP bitmap);

// Replaces the light-grey pixels of a bitmap by a colour.
void recolorBitmap(HBITMAP bitmap, COLORREF target);

// The picture names of a feature type and of a node or component type ("" when none).
std::string featurePictureName(int featureType);
std::string nodePictureName(int nodeType);

}  // namespace kez
