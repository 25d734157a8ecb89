#pragma once
// CHGrid: the framework's window over the grid kit's "HGrid". Each operation is one message to
// the grid (or one of the kit's calls with its window); a derived class defines its fields and
// records in initGrid, which create calls once the window exists. The operations for a list
// field's editor are called on the wrapper that cellControl answers for it.

#include <map>
#include <memory>

#include "platform/framework/Wnd.h"
#include "platform/grid/Grid.h"

namespace kez {

class CHGrid : public CWnd {
public:
    CHGrid() = default;
    ~CHGrid() override;

    // The cell that holds the window procedure of "HGrid", looked up once per process.
    virtual WNDPROC* GetSuperWndProcAddr();
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Called right after create made the window.
    virtual void initGrid() {}

    BOOL create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    CFont* SetFont(CFont* font, BOOL redraw);
    HGDIOBJ setGridFont(HGDIOBJ fontOrBrush, BOOL redraw);
    platform::grid::HGFIELD createField(const char* name, DWORD flags, int width, int unit,
                                        char letter1, char letter2, char letter3, char letter4,
                                        int widthB, int kind, DWORD style, const char* format);
    int addField(platform::grid::HGFIELD field);
    int addRecord(const char* data = nullptr);
    LRESULT message1326(BOOL repaint);
    LRESULT message1329(BOOL erase);
    int getCellText(int field, int record, char* buffer, WORD size);
    BOOL setCellString(int field, int record, const char* data);
    DWORD currentCell(DWORD* cell = nullptr);
    LRESULT setCurrentCell(int flag, int field, int record);
    DWORD message1384();
    LRESULT message1385(int field, int record);
    int topRow();
    int scrollToRow(int record);
    int message1344();
    int message1341();
    int message1338();
    int message1336();
    int message1342();
    LRESULT message1347(int count);
    // During the edit-end notification: whether the cell's text changed.
    BOOL message1349();
    int message1438(int field);
    LRESULT message1439(int field, int width);
    // The field's editor, when its kind has one; the wrapper lives as long as this object.
    CHGrid* cellControl(int field);

    // For a list field's editor.
    LRESULT message1175();
    int message1199(const char* text);
    int addComboItem(const char* data, const char* extraData);
    int message1201(int start, const char* data);
    LRESULT message1211(char* buffer);
    int message1234();
    int message1255(int index);

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::map<HWND, std::unique_ptr<CHGrid>> editors_;
};

}  // namespace kez
