/*
 * Translates between the binary form of Win32 resources (string tables, menus, accelerators,
 * dialogs, version information, icon and cursor groups) and the program's own structures. Encoders
 * append fields to a ByteWriter and decoders take them from a ByteCursor in the same order, so the
 * two sides of a format have to be changed together. Text is UTF-16 in the resource and code page
 * 1252 in memory. Decoders turn a FormatError into nullopt, so a caller gets a complete structure
 * or none. The functions share no state.
 */
#include "platform/resources/ResourceTemplates.h"

#include <cstdio>

#include "platform/os/CodePage.h"
#include "platform/os/ByteCodec.h"

namespace platform {

namespace {

// Bounds the recursion of the menu readers, so that crafted or damaged nesting cannot exhaust the
// stack. Menus start at depth 0, so depth 32 is still read and 33 is refused.
constexpr size_t kMaxDepth = 32;
// Counted separately for each level of a menu.
constexpr size_t kMaxItems = 65535;

std::string text(ByteCursor& in) { return utf16ToCp1252(in.utf16z()); }
void text(ByteWriter& out, std::string_view s) { out.utf16z(cp1252ToUtf16(s)); }

// A name or number field: 0 for none, 0xFFFF and a number, or a string.
std::optional<ResourceId> nameOrNumber(ByteCursor& in)
{
    std::uint16_t first = in.u16();
    if (first == 0)
        return std::nullopt;
    if (first == 0xFFFF)
        return ResourceId(in.u16());
    // The unit read to tell the three forms apart is already the first letter, so it opens the
    // string: 0x0041, 0x0042, 0 gives "AB".
    std::u16string s(1, static_cast<char16_t>(first));
    for (char16_t c = static_cast<char16_t>(in.u16()); c != 0; c = static_cast<char16_t>(in.u16()))
        s += c;
    return ResourceId(std::string_view(utf16ToCp1252(s)));
}

// Writes the three forms the reader above tells apart.
void nameOrNumber(ByteWriter& out, const std::optional<ResourceId>& id)
{
    if (!id) {
        out.u16(0);
    } else if (id->isNumber()) {
        out.u16(0xFFFF);
        out.u16(id->number());
    } else {
        text(out, id->name());
    }
}

// A title or class field whose text keeps its case.
struct Field {
    // At most one of the two is set; neither means the field held a lone 0.
    std::optional<WORD> number;
    std::optional<std::string> name;
};

// The same coding as nameOrNumber, but the name stays a plain string and is not made into a
// ResourceId.
Field readField(ByteCursor& in)
{
    Field f;
    std::uint16_t first = in.u16();
    if (first == 0)
        return f;
    if (first == 0xFFFF) {
        f.number = in.u16();
        return f;
    }
    std::u16string s(1, static_cast<char16_t>(first));
    for (char16_t c = static_cast<char16_t>(in.u16()); c != 0; c = static_cast<char16_t>(in.u16()))
        s += c;
    f.name = utf16ToCp1252(s);
    return f;
}

// A number takes precedence over the name. An empty name leaves just the terminating 0, which
// readField reads back as neither.
void writeField(ByteWriter& out, std::optional<WORD> number, const std::string& name)
{
    if (number) {
        out.u16(0xFFFF);
        out.u16(*number);
    } else {
        text(out, name);
    }
}

// ---- menus ----

void writeClassicItems(ByteWriter& out, const std::vector<MenuItemTemplate>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // The classic form has one 16-bit word for state and type together, so each is masked to
        // the bits that belong there.
        UINT flags = (item.state & (MF_GRAYED_BIT | MF_DISABLED_BIT | MF_CHECKED_BIT)) |
                     (item.type & (MF_BITMAP_BIT | MF_MENUBARBREAK_BIT | MF_MENUBREAK_BIT |
                                   MF_OWNERDRAW_BIT | MF_HELP_BIT));
        if (item.popup)
            flags |= MF_POPUP_BIT;
        // No item count is stored; the reader knows a level is over by this flag on its last item.
        if (i + 1 == items.size())
            flags |= MF_END_BIT;
        out.u16(static_cast<std::uint16_t>(flags));
        // A popup has no id in the classic form. Its items follow directly after its text.
        if (!item.popup)
            out.u16(static_cast<std::uint16_t>(item.id));
        // The classic word has no separator bit among those kept above, so a separator goes out
        // with empty text and is recognised by that on reading.
        text(out, (item.type & MFT_SEPARATOR_BIT) ? std::string() : item.text);
        if (item.popup)
            writeClassicItems(out, item.items);
    }
}

void writeExtendedItems(ByteWriter& out, const std::vector<MenuItemTemplate>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // Every extended item starts on a four-byte boundary, and readExtendedItems aligns at the
        // same places.
        out.align(4);
        out.u32(item.type);
        out.u32(item.state);
        out.u32(item.id);
        // 0x80 marks the last item of a level and 0x01 a popup, so a popup in last place gets
        // 0x81.
        std::uint16_t info = (i + 1 == items.size()) ? 0x80 : 0;
        if (item.popup)
            info |= 0x01;
        out.u16(info);
        text(out, item.text);
        out.align(4);
        if (item.popup) {
            // The help id is stored for popups only, ahead of their items.
            out.u32(item.helpId);
            writeExtendedItems(out, item.items);
        }
    }
}

// Reads one level up to its end flag and calls itself for each popup, whose items lie between the
// popup's text and the next item of this level.
std::vector<MenuItemTemplate> readClassicItems(ByteCursor& in, size_t depth)
{
    if (depth > kMaxDepth)
        throw FormatError("menu nested too deeply");
    std::vector<MenuItemTemplate> items;
    for (;;) {
        // The end flag comes from the data, so the loop needs a limit of its own.
        if (items.size() > kMaxItems)
            throw FormatError("too many menu items");
        MenuItemTemplate item;
        std::uint16_t flags = in.u16();
        item.popup = flags & MF_POPUP_BIT;
        if (!item.popup)
            item.id = in.u16();
        item.text = text(in);
        item.state = flags & (MF_GRAYED_BIT | MF_DISABLED_BIT | MF_CHECKED_BIT);
        item.type = flags & (MF_BITMAP_BIT | MF_MENUBARBREAK_BIT | MF_MENUBREAK_BIT |
                             MF_OWNERDRAW_BIT | MF_HELP_BIT);
        // Finds separators again by their id 0 and empty text. Owner-drawn items are left out
        // because they may have no text and still be real items.
        if (!item.popup && item.id == 0 && item.text.empty() && !(flags & MF_OWNERDRAW_BIT))
            item.type |= MFT_SEPARATOR_BIT;
        if (item.popup)
            item.items = readClassicItems(in, depth + 1);
        items.push_back(std::move(item));
        // Tested after the item is stored, since the flag sits on the last item and not behind it.
        if (flags & MF_END_BIT)
            return items;
    }
}

// Like readClassicItems, but type and state have full 32-bit fields, so separators carry their own
// type bit and need not be inferred.
std::vector<MenuItemTemplate> readExtendedItems(ByteCursor& in, size_t depth)
{
    if (depth > kMaxDepth)
        throw FormatError("menu nested too deeply");
    std::vector<MenuItemTemplate> items;
    for (;;) {
        if (items.size() > kMaxItems)
            throw FormatError("too many menu items");
        in.align(4);
        MenuItemTemplate item;
        item.type = in.u32();
        item.state = in.u32();
        item.id = in.u32();
        std::uint16_t info = in.u16();
        item.text = text(in);
        // Brings a popup's help id to its boundary. For other items it does no harm, as the next
        // item aligns anyway.
        in.align(4);
        item.popup = info & 0x01;
        if (item.popup) {
            item.helpId = in.u32();
            item.items = readExtendedItems(in, depth + 1);
        }
        items.push_back(std::move(item));
        if (info & 0x80)
            return items;
    }
}

// ---- version information ----

// Writes one node of the version tree; `body` writes its value and children.
template <typename Body>
void versionNode(ByteWriter& out, std::string_view key, std::uint16_t type,
                 std::uint16_t valueLength, Body&& body)
{
    // Padding ahead of a node comes before start, so it is not counted in the node's own length.
    out.align(4);
    size_t start = out.size();
    // Holds the place of the length, which is unknown until the body has written the value and the
    // children.
    out.u16(0);
    out.u16(valueLength);
    out.u16(type);
    text(out, key);
    out.align(4);
    body();
    // Covers the fields, key, value and all children. Nested nodes have been patched by then,
    // because their bodies ran inside this one.
    out.patch16(start, static_cast<std::uint16_t>(out.size() - start));
}

struct VersionNode {
    std::string key;
    std::uint16_t type = 0;
    // A view into the bytes being decoded, so the tree must not outlive them.
    std::string_view value;
    std::vector<VersionNode> children;
};

// Reads a node and, by calling itself, its children. The cursor must run over the same bytes as
// whole, since positions are checked against its size.
VersionNode readVersionNode(ByteCursor& in, std::string_view whole, size_t depth)
{
    // The known layout needs depths 0 to 3: root, StringFileInfo, language table, string.
    if (depth > 4)
        throw FormatError("version information nested too deeply");
    in.align(4);
    size_t start = in.position();
    std::uint16_t length = in.u16();
    std::uint16_t valueLength = in.u16();
    VersionNode node;
    node.type = in.u16();
    node.key = text(in);
    in.align(4);
    size_t end = start + length;
    // The length must cover its three 16-bit fields, stay within the block and not end before the
    // key does. The last check also keeps end - position below from wrapping.
    if (length < 6 || end > whole.size() || in.position() > end)
        throw FormatError("bad version node");
    // Type 1 is text, whose length counts characters: 5 means 10 bytes. For other types it counts
    // bytes.
    size_t valueBytes = node.type == 1 ? valueLength * 2u : valueLength;
    // A length that claims more than the node holds is cut to the node's end.
    valueBytes = std::min(valueBytes, end - in.position());
    node.value = in.bytes(valueBytes);
    while (true) {
        in.align(4);
        // A child needs at least its three 16-bit fields; anything shorter is left unread.
        if (in.position() + 6 > end)
            break;
        node.children.push_back(readVersionNode(in, whole, depth + 1));
    }
    // Moves on to the declared end whatever the children used, so the parent finds the next
    // sibling in the right place.
    in.seek(end);
    return node;
}

// The bit count of an image from its DIB header (PNG images: 32).
WORD imageBitCount(const IconImage& image)
{
    // The bit count is the 16-bit field at offset 14 of a BITMAPINFOHEADER, hence the need for 16
    // bytes. Shorter data is answered with 32, like PNG.
    if (image.data.size() >= 16 && image.data.compare(0, 4, "\x89PNG") != 0)
        return getLE16(image.data.data() + 14);
    return 32;
}

}  // namespace

// ---- string tables ----

std::string encodeStringBlock(const StringBlock& strings)
{
    ByteWriter out;
    // Each string is its length in UTF-16 units followed by the units, with no terminator. An
    // empty one still takes its two length bytes, which keeps the later slots in place.
    for (const auto& s : strings) {
        std::u16string u = cp1252ToUtf16(s);
        out.u16(static_cast<std::uint16_t>(u.size()));
        for (char16_t c : u)
            out.u16(c);
    }
    return out.take();
}

// Walks from the first slot, because the slots differ in length and no table of offsets exists. An
// empty slot gives an empty string; nullopt means an index above 15 or a block that ends too soon.
std::optional<std::string> stringFromBlock(std::string_view block, unsigned index)
{
    if (index > 15)
        return std::nullopt;
    try {
        ByteCursor in(block);
        // Has no end condition: it leaves at the wanted slot or by the FormatError of a block that
        // runs out.
        for (unsigned i = 0;; ++i) {
            std::uint16_t length = in.u16();
            if (i == index) {
                std::u16string s;
                for (std::uint16_t k = 0; k < length; ++k)
                    s += static_cast<char16_t>(in.u16());
                return utf16ToCp1252(s);
            }
            // With lengths 3 and 0 in the first two slots, the third slot's length is found at
            // byte 10 (2 + 6, then 2 + 0).
            in.skip(length * 2u);
        }
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// ---- menus ----

std::string encodeMenu(const MenuTemplate& menu)
{
    ByteWriter out;
    if (menu.extended) {
        out.u16(1);
        // The distance from byte 4 to the first item. The help id fills those 4 bytes, so the
        // items start at byte 8.
        out.u16(4);
        out.u32(menu.helpId);
        writeExtendedItems(out, menu.items);
    } else {
        out.u16(0);
        out.u16(0);
        writeClassicItems(out, menu.items);
    }
    return out.take();
}

std::optional<MenuTemplate> decodeMenu(std::string_view bytes)
{
    try {
        ByteCursor in(bytes);
        MenuTemplate menu;
        std::uint16_t version = in.u16();
        std::uint16_t offset = in.u16();
        if (version == 0) {
            // In the classic form the offset counts extra header bytes after the two words just
            // read.
            in.skip(offset);
            menu.items = readClassicItems(in, 0);
        } else if (version == 1) {
            menu.extended = true;
            menu.helpId = in.u32();
            // Goes by the stored offset and not by the end of the help id, so a longer header is
            // stepped over: offset 4 leads to byte 8.
            in.seek(4 + static_cast<size_t>(offset));
            menu.items = readExtendedItems(in, 0);
        } else {
            return std::nullopt;
        }
        return menu;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// ---- accelerators ----

std::string encodeAccelerators(const std::vector<AcceleratorEntry>& entries)
{
    ByteWriter out;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::uint16_t flags = entries[i].flags;
        // The table stores no count; this bit on the last entry ends it.
        if (i + 1 == entries.size())
            flags |= 0x80;
        out.u16(flags);
        out.u16(entries[i].key);
        out.u16(entries[i].command);
        // Fills each entry up to 8 bytes, so two entries take 16.
        out.u16(0);
    }
    return out.take();
}

std::optional<std::vector<AcceleratorEntry>> decodeAccelerators(std::string_view bytes)
{
    std::vector<AcceleratorEntry> entries;
    ByteCursor in(bytes);
    try {
        // The end of the bytes closes the table too, so one without an end mark is accepted, and
        // empty input gives an empty list.
        while (!in.atEnd()) {
            std::uint16_t flags = in.u16();
            AcceleratorEntry e;
            // Drops the end mark, which belongs to the position in the table and is set anew on
            // encoding.
            e.flags = static_cast<BYTE>(flags & 0x7F);
            e.key = in.u16();
            e.command = in.u16();
            in.u16();
            entries.push_back(e);
            if (flags & 0x80)
                break;
        }
    } catch (const FormatError&) {
        return std::nullopt;
    }
    return entries;
}

// ---- dialogs ----

std::string encodeDialog(const DialogTemplate& d)
{
    ByteWriter out;
    // The style bit is what tells decodeDialog that font fields follow the title, so it has to
    // agree with hasFont.
    DWORD style = d.style | (d.hasFont ? DS_SETFONT_BIT : 0);
    if (d.extended) {
        // The extended form opens with 1 and 0xFFFF. It also puts the extended style before the
        // style, while the classic form has them the other way round; the items differ in the same
        // way.
        out.u16(1);
        out.u16(0xFFFF);
        out.u32(d.helpId);
        out.u32(d.exStyle);
        out.u32(style);
    } else {
        out.u32(style);
        out.u32(d.exStyle);
    }
    out.u16(static_cast<std::uint16_t>(d.items.size()));
    out.i16(d.x);
    out.i16(d.y);
    out.i16(d.cx);
    out.i16(d.cy);
    nameOrNumber(out, d.menu);
    writeField(out, d.classAtom, d.className);
    text(out, d.title);
    if (d.hasFont) {
        out.u16(d.pointSize);
        // The classic font part is just point size and face name.
        if (d.extended) {
            out.u16(d.weight);
            out.u8(d.italic);
            out.u8(d.charset);
        }
        text(out, d.face);
    }
    for (const auto& item : d.items) {
        // Items start on four-byte boundaries, and the texts before them can end anywhere.
        out.align(4);
        if (d.extended) {
            out.u32(item.helpId);
            out.u32(item.exStyle);
            out.u32(item.style);
        } else {
            out.u32(item.style);
            out.u32(item.exStyle);
        }
        out.i16(item.x);
        out.i16(item.y);
        out.i16(item.cx);
        out.i16(item.cy);
        // Ids have 32 bits in the extended form and 16 in the classic one.
        if (d.extended)
            out.u32(item.id);
        else
            out.u16(static_cast<std::uint16_t>(item.id));
        // Atom 0 stands for no atom, in which case the class name is written.
        writeField(out, item.classAtom ? std::optional<WORD>(item.classAtom) : std::nullopt,
                   item.className);
        writeField(out, item.titleNumber, item.title);
        // The size in bytes of the control's own data, written as 0 when there is none.
        out.u16(static_cast<std::uint16_t>(item.creationData.size()));
        out.bytes(item.creationData);
    }
    return out.take();
}

std::optional<DialogTemplate> decodeDialog(std::string_view bytes)
{
    try {
        ByteCursor in(bytes);
        DialogTemplate d;
        // Looks for the bytes 01 00 FF FF without moving the cursor. In the classic form the same
        // four bytes are the style, so they must still be unread when that branch begins.
        if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[2]) == 0xFF &&
            static_cast<unsigned char>(bytes[3]) == 0xFF && bytes[0] == 1 && bytes[1] == 0) {
            d.extended = true;
            in.skip(4);
            d.helpId = in.u32();
            d.exStyle = in.u32();
            d.style = in.u32();
        } else {
            d.style = in.u32();
            d.exStyle = in.u32();
        }
        std::uint16_t count = in.u16();
        d.x = in.i16();
        d.y = in.i16();
        d.cx = in.i16();
        d.cy = in.i16();
        d.menu = nameOrNumber(in);
        Field cls = readField(in);
        d.classAtom = cls.number;
        d.className = cls.name.value_or("");
        d.title = text(in);
        // The font fields are present only if the style says so; reading them regardless would
        // swallow the start of the first item.
        d.hasFont = d.style & DS_SETFONT_BIT;
        if (d.hasFont) {
            d.pointSize = in.u16();
            if (d.extended) {
                d.weight = in.u16();
                d.italic = in.u8();
                d.charset = in.u8();
            }
            d.face = text(in);
        }
        for (std::uint16_t i = 0; i < count; ++i) {
            in.align(4);
            DialogItemTemplate item;
            if (d.extended) {
                item.helpId = in.u32();
                item.exStyle = in.u32();
                item.style = in.u32();
            } else {
                item.style = in.u32();
                item.exStyle = in.u32();
            }
            item.x = in.i16();
            item.y = in.i16();
            item.cx = in.i16();
            item.cy = in.i16();
            item.id = d.extended ? in.u32() : in.u16();
            Field c = readField(in);
            // 0 records that the class was given by name or not at all, matching the test in
            // encodeDialog.
            item.classAtom = c.number.value_or(0);
            item.className = c.name.value_or("");
            Field t = readField(in);
            item.titleNumber = t.number;
            item.title = t.name.value_or("");
            std::uint16_t extra = in.u16();
            // Copied, so the template does not depend on the bytes it came from.
            item.creationData = std::string(in.bytes(extra));
            d.items.push_back(std::move(item));
        }
        return d;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// ---- version information ----

std::string encodeVersionInfo(const VersionInfo& info)
{
    ByteWriter out;
    // The 52 bytes are the thirteen 32-bit values written first below. Only they count as the
    // root's value; the nodes after them are its children.
    versionNode(out, "VS_VERSION_INFO", 0, 52, [&] {
        auto pack = [](const WORD v[4], int high) {
            return (static_cast<std::uint32_t>(v[high]) << 16) | v[high + 1];
        };
        out.u32(0xFEEF04BD);
        out.u32(0x00010000);
        out.u32(pack(info.fileVersion, 0));
        out.u32(pack(info.fileVersion, 2));
        out.u32(pack(info.productVersion, 0));
        out.u32(pack(info.productVersion, 2));
        out.u32(info.fileFlagsMask);
        out.u32(info.fileFlags);
        out.u32(info.fileOS);
        out.u32(info.fileType);
        out.u32(info.fileSubtype);
        // The file date of VS_FIXEDFILEINFO, left at zero and not read back.
        out.u32(0);
        out.u32(0);
        // With no strings the whole node is left out, not written empty. The same goes for the
        // translations.
        if (!info.strings.empty())
            versionNode(out, "StringFileInfo", 1, 0, [&] {
                for (const auto& table : info.strings)
                    versionNode(out, table.language, 1, 0, [&] {
                        for (const auto& entry : table.values) {
                            const std::string& value = entry.second;
                            // Counted in UTF-16 units after conversion and including the
                            // terminator, as text nodes require: "1.0" gives 4.
                            auto chars = static_cast<std::uint16_t>(cp1252ToUtf16(value).size() + 1);
                            versionNode(out, entry.first, 1, chars, [&] { text(out, value); });
                        }
                    });
            });
        if (!info.translations.empty())
            versionNode(out, "VarFileInfo", 1, 0, [&] {
                // Four bytes for each pair, counted in bytes because the node is binary (type 0):
                // two translations give 8.
                auto bytes = static_cast<std::uint16_t>(info.translations.size() * 4);
                versionNode(out, "Translation", 0, bytes, [&] {
                    for (const auto& [language, codePage] : info.translations) {
                        out.u16(language);
                        out.u16(codePage);
                    }
                });
            });
    });
    return out.take();
}

std::optional<VersionInfo> decodeVersionInfo(std::string_view bytes)
{
    try {
        ByteCursor in(bytes);
        VersionNode root = readVersionNode(in, bytes, 0);
        // A value under 52 bytes cannot hold the fixed part read below.
        if (root.key != "VS_VERSION_INFO" || root.value.size() < 52)
            return std::nullopt;
        ByteCursor fixed(root.value);
        if (fixed.u32() != 0xFEEF04BD)
            return std::nullopt;
        VersionInfo info;
        fixed.u32();
        // Reverses pack. Each call takes the next two values from the shared cursor, so the file
        // version has to be unpacked before the product version.
        auto unpack = [&](WORD v[4]) {
            std::uint32_t ms = fixed.u32();
            std::uint32_t ls = fixed.u32();
            v[0] = static_cast<WORD>(ms >> 16);
            v[1] = static_cast<WORD>(ms);
            v[2] = static_cast<WORD>(ls >> 16);
            v[3] = static_cast<WORD>(ls);
        };
        unpack(info.fileVersion);
        unpack(info.productVersion);
        info.fileFlagsMask = fixed.u32();
        info.fileFlags = fixed.u32();
        info.fileOS = fixed.u32();
        info.fileType = fixed.u32();
        info.fileSubtype = fixed.u32();
        for (const auto& child : root.children) {
            // Children with other keys are passed over without failing the decode.
            if (child.key == "StringFileInfo") {
                for (const auto& table : child.children) {
                    VersionInfo::StringTable t;
                    t.language = table.key;
                    for (const auto& s : table.children) {
                        ByteCursor value(s.value);
                        std::u16string u;
                        // Stops at the terminator or at the end of the value, so text without a
                        // terminator is read as well.
                        while (value.remaining() >= 2) {
                            char16_t c = static_cast<char16_t>(value.u16());
                            if (c == 0)
                                break;
                            u += c;
                        }
                        t.values.emplace_back(s.key, utf16ToCp1252(u));
                    }
                    info.strings.push_back(std::move(t));
                }
            } else if (child.key == "VarFileInfo") {
                // The key of each child is not looked at; its value is taken as a row of language
                // and code page pairs, and an incomplete pair at the end is ignored.
                for (const auto& var : child.children) {
                    ByteCursor value(var.value);
                    while (value.remaining() >= 4) {
                        WORD language = value.u16();
                        WORD codePage = value.u16();
                        info.translations.emplace_back(language, codePage);
                    }
                }
            }
        }
        return info;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// ---- icons and cursors ----

std::optional<IconFile> decodeIconFile(std::string_view bytes)
{
    try {
        ByteCursor in(bytes);
        if (in.u16() != 0)
            return std::nullopt;
        std::uint16_t type = in.u16();
        if (type != 1 && type != 2)
            return std::nullopt;
        IconFile file;
        // Type 1 is an icon and type 2 a cursor. The flag matters later because two of the
        // directory fields change meaning with it.
        file.cursor = type == 2;
        std::uint16_t count = in.u16();
        if (count == 0)
            return std::nullopt;
        for (std::uint16_t i = 0; i < count; ++i) {
            IconImage image;
            image.width = in.u8();
            image.height = in.u8();
            image.colorCount = in.u8();
            in.u8();
            // In a cursor file this field and the next hold the hot spot, x then y, instead of
            // planes and bit count. encodeIconResource writes them out as such.
            image.planes = in.u16();
            image.bitCount = in.u16();
            std::uint32_t size = in.u32();
            std::uint32_t offset = in.u32();
            // Written as a subtraction because offset + size could wrap around in 32 bits and
            // pass. The first test keeps the subtraction from going below zero.
            if (offset > bytes.size() || size > bytes.size() - offset)
                return std::nullopt;
            image.data = std::string(bytes.substr(offset, size));
            file.images.push_back(std::move(image));
        }
        return file;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// Builds the directory that names the images by resource id. The ids run on from firstId in image
// order, so the images must be stored under the same ones: three images from 5 are 5, 6 and 7.
std::string encodeIconGroup(const IconFile& file, WORD firstId)
{
    ByteWriter out;
    out.u16(0);
    out.u16(file.cursor ? 2 : 1);
    out.u16(static_cast<std::uint16_t>(file.images.size()));
    WORD id = firstId;
    for (const auto& image : file.images) {
        if (file.cursor) {
            // Cursor entries have 16-bit sizes, so the 0 that means 256 in the file's single byte
            // is spelled out.
            out.u16(image.width ? image.width : 256);
            // The height counts the colour image and the mask stacked together: 32 becomes 64, and
            // 0 becomes 512.
            out.u16(static_cast<std::uint16_t>((image.height ? image.height : 256) * 2));
            out.u16(1);
            // Taken from the image data, since the directory's bit count field holds the hot spot
            // for a cursor.
            out.u16(imageBitCount(image));
            // The 4 added bytes are the hot spot that encodeIconResource puts before the image.
            out.u32(static_cast<std::uint32_t>(image.data.size() + 4));
        } else {
            out.u8(image.width);
            out.u8(image.height);
            out.u8(image.colorCount);
            out.u8(0);
            out.u16(image.planes ? image.planes : 1);
            // A bit count of 0 in the file is replaced by the one in the image's own header.
            out.u16(image.bitCount ? image.bitCount : imageBitCount(image));
            out.u32(static_cast<std::uint32_t>(image.data.size()));
        }
        out.u16(id++);
    }
    return out.take();
}

// An icon's data goes out unchanged. A cursor's starts with its hot spot, because the group entry
// has no field for it.
std::string encodeIconResource(const IconFile& file, const IconImage& image)
{
    if (!file.cursor)
        return image.data;
    ByteWriter out;
    out.u16(image.planes);    // hot spot x
    out.u16(image.bitCount);  // hot spot y
    out.bytes(image.data);
    return out.take();
}

// The caller states whether the group is for cursors; the type stored in the header is skipped,
// not compared.
std::optional<std::vector<IconGroupEntry>> decodeIconGroup(std::string_view bytes, bool cursor)
{
    try {
        ByteCursor in(bytes);
        in.u16();
        in.u16();
        std::uint16_t count = in.u16();
        std::vector<IconGroupEntry> entries;
        for (std::uint16_t i = 0; i < count; ++i) {
            IconGroupEntry e;
            if (cursor) {
                e.width = in.u16();
                // Undoes the doubling for the mask: 64 becomes 32.
                e.height = in.u16() / 2;
                in.u16();
                e.bitCount = in.u16();
            } else {
                e.width = in.u8();
                e.height = in.u8();
                in.u8();
                in.u8();
                in.u16();
                e.bitCount = in.u16();
                // A single byte cannot hold 256, so icon groups store it as 0.
                if (e.width == 0)
                    e.width = 256;
                if (e.height == 0)
                    e.height = 256;
            }
            // The data size is skipped; the image is to be found by its id.
            in.u32();
            e.id = in.u16();
            entries.push_back(e);
        }
        return entries;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}  // namespace platform
