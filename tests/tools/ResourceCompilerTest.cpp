// The resource compiler on a script with every statement it knows, read back through the
// resource functions of the window system; and its error messages.

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gui/Window.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/LastError.h"
#include "platform/gui/Menu.h"
#include "platform/os/System.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTemplates.h"
#include "tests/support/ScopedString.h"
#include "tests/support/TempDir.h"
#include "tools/rc/ResourceCompiler.h"

using namespace platform;

namespace {

// A 24-bit .bmp file: the left half red, the right half blue.
std::string bmpFile(int width, int height)
{
    int stride = ((width * 3 + 3) / 4) * 4;
    std::string dib;
    platform::appendLE32(dib, 40);
    platform::appendLE32(dib, static_cast<unsigned>(width));
    platform::appendLE32(dib, static_cast<unsigned>(height));
    platform::appendLE16(dib, 1);
    platform::appendLE16(dib, 24);
    for (int i = 0; i < 6; ++i)
        platform::appendLE32(dib, 0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += x < width / 2 ? std::string("\x00\x00\xFF", 3) : std::string("\xFF\x00\x00", 3);
        row.resize(static_cast<size_t>(stride), '\0');
        dib += row;
    }
    std::string file = "BM";
    platform::appendLE32(file, static_cast<unsigned>(14 + dib.size()));
    platform::appendLE32(file, 0);
    platform::appendLE32(file, 14 + 40);
    return file + dib;
}

// An .ico or .cur file with one 16 x 16 image, 32 bits, opaque (a green square).
std::string iconFile(bool cursor)
{
    std::string image;
    platform::appendLE32(image, 40);
    platform::appendLE32(image, 16);
    platform::appendLE32(image, 32);  // twice the height: colours and mask
    platform::appendLE16(image, 1);
    platform::appendLE16(image, 32);
    for (int i = 0; i < 6; ++i)
        platform::appendLE32(image, 0);
    for (int i = 0; i < 16 * 16; ++i)
        image += std::string("\x00\xC0\x00\xFF", 4);
    image += std::string(16 * 4, '\0');  // AND mask: all opaque
    std::string file;
    platform::appendLE16(file, 0);
    platform::appendLE16(file, cursor ? 2 : 1);
    platform::appendLE16(file, 1);
    file += static_cast<char>(16);
    file += static_cast<char>(16);
    file += '\0';
    file += '\0';
    platform::appendLE16(file, cursor ? 3 : 1);   // hot spot x for cursors
    platform::appendLE16(file, cursor ? 4 : 32);  // hot spot y for cursors
    platform::appendLE32(file, static_cast<unsigned>(image.size()));
    platform::appendLE32(file, 22);
    return file + image;
}

const char kHeader[] = R"(// ids of the test script
#define IDS_HELLO        100
#define IDS_TAB          101
#define IDD_VEHICLE      130
#define IDD_OLD          131
#define IDC_YEARS        210
#define IDI_MARK         240
#define IDR_MAIN         2
#define IDR_CONTEXT      3
#define IDB_LOGO         754
#define IDC_POINT        300
#define IDR_PAGE         400
#define IDR_NOTE         401
#define IDR_DATA         402
#define ID_FILE_OPEN     57601
#define ID_FILE_EXIT     57665
#define ID_HELP          57670
#define ID_COPY          (0xE000 + 0x122)
#ifdef APSTUDIO_INVOKED
#define _APS_NEXT_RESOURCE_VALUE 500
this line is never read
#endif
)";

const char kScript[] = R"(#include "resource.h"
#include <windows.h>
#include <afxres.h>

/* a block
   comment */
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

STRINGTABLE DISCARDABLE
BEGIN
    IDS_HELLO       "Hello, world"
    IDS_TAB,        "Name\tValue ""quoted"""
    1495            "Clear the " "history?"
END

IDD_VEHICLE DIALOGEX 0, 0, 200, 120, 77
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_CONTEXTHELP
CAPTION "Choose a Vehicle"
FONT 8, "MS Sans Serif", 400, 0, 0x1
BEGIN
    LTEXT           "&Year:", IDC_STATIC, 7, 7, 40, 8
    CTEXT           "Centre", 101, 7, 20, 40, 8
    RTEXT           "Right", 102, 7, 30, 40, 8, SS_NOTIFY
    LISTBOX         IDC_YEARS, 7, 40, 50, 60, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL
    COMBOBOX        103, 60, 40, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL
    EDITTEXT        104, 60, 60, 60, 12, ES_AUTOHSCROLL | NOT WS_BORDER
    GROUPBOX        "Options", 105, 125, 7, 68, 50
    CHECKBOX        "Check", 106, 130, 17, 50, 10
    AUTOCHECKBOX    "Auto", 107, 130, 27, 50, 10
    AUTORADIOBUTTON "Radio", 108, 130, 37, 50, 10, WS_GROUP
    ICON            IDI_MARK, 109, 7, 100
    CONTROL         "", 110, "SysTabControl32", WS_TABSTOP, 125, 60, 60, 20, WS_EX_CLIENTEDGE
    CONTROL         "Btn", 111, BUTTON, BS_OWNERDRAW | WS_TABSTOP, 125, 85, 30, 12
    DEFPUSHBUTTON   "OK", IDOK, 90, 100, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 145, 100, 50, 14
END

IDD_OLD DIALOG 10, 10, 100, 50
CAPTION "Old style"
{
    PUSHBUTTON "Go", 1, 5, 5, 40, 14
}

IDR_MAIN MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O",    ID_FILE_OPEN
        MENUITEM SEPARATOR
        MENUITEM "E&xit",               ID_FILE_EXIT, GRAYED
    END
    MENUITEM "&Help",                   ID_HELP, HELP
END

IDR_CONTEXT MENUEX
BEGIN
    POPUP "Context", 200, 0, 0, 3001
    BEGIN
        MENUITEM "Copy", ID_COPY, 0, 8
        MENUITEM "", 0, 0x800
    END
END

IDR_MAIN ACCELERATORS
BEGIN
    "O",    ID_FILE_OPEN,   VIRTKEY, CONTROL, NOINVERT
    "^Q",   ID_FILE_EXIT
    VK_F1,  ID_HELP,        VIRTKEY
    "a",    ID_COPY,        ASCII, ALT
END

IDB_LOGO    BITMAP  "logo.bmp"
PARTSU      BITMAP  MOVEABLE PURE "images\\logo.bmp"
IDI_MARK    ICON    "mark.ico"
IDC_POINT   CURSOR  "point.cur"
IDR_PAGE    HTML    "page.htm"
IDR_NOTE    RTF     "note.rtf"
IDR_DATA    RCDATA
BEGIN
    "AB", 0x1234, 0x56789ABCL
END

1 VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 1,2,0,0
 FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
 FILEOS VOS_NT_WINDOWS32
 FILETYPE VFT_APP
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904b0"
        BEGIN
            VALUE "ProductName", "Kez\0"
            VALUE "FileVersion", "1.2.3.4"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
)";

class ResourceCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("resource.h", kHeader);
        dir_.write("app.rc", kScript);
        dir_.write("logo.bmp", bmpFile(8, 4));
        dir_.write("images/logo.bmp", bmpFile(8, 4));
        dir_.write("mark.ico", iconFile(false));
        dir_.write("point.cur", iconFile(true));
        dir_.write("page.htm", "<html><body>Page</body></html>");
        dir_.write("note.rtf", "{\\rtf1 Note}");
    }

    std::vector<ResourceEntry> compile()
    {
        kez::rc::ResourceCompiler compiler;
        auto entries = compiler.compile(dir_.file("app.rc"));
        dependencies_ = compiler.dependencies();
        return entries;
    }

    // Compiles and loads the pack as the program's own resources.
    void load()
    {
        dir_.write("app.res", writeResourcePack(compile()));
        ResourceModules::setProgramPack(dir_.file("app.res"));
    }

    static std::string find(const ResourceId& type, const ResourceId& name)
    {
        auto bytes = ResourceModules::find(nullptr, type, name);
        return bytes ? std::string(*bytes) : std::string();
    }

    kez::test::TempDir dir_;
    std::set<std::string> dependencies_;
};

TEST_F(ResourceCompilerTest, StringsAreFoundByLoadStringBeforeRegisteredTexts)
{
    load();
    kez::test::ScopedString registered(5, "registered");
    HINSTANCE self = GetModuleHandleA(nullptr);
    char buffer[64];
    EXPECT_EQ(LoadStringA(self, 100, buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, "Hello, world");
    LoadStringA(self, 101, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Name\tValue \"quoted\"");
    LoadStringA(self, 1495, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Clear the history?");
    EXPECT_EQ(LoadStringA(self, 5, buffer, 6), 5);  // truncated to the buffer
    EXPECT_STREQ(buffer, "regis");
    EXPECT_EQ(LoadStringA(self, 999, buffer, sizeof buffer), 0);
}

TEST_F(ResourceCompilerTest, DialogTemplatesCarryEveryControlStatement)
{
    auto entries = compile();
    auto dialogOf = [&](WORD id) {
        for (const auto& e : entries)
            if (e.type == ResourceId(RT_DIALOG_ID) && e.name == ResourceId(id))
                return decodeDialog(e.data);
        return std::optional<DialogTemplate>();
    };
    auto d = dialogOf(130);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->helpId, 77u);
    EXPECT_EQ(d->title, "Choose a Vehicle");
    EXPECT_EQ(d->face, "MS Sans Serif");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->weight, 400);
    EXPECT_EQ(d->charset, 1);
    EXPECT_EQ(d->style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(d->style & DS_SETFONT_BIT);
    EXPECT_EQ(d->exStyle, static_cast<DWORD>(WS_EX_CONTEXTHELP));
    EXPECT_EQ(d->cx, 200);
    ASSERT_EQ(d->items.size(), 15u);

    struct Expected {
        WORD atom;
        const char* className;
        DWORD id;
        DWORD style;  // beyond WS_CHILD | WS_VISIBLE
        const char* title;
    };
    const Expected expected[] = {
        {kStaticAtom, "", 0xFFFFFFFF, WS_GROUP, "&Year:"},
        {kStaticAtom, "", 101, WS_GROUP | 0x1, "Centre"},
        {kStaticAtom, "", 102, WS_GROUP | 0x2 | 0x100, "Right"},
        {kListBoxAtom, "", 210, 0x1 | WS_BORDER | 0x10 | 0x40 | WS_VSCROLL, ""},
        {kComboBoxAtom, "", 103, 0x1 | WS_TABSTOP | 0x3 | WS_VSCROLL, ""},
        {kEditAtom, "", 104, WS_TABSTOP | 0x80, ""},
        {kButtonAtom, "", 105, 0x7, "Options"},
        {kButtonAtom, "", 106, 0x2 | WS_TABSTOP, "Check"},
        {kButtonAtom, "", 107, 0x3 | WS_TABSTOP, "Auto"},
        {kButtonAtom, "", 108, 0x9 | WS_TABSTOP | WS_GROUP, "Radio"},
        {kStaticAtom, "", 109, 0x3, ""},
        {0, "SysTabControl32", 110, WS_TABSTOP, ""},
        {kButtonAtom, "", 111, 0xB | WS_TABSTOP, "Btn"},
        {kButtonAtom, "", 1, 0x1 | WS_TABSTOP, "OK"},
        {kButtonAtom, "", 2, WS_TABSTOP, "Cancel"},
    };
    for (size_t i = 0; i < d->items.size(); ++i) {
        const auto& item = d->items[i];
        const auto& e = expected[i];
        EXPECT_EQ(item.classAtom, e.atom) << i;
        EXPECT_EQ(item.className, e.className) << i;
        EXPECT_EQ(item.id, e.id) << i;
        EXPECT_EQ(item.style, e.style | WS_CHILD | WS_VISIBLE) << i;
        EXPECT_EQ(item.title, e.title) << i;
    }
    EXPECT_EQ(d->items[10].titleNumber, std::optional<WORD>(240));  // the icon's resource
    EXPECT_EQ(d->items[10].cx, 0);
    EXPECT_EQ(d->items[11].exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));

    auto old = dialogOf(131);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->extended);
    EXPECT_FALSE(old->hasFont);
    // Without STYLE: a popup with a border and a system menu; CAPTION adds the caption.
    EXPECT_EQ(old->style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION);
    ASSERT_EQ(old->items.size(), 1u);
    EXPECT_EQ(old->items[0].title, "Go");
}

TEST_F(ResourceCompilerTest, MenusAndAcceleratorsLoadIntoWorkingObjects)
{
    load();
    HINSTANCE self = GetModuleHandleA(nullptr);
    HMENU menu = LoadMenuA(self, MAKEINTRESOURCEA(2));
    ASSERT_TRUE(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    char text[64];
    GetMenuStringA(file, 57601, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(menu, 57665, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 57670, MF_BYCOMMAND) & MF_HELP);
    DestroyMenu(menu);

    HMENU context = LoadMenuA(self, MAKEINTRESOURCEA(3));
    ASSERT_TRUE(context);
    HMENU popup = GetSubMenu(context, 0);
    EXPECT_TRUE(GetMenuState(popup, 0xE122, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_SEPARATOR);
    DestroyMenu(context);

    HACCEL accel = LoadAcceleratorsA(self, MAKEINTRESOURCEA(2));
    ASSERT_TRUE(accel);
    ACCEL entries[8];
    ASSERT_EQ(CopyAcceleratorTableA(accel, entries, 8), 4);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL | FNOINVERT);
    EXPECT_EQ(entries[0].key, 'O');
    EXPECT_EQ(entries[1].fVirt, 0);
    EXPECT_EQ(entries[1].key, 17);  // ^Q
    EXPECT_EQ(entries[2].key, VK_F1);
    EXPECT_EQ(entries[3].fVirt, FALT);
    EXPECT_EQ(entries[3].key, 'a');
    EXPECT_EQ(entries[3].cmd, 0xE122);
    DestroyAcceleratorTable(accel);
}

TEST_F(ResourceCompilerTest, ImagesDataAndVersionInformation)
{
    load();
    HINSTANCE self = GetModuleHandleA(nullptr);
    for (const char* name : {MAKEINTRESOURCEA(754), "partsu"}) {
        HBITMAP bitmap = LoadBitmapA(self, name);
        ASSERT_TRUE(bitmap);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 7, 3), RGB(0, 0, 255));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HICON icon = LoadIconA(self, MAKEINTRESOURCEA(240));
    ASSERT_TRUE(icon);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(20, 20, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 192, 0));
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    HCURSOR cursor = LoadCursorA(self, MAKEINTRESOURCEA(300));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 4u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HRSRC rtf = FindResourceA(self, MAKEINTRESOURCEA(401), "RTF");
    ASSERT_TRUE(rtf);
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(self, rtf)));
    EXPECT_EQ(std::string(bytes, SizeofResource(self, rtf)), "{\\rtf1 Note}");
    EXPECT_EQ(find(ResourceId(RT_HTML_ID), ResourceId(400)), "<html><body>Page</body></html>");
    EXPECT_EQ(find(ResourceId(RT_RCDATA_ID), ResourceId(402)),
              std::string("AB\x34\x12\xBC\x9A\x78\x56", 8));

    auto version = decodeVersionInfo(find(ResourceId(RT_VERSION_ID), ResourceId(1)));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->fileVersion[3], 4);
    ASSERT_EQ(version->strings.size(), 1u);
    EXPECT_EQ(version->strings[0].language, "040904b0");
    EXPECT_EQ(version->strings[0].values[0],
              (std::pair<std::string, std::string>{"ProductName", "Kez"}));
    EXPECT_EQ(version->translations[0], (std::pair<WORD, WORD>{0x409, 1200}));
    // The system's version reader finds the block inside the pack file.
    std::string pack = dir_.file("app.res");
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(pack.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(pack.c_str(), 0, size, block.data()));
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &fixed, &length));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS, 0x00010002u);

    // Every file read is a dependency of the pack.
    compile();
    for (const char* name : {"app.rc", "resource.h", "logo.bmp", "mark.ico", "note.rtf"})
        EXPECT_TRUE(dependencies_.count(dir_.file(name))) << name;
}

TEST_F(ResourceCompilerTest, ResourceLibrariesLoadByFileNameAndFreeByCount)
{
    dir_.write("TELSVGA.DLL", writeResourcePack(compile()));
    ResourceModules::addSearchFolder(dir_.path());
    HMODULE library = LoadLibraryA("telsvga.dll");
    ASSERT_TRUE(library);
    EXPECT_EQ(LoadLibraryA("TELSVGA.DLL"), library);
    EXPECT_EQ(GetModuleHandleA("TelSvga.dll"), library);
    char buffer[32];
    EXPECT_GT(LoadStringA(library, 100, buffer, sizeof buffer), 0);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(FreeLibrary(library));
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("varksvga.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    dir_.write("broken.dll", "MZ not a resource pack");
    EXPECT_EQ(LoadLibraryA("broken.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

// A library's resources are its pack as it was read: every entry answers its own bytes, and they
// stay as they were while the file on disk is cut short or replaced. A pack cut short before it
// is loaded does not load.
TEST_F(ResourceCompilerTest, ALoadedLibraryKeepsThePackItRead)
{
    const auto entries = compile();
    const std::string pack = writeResourcePack(entries);
    dir_.write("VARKSVGA.DLL", pack);
    ResourceModules::addSearchFolder(dir_.path());
    HMODULE library = LoadLibraryA("varksvga.dll");
    ASSERT_TRUE(library);
    auto argument = [](const ResourceId& id) {
        return id.isNumber() ? MAKEINTRESOURCEA(id.number()) : id.name().c_str();
    };
    auto expectEntries = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& e : entries) {
            HRSRC found = FindResourceExA(library, argument(e.type), argument(e.name), e.language);
            ASSERT_TRUE(found);
            const void* data = LockResource(LoadResource(library, found));
            ASSERT_EQ(SizeofResource(library, found), e.data.size());
            EXPECT_EQ(std::memcmp(data, e.data.data(), e.data.size()), 0);
        }
    };
    expectEntries("as loaded");
    dir_.write("VARKSVGA.DLL", pack.substr(0, pack.size() / 2));
    expectEntries("after the file was cut short");
    dir_.write("VARKSVGA.DLL", writeResourcePack({}));
    expectEntries("after the file was replaced");
    EXPECT_TRUE(FreeLibrary(library));

    for (size_t cut : {size_t{40}, pack.size() / 2}) {
        dir_.write("CUT.DLL", pack.substr(0, cut));
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA("cut.dll"), nullptr) << cut;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << cut;
    }
}

struct ErrorCase {
    const char* script;
    const char* message;  // after "<file>("
};

TEST_F(ResourceCompilerTest, ErrorsNameTheFileAndLine)
{
    dir_.write("bad.h", "#define FINE 1\n#bogus directive\n");
    // Bitmaps whose headers no picture can have: rows past the end, a depth of 7 bits.
    const std::string bitmap = bmpFile(8, 4);
    dir_.write("short.bmp", bitmap.substr(0, bitmap.size() - 10));
    std::string depth = bitmap;
    depth[28] = 7;
    dir_.write("depth.bmp", depth);
    std::string huge = bitmap;
    huge[18 + 3] = 0x7F;  // a width of two thousand million
    dir_.write("huge.bmp", huge);
    std::filesystem::create_directory(dir_.file("folder.rc"));
    const ErrorCase cases[] = {
        {"\n\n1 BITMAP \"short.bmp\"\n",
         "case.rc(3): error: \"short.bmp\" is a damaged bitmap: its rows need"},
        {"1 BITMAP \"depth.bmp\"\n", "case.rc(1): error: \"depth.bmp\" is a damaged bitmap"},
        {"1 BITMAP \"huge.bmp\"\n", "case.rc(1): error: \"huge.bmp\" is a damaged bitmap"},
        {"#include \"folder.rc\"\n", "folder.rc"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n    FOO 1\nEND\n",
         "case.rc(3): error: expected a control statement or END, found 'FOO'"},
        {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n",
         "case.rc(4): error: string 1 is defined twice"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"x\", IDC_NOPE, 0, 0, 1, 1\nEND\n",
         "case.rc(3): error: undefined symbol IDC_NOPE"},
        {"\n1 BITMAP \"missing.bmp\"\n", "case.rc(2): error: cannot find file \"missing.bmp\""},
        {"#include \"nothere.h\"\n", "case.rc(1): error: cannot find file \"nothere.h\""},
        {"#include \"bad.h\"\n", "bad.h(2): error: unknown directive #bogus"},
        {"#if 1\n1 RCDATA { 1 }\n", "case.rc(2): error: #if without #endif"},
        {"1 MENU\nBEGIN\n  MENUITEM \"x\", 1\n", "case.rc(3): error: menu without END"},
        {"1 ACCELERATORS\nBEGIN\n  \"ab\", 1\nEND\n",
         "case.rc(3): error: an accelerator key is one character or ^ and a letter"},
        {"1 BITMAP \"note.rtf\"\n", "case.rc(1): error: \"note.rtf\" is not a bitmap file"},
        {"STRINGTABLE\nBEGIN\n  1 \"unterminated\nEND\n",
         "case.rc(3): error: string without closing quote"},
        {"1 RCDATA { 1 }\n1 RCDATA { 2 }\n",
         "case.rc(2): error: resource 1 of type 10 is defined twice"},
    };
    for (const auto& c : cases) {
        dir_.write("case.rc", c.script);
        kez::rc::ResourceCompiler compiler;
        try {
            compiler.compile(dir_.file("case.rc"));
            ADD_FAILURE() << "no error for:\n" << c.script;
        } catch (const kez::rc::CompileError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

}  // namespace
