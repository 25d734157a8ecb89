/*
 * Reads the preferred image size and mouse mode, which are stored as display texts and not as
 * numbers, and runs the dialog that offers them. On OK the picked numbers go back to the caller;
 * nothing is written to the settings here.
 */
#include "images/display/ImageSettingsDlg.h"

#include <string>

#include "platform/framework/WinApp.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// The choice whose string's text the setting holds.
std::optional<int> storedChoice(const char* key, UINT firstString, int choices)
{
    const std::string value = getProfileString("options", key, "");
    // The string numbers must run on in the order of the radio buttons, since the index found is
    // the button's number. A text that matches none gives nothing.
    for (int i = 0; i < choices; ++i) {
        CString text;
        if (text.LoadString(firstString + static_cast<UINT>(i)) && value == text.GetString())
            return i;
    }
    return std::nullopt;
}

}  // namespace

ImageSettingsDlg::ImageSettingsDlg(CWnd* parent) : CDialog(kTemplate, parent)
{
    m_nIDHelp = 0x20000 + kTemplate;
}

void ImageSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, kSize, size);
    DDX_Radio(dx, kMode, mode);
}

std::optional<int> preferredImageSize()
{
    return storedChoice("PreferredImageSize", IDS_IMAGE_SIZE_ACTUAL, 3);
}

std::optional<int> preferredImageMode()
{
    return storedChoice("PreferredImageMode", IDS_IMAGE_MODE_ZOOM, 2);
}

std::optional<std::pair<int, int>> chooseImageSettings()
{
    ImageSettingsDlg dialog(AfxGetMainWnd());
    // Unset, the window starts fitted and in zoom mode.
    dialog.size = preferredImageSize().value_or(1);
    dialog.mode = preferredImageMode().value_or(0);
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return std::make_pair(dialog.size, dialog.mode);
}

}  // namespace kez
