/*
 * Turns devices and paths into list entries and paints them as owner-drawn lines. The attach call
 * has to come first, since it subclasses the control and loads the pictures; addItem then stores a
 * raw entry pointer as the line's item data, which item, CompareItem and DrawItem cast back, so an
 * entry must outlive its line. DrawItem prepares colours and background and hands over to the
 * derived class's drawContents, which places the path text after the width drawBitmap returns.
 */
#include "shell/dialogs/datalocation/DeviceListBoxes.h"

#include "data/Device.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "resources/kez/DataLocationResources.h"

namespace kez {

std::unique_ptr<DeviceListItem> DeviceListItem::fromDevice(DOSDevice& device)
{
    auto item = std::make_unique<DeviceListItem>();
    item->path = device.path();
    item->label = device.label();
    // The two start equal, but editing a location changes pathColumn alone, so path still names
    // the stored setting that a removal has to delete.
    item->pathColumn = item->path;
    std::string volume;
    item->nameColumn = device.readVolumeLabel(volume) ? "[" + volume + "]" : item->label;
    item->driveType = static_cast<int>(device.driveType());
    item->excluded = device.inUse();
    item->cached = device.isCached();
    item->device = &device;
    return item;
}

std::unique_ptr<DeviceListItem> DeviceListItem::fromPath(const std::string& path, int driveType,
                                                         bool cached)
{
    auto item = std::make_unique<DeviceListItem>();
    item->path = path;
    item->pathColumn = path;
    item->driveType = driveType;
    item->cached = cached;
    return item;
}

DeviceListBox::~DeviceListBox()
{
    for (HBITMAP bitmap : bitmaps_)
        if (bitmap)
            DeleteObject(bitmap);
}

void DeviceListBox::attach(CWnd& dialog, int id)
{
    SubclassDlgItem(static_cast<UINT>(id), &dialog);
    // The dialog manager measured the lines before this object took the list box over.
    SetItemHeight(0, kItemHeight);
    const int ids[] = {IDB_DRIVE_CDROM, IDB_DRIVE_FIXED, IDB_DRIVE_NETWORK, IDB_DRIVE_OTHER};
    // The order of ids is the index order drawBitmap relies on: 0 CD-ROM, 1 fixed, 2 network, 3
    // anything else. Slots already filled are skipped, so a second attach does not leak handles.
    for (int i = 0; i < 4; ++i)
        if (!bitmaps_[i])
            bitmaps_[i] = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(ids[i]));
}

DeviceListItem* DeviceListBox::item(int index) const
{
    // GetCurSel returns -1 when nothing is selected, so this range check also makes selectedItem
    // return null in that case.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<DeviceListItem*>(GetItemDataPtr(index));
}

DeviceListItem* DeviceListBox::selectedItem() const { return item(GetCurSel()); }

int DeviceListBox::addItem(DeviceListItem* item)
{
    // Without LBS_HASSTRINGS the "string" of a line is its item data.
    return AddString(reinterpret_cast<const char*>(item));
}

int DeviceListBox::CompareItem(COMPAREITEMSTRUCT* compare)
{
    const auto* first = reinterpret_cast<const DeviceListItem*>(compare->itemData1);
    const auto* second = reinterpret_cast<const DeviceListItem*>(compare->itemData2);
    // Case counts in this order: "D:\" comes before "c:\", because 'D' is 68 and 'c' is 99.
    const int order = first->pathColumn.compare(second->pathColumn);
    return order == 0 ? 0 : (order < 0 ? -1 : 1);
}

void DeviceListBox::MeasureItem(MEASUREITEMSTRUCT* measure) { measure->itemHeight = kItemHeight; }

void DeviceListBox::DrawItem(DRAWITEMSTRUCT* draw)
{
    // No focus rectangle is painted, so a pure focus change needs no drawing; an item ID of -1 is
    // sent for an empty list.
    if (draw->itemAction == ODA_FOCUS || draw->itemID == static_cast<UINT>(-1))
        return;
    const auto* entry = reinterpret_cast<const DeviceListItem*>(draw->itemData);
    if (!entry)
        return;
    HDC dc = draw->hDC;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // Set after the selection colours, so an excluded line keeps its grey text even while
    // highlighted.
    if (entry->excluded)
        text = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF oldBack = SetBkColor(dc, background);
    const COLORREF oldText = SetTextColor(dc, text);
    // With no characters to draw, ETO_OPAQUE just fills the whole line with the background colour
    // and wipes the earlier contents.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &draw->rcItem, nullptr, 0, nullptr);
    drawContents(dc, draw->rcItem, *entry);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

int DeviceListBox::drawBitmap(HDC dc, int x, const RECT& line, int driveType)
{
    int index = 3;
    switch (static_cast<UINT>(driveType)) {
    case DRIVE_CDROM: index = 0; break;
    case DRIVE_FIXED: index = 1; break;
    case DRIVE_REMOTE: index = 2; break;
    default: break;
    }
    HBITMAP bitmap = bitmaps_[index];
    // A picture that failed to load counts as zero wide, and the text moves left into its place.
    if (!bitmap)
        return 0;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A 16-pixel picture in a 20-pixel line starts (20 - 16) / 2 = 2 pixels below the top.
    const int y = line.top + ((line.bottom - line.top) - info.bmHeight) / 2;
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The picture is selected out before the memory DC goes, so it can be selected again for the
    // next line and deleted in the destructor.
    SelectObject(memory, old);
    DeleteDC(memory);
    return info.bmWidth;
}

int DeviceListBox::charWidth(HDC dc) const
{
    SIZE size{};
    GetTextExtentPoint32A(dc, "0", 1, &size);
    return size.cx;
}

void DeviceSelectedListBox::drawContents(HDC dc, const RECT& line, const DeviceListItem& item)
{
    const int width = charWidth(dc);
    const int y = line.top + 1;
    if (item.cached)
        TextOutA(dc, line.left + width, y, "Cached", 6);
    // With a '0' 6 pixels wide and a marker width of 48, the picture starts at 48 + 12 = 60; if it
    // is 16 wide, the path starts at 60 + 16 + 12 = 88.
    const int bitmapX = line.left + markerWidth_ + 2 * width;
    const int textX = bitmapX + drawBitmap(dc, bitmapX, line, item.driveType) + 2 * width;
    TextOutA(dc, textX, y, item.pathColumn.c_str(), static_cast<int>(item.pathColumn.size()));
    TextOutA(dc, line.left + nameColumn_, y, item.nameColumn.c_str(),
             static_cast<int>(item.nameColumn.size()));
}

void DeviceNewListBox::drawContents(HDC dc, const RECT& line, const DeviceListItem& item)
{
    const int width = charWidth(dc);
    const int bitmapX = line.left + 2 * width;
    const int textX = bitmapX + drawBitmap(dc, bitmapX, line, item.driveType) + width;
    TextOutA(dc, textX, line.top + 1, item.pathColumn.c_str(),
             static_cast<int>(item.pathColumn.size()));
}

void FramedLabel::create(const std::string& text, const RECT& rect, CWnd* parent)
{
    frame_.Create("", WS_CHILD | WS_VISIBLE | SS_GRAYFRAME, rect, parent, 0xFFFF);
    const RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    text_.Create(text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, inside, parent, 0xFFFF);
    // A static control created in code starts with the system font, so it is given the dialog's
    // font.
    text_.SetFont(parent->GetFont());
}

}  // namespace kez
