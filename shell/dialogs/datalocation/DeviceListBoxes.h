#pragma once
// The entries of the data-location windows and the owner-drawn list boxes that show them: every
// line is 20 pixels high and shows a picture of its drive kind beside the entry's texts. The
// item data of a line is the entry, which the window owns.

#include <memory>
#include <string>

#include "platform/framework/Controls.h"

namespace kez {

class DOSDevice;

struct DeviceListItem {
    std::string path;        // the location's path as stored
    std::string label;       // the device's label, or empty
    std::string pathColumn;  // shown as the Data Path, compared, and saved for new entries
    std::string nameColumn;  // shown as the Name
    int driveType = 0;       // GetDriveTypeA
    bool excluded = false;   // a listed device in use, or a drive already listed
    bool cached = false;
    DOSDevice* device = nullptr;  // the device it was made from (not owned), or null

    // An entry for a listed device; the Name column is the volume label in brackets when the
    // volume can be read now, otherwise the device's last known label.
    static std::unique_ptr<DeviceListItem> fromDevice(DOSDevice& device);
    // An entry for a path: label and Name empty, not excluded, no device.
    static std::unique_ptr<DeviceListItem> fromPath(const std::string& path, int driveType,
                                                    bool cached);
};

class DeviceListBox : public CListBox {
public:
    static constexpr int kItemHeight = 20;

    DeviceListBox() = default;
    ~DeviceListBox() override;

    // Takes over the dialog's list box and loads the drive pictures from the resource library.
    void attach(CWnd& dialog, int id);
    DeviceListItem* item(int index) const;
    DeviceListItem* selectedItem() const;
    // Adds a line for the entry (sorted when the list box sorts); its index.
    int addItem(DeviceListItem* item);

    int CompareItem(COMPAREITEMSTRUCT* compare) override;
    void MeasureItem(MEASUREITEMSTRUCT* measure) override;
    void DrawItem(DRAWITEMSTRUCT* draw) override;

protected:
    // Draws the line's texts and picture after the background and the colours are set.
    virtual void drawContents(HDC dc, const RECT& line, const DeviceListItem& item) = 0;
    // Draws the picture of the entry's drive kind at x, centred in the line; its width.
    int drawBitmap(HDC dc, int x, const RECT& line, int driveType);
    // The width of the character '0' in the list box's font.
    int charWidth(HDC dc) const;

private:
    HBITMAP bitmaps_[4] = {};
};

// The data-location window's list: "Cached", the picture, the Data Path and the Name columns.
class DeviceSelectedListBox : public DeviceListBox {
public:
    void setMarkerWidth(int width) { markerWidth_ = width; }
    void setNameColumn(int x) { nameColumn_ = x; }

protected:
    void drawContents(HDC dc, const RECT& line, const DeviceListItem& item) override;

private:
    int markerWidth_ = 0;
    int nameColumn_ = 0;
};

// The drives offered by the add window: the picture and the drive's path.
class DeviceNewListBox : public DeviceListBox {
protected:
    void drawContents(HDC dc, const RECT& line, const DeviceListItem& item) override;
};

// A column header: a grey frame over the rectangle and the text 2 pixels inside it.
class FramedLabel {
public:
    void create(const std::string& text, const RECT& rect, CWnd* parent);

private:
    CStatic frame_;
    CStatic text_;
};

}  // namespace kez
