/*
 * Declares the GDI part of the Windows API in the global namespace, so that Windows-style drawing
 * code can be compiled against it. Callers work through handles: they obtain a device context,
 * create pens, brushes, fonts or bitmaps, select them into the context, and then call drawing
 * functions that take their colours, modes and objects from it. The constants fill the structures
 * and parameters of these functions, and the structures describe objects on creation or report on
 * them afterwards. LOGFONTA and TEXTMETRICA are also the input and output of FontFace. A few
 * helpers outside the Windows API follow in namespace platform.
 */
#pragma once
// GDI over cairo and pango: device contexts (window, paint, memory, information), pens, brushes,
// fonts with text metrics, text output, shapes, bitmaps and DIBs with raster operations,
// palettes, regions, icons, system colours. Coordinates are MM_TEXT pixels. Text is CP1252; the
// font of a LOGFONT is found through a table of Windows face names (see FontMapper).

#include <string>

#include "platform/gdi/GuiTypes.h"

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
// Two names for one value, so a switch cannot have a case for both.
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
// Index 9 is not assigned, so a loop over the stock objects has to expect the gap between 8 and
// 10.
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;
// Unlike the fixed stock brushes, this one and DC_PEN take the colour set in the device context by
// SetDCBrushColor and SetDCPenColor.
inline constexpr int DC_BRUSH = 18;
inline constexpr int DC_PEN = 19;

// Object types (GetObjectType).
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
// Memory contexts have a type of their own, so a test for "is this a device context" has to accept
// OBJ_DC as well as this.
inline constexpr DWORD OBJ_MEMDC = 10;

// All bits set, which differs from a null handle, so a caller checking for failure may have to
// test both. A cast from integer to pointer is not a constant expression, hence const and not
// constexpr.
inline const HGDIOBJ HGDI_ERROR = reinterpret_cast<HGDIOBJ>(~std::uintptr_t{0});

// Pens.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
// Selects the low four bits, where the PS_ line styles above live; mask a style with it before
// comparing.
inline constexpr int PS_STYLE_MASK = 0x0F;

struct LOGPEN {
    UINT lopnStyle;
    // A POINT although a pen has one width: GDI takes it from x and ignores y.
    POINT lopnWidth;
    COLORREF lopnColor;
};

// Brushes.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_PATTERN = 3;
// The HS_ patterns are plain numbers, not flags: HS_CROSS is 4, not the union of horizontal and
// vertical. They go into lbHatch with BS_HATCHED, or straight to CreateHatchBrush.
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning follows lbStyle: an HS_ number for BS_HATCHED, a bitmap handle for BS_PATTERN.
    // The handle is why it is as wide as a pointer.
    ULONG_PTR lbHatch;
};

// Fonts.
inline constexpr int LF_FACESIZE = 32;
// Zero means no preference, and FontFace reads it as FW_NORMAL.
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_HEAVY = 900;
// Zero, so a LOGFONTA cleared to zeros asks for the ANSI character set and not for
// DEFAULT_CHARSET.
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
// Pitch sits in the low two bits of lfPitchAndFamily and is joined with a family by OR:
// FIXED_PITCH | FF_MODERN is 0x31.
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
// Families are numbers in the high four bits, not flags. FF_MODERN (0x30) contains the bits of
// both FF_ROMAN and FF_SWISS, so mask with 0xF0 and compare for equality.
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for variable pitch, as on Windows
// FontFace sets this and TMPF_TRUETYPE for its fonts, so a variable pitch font requested with
// FF_SWISS reports 0x27 and a fixed one requested with FF_MODERN 0x36.
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// realizeFont uses the raw bytes of this structure as its cache key. A member that brought padding
// with it would put indeterminate bytes into the key and make equal fonts miss each other.
struct LOGFONTA {
    // The sign chooses the meaning: -13 asks for an em of 13 pixels, 16 for a whole cell of 16,
    // and 0 for the default cell height.
    LONG lfHeight;
    LONG lfWidth;
    // Tenths of a degree, counter-clockwise: 900 makes text run upwards.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    // Decides the family when mapFaceName finds lfFaceName neither in its table nor among the
    // installed families.
    BYTE lfPitchAndFamily;
    // A name may fill the whole array and then has no terminator, so read it with a bound, as
    // mapFaceName does with strnlen.
    char lfFaceName[LF_FACESIZE];
};

// FontFace fills this so that tmHeight is tmAscent + tmDescent. The internal leading is part of
// that height, the share beyond the em: a cell of 16 with an em of 14 has 2.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    // FontFace leaves this at the zero it was initialized with.
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// Background modes, text alignment, ExtTextOut options.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr UINT TA_NOUPDATECP = 0;
// With this flag GDI text output starts at the current position, not at the x and y passed, and
// moves that position along.
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit, as TA_BASELINE (24) contains TA_BOTTOM (8). Test (align & TA_CENTER)
// == TA_CENTER before testing for TA_RIGHT, or centred text passes for right aligned.
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
// An unsigned 32-bit value, not to be confused with HGDI_ERROR, which is a handle.
inline constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x00000000;
// Left and top are zero, the absence of other bits, so they cannot be tested with &.
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
// With this flag GDI reads the tab width from bits 8 to 15 of the format, the same bits that
// DT_NOCLIP to DT_END_ELLIPSIS occupy, so those flags cannot be combined with it.
inline constexpr UINT DT_TABSTOP = 0x00000080;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_INTERNAL = 0x00001000;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_MODIFYSTRING = 0x00010000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Binary raster operations (SetROP2).
inline constexpr int R2_BLACK = 1;
// A code minus one is a truth table whose bit number is pen * 2 + destination. R2_COPYPEN is 13,
// and 12 is binary 1100: one exactly where the pen is one. R2_XORPEN gives 6, binary 0110: one
// where the two differ. Codes start at 1, which leaves 0 free to mean failure.
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Ternary raster operations (BitBlt, StretchBlt, PatBlt).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 are a truth table with bit number pattern * 4 + source * 2 + destination. SRCCOPY
// has 0xCC there, one wherever the source is one; SRCAND has 0x88, one where source and
// destination both are.
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
// The table byte 0xF0 follows the pattern alone, the selected brush. This, PATINVERT, DSTINVERT,
// BLACKNESS and WHITENESS do not depend on a source, so they suit PatBlt.
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Stretch modes.
inline constexpr int BLACKONWHITE = 1;
// When shrinking, BLACKONWHITE combines dropped lines by AND and so keeps black detail, this mode
// uses OR and keeps white, and COLORONCOLOR simply drops them.
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr int STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr int STRETCH_HALFTONE = HALFTONE;

// Polygon fill modes, mapping mode.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int MM_TEXT = 1;

// Region answers and combine modes.
inline constexpr int ERROR = 0;
// An empty region is a successful answer and not zero; compare with ERROR to detect failure.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
// Order matters for this mode: the first region minus the second. RGN_COPY takes the first and
// ignores the second.
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// GetDeviceCaps indexes.
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
// Used to turn points into pixels: 10 points at 96 pixels per inch are 10 * 96 / 72, about 13,
// passed as a negative lfHeight because point sizes measure the em.
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
// An answer to TECHNOLOGY, not a DrawText format, in spite of the prefix; its value equals
// DT_CENTER.
inline constexpr int DT_RASDISPLAY = 1;
// The RC_ values are bits of the RASTERCAPS answer and are tested with &.
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Bitmaps and DIBs.
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
// Colour masks, one DWORD each for red, green and blue, say where the channels lie in a pixel.
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit indexes into the selected palette in place of RGBQUAD
// entries, which also changes its size.
inline constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. DIB rows end on a multiple of four: 5
    // pixels of 24 bits take 15 bytes and are stored in 16. Use this and not the width to step
    // through rows.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

#pragma pack(push, 2)
// Packed to two bytes because it mirrors the start of a BMP file, where bfSize follows bfType at
// offset 2. Default alignment would move it to offset 4 and misread what follows.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, not from the end of this header.
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry but used as the start of a longer table, so sizeof(BITMAPINFO) is
    // too small for most palettes. Allocate the header plus the number of entries times
    // sizeof(RGBQUAD).
    RGBQUAD bmiColors[1];
};

// Begins with a BITMAP, so the first part reads the same whether GetObjectA is asked for a BITMAP
// or for the whole structure.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// Palettes.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    // The first of palNumEntries entries. For 256 colours allocate sizeof(LOGPALETTE) plus 255
    // more entries, 8 + 1020 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
};

inline constexpr BYTE PC_RESERVED = 0x01;
inline constexpr BYTE PC_EXPLICIT = 0x02;
inline constexpr BYTE PC_NOCOLLAPSE = 0x04;

// Icons.
struct ICONINFO {
    // Nonzero describes an icon, zero a cursor; the hotspot matters for cursors.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

// A resource number carried in a pointer, not the address of a string, so it must not be
// dereferenced or printed.
inline const char* const IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline const char* const IDI_HAND = MAKEINTRESOURCEA(32513);
inline const char* const IDI_ERROR = IDI_HAND;
inline const char* const IDI_QUESTION = MAKEINTRESOURCEA(32514);
inline const char* const IDI_EXCLAMATION = MAKEINTRESOURCEA(32515);
inline const char* const IDI_WARNING = IDI_EXCLAMATION;
inline const char* const IDI_ASTERISK = MAKEINTRESOURCEA(32516);
inline const char* const IDI_INFORMATION = IDI_ASTERISK;
inline const char* const IDI_WINLOGO = MAKEINTRESOURCEA(32517);

// Standard cursors (LoadCursor with a null instance).
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);
// The cursor numbers overlap the icon numbers: 32513 is IDI_HAND to LoadIconA and the text cursor
// to LoadCursorA.
inline const char* const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline const char* const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline const char* const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline const char* const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline const char* const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline const char* const IDC_NO = MAKEINTRESOURCEA(32648);
inline const char* const IDC_HAND = MAKEINTRESOURCEA(32649);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCEA(32650);
inline const char* const IDC_HELP = MAKEINTRESOURCEA(32651);

inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
// DI_MASK | DI_IMAGE; drawing both parts gives the usual icon with its transparent areas.
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

// LoadImage.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
// A handle loaded with this flag belongs to the system and must not be destroyed by the caller.
inline constexpr UINT LR_SHARED = 0x8000;

// 3-D edges.
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT BDR_OUTER = 0x0003;
inline constexpr UINT BDR_INNER = 0x000C;
// An edge joins one outer and one inner line: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2 | 4
// = 6 and bump 1 | 8 = 9.
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_MIDDLE = 0x0800;
inline constexpr UINT BF_SOFT = 0x1000;
// Asks DrawEdge to shrink the rectangle to the area inside the edges, which is why that function
// takes it by a non-const pointer.
inline constexpr UINT BF_ADJUST = 0x2000;
inline constexpr UINT BF_FLAT = 0x4000;
inline constexpr UINT BF_MONO = 0x8000;

// DrawFrameControl.
inline constexpr UINT DFC_CAPTION = 1;
inline constexpr UINT DFC_MENU = 2;
inline constexpr UINT DFC_SCROLL = 3;
inline constexpr UINT DFC_BUTTON = 4;
inline constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
// The low DFCS_ values are reused by each control type: 1 is a check mark for DFC_MENU and a down
// arrow for DFC_SCROLL. They mean something only together with the type.
inline constexpr UINT DFCS_MENUCHECK = 0x0001;
inline constexpr UINT DFCS_SCROLLUP = 0x0000;
inline constexpr UINT DFCS_SCROLLDOWN = 0x0001;
inline constexpr UINT DFCS_SCROLLLEFT = 0x0002;
inline constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
inline constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
inline constexpr UINT DFCS_BUTTONCHECK = 0x0000;
inline constexpr UINT DFCS_BUTTONRADIO = 0x0004;
inline constexpr UINT DFCS_BUTTON3STATE = 0x0008;
inline constexpr UINT DFCS_BUTTONPUSH = 0x0010;
// From here on the values are state bits, added by OR to the low value that picks the control.
inline constexpr UINT DFCS_INACTIVE = 0x0100;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_CHECKED = 0x0400;
inline constexpr UINT DFCS_FLAT = 0x4000;

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDCA(const char* driver, const char* device, const char* output, const void* init);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive number is a level returned by SaveDC; a negative one counts back from the latest, so
// -1 undoes the last save.
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);
// Returns the object it replaces. Keep it and select it back before deleting your own object,
// since GDI objects must not be deleted while selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectA(HGDIOBJ object, int size, void* buffer);
DWORD GetObjectType(HGDIOBJ object);
BOOL GdiFlush();

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// In MM_TEXT a device coordinate is logical - window origin + viewport origin. With window origin
// 10 and viewport origin 5, logical 20 lands on device 15. The previous origin goes to old, for
// restoring it later.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* org);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* org);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
BOOL LPtoDP(HDC hdc, POINT* points, int count);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);

// Pens and brushes.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// Lines and shapes.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
// Draws up to the end point without including it, then makes it the current position, so joined
// segments do not draw a shared pixel twice.
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, POINT* pt);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* points, int count);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
// Drawn by XOR, so a second call with the same rectangle removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state);

// Fonts and text.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
int GetTextFaceA(HDC hdc, int size, char* face);
BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size);
// fit receives how many characters stay within maxExtent; dx receives running totals, not single
// widths: advances of 7, 5 and 6 give 7, 12, 18.
BOOL GetTextExtentExPointA(HDC hdc, const char* text, int length, int maxExtent, int* fit,
                           int* dx, SIZE* size);
BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, int* widths);
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths);
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length);
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text,
                 UINT length, const int* dx);
// Answers the height of the text drawn (with DT_CALCRECT: measured, rect set to its bounds).
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format);
LONG TabbedTextOutA(HDC hdc, int x, int y, const char* text, int length, int tabCount,
                    const int* tabStops, int tabOrigin);
// The height is in the high word and the width in the low word: 16 by 100 pixels is 0x00100064.
DWORD GetTabbedTextExtentA(HDC hdc, const char* text, int length, int tabCount,
                           const int* tabStops);

// Bitmaps.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Pass the window's context: a new memory context holds a 1 by 1 monochrome bitmap, and one
// compatible with it would be monochrome too.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// bits receives the address of the pixels, which belong to the bitmap and go with it. A positive
// height in the header means the bottom row comes first.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Tells CreateDIBitmap to fill the new bitmap from bits; without it the contents are left
// uninitialized.
inline constexpr DWORD CBM_INIT = 4;
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height,
                  UINT flags);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Maps the palette chosen by SelectPalette, so it has to come after that call.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
HPALETTE CreateHalftonePalette(HDC hdc);

// Regions and clipping.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// dst must already be a valid region, for instance from CreateRectRgn, because its contents are
// replaced and no new handle is returned.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
int SelectClipRgn(HDC hdc, HRGN region);
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, RECT* rect);
int GetClipRgn(HDC hdc, HRGN region);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// Icons and cursors.
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HICON CreateIconIndirect(const ICONINFO* info);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// The mask and colour bitmaps put into info are copies that the caller has to delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerBrush, UINT flags);

namespace platform {

// A device context's selected bitmap or window surface as a PNG file; false when it cannot be
// written.
bool saveDcAsPng(HDC hdc, const std::string& path);

// The installed font family that stands in for a font's face name.
std::string fontFamilyOf(HFONT font);

// The standard cursor shape of a cursor handle (its IDC_ number), 0 for other cursors.
int standardCursorId(HCURSOR cursor);

}  // namespace platform
