#pragma once
// The image settings: the view mode new image windows start in (actual size, fit to window,
// fit width) and their mouse mode (zoom or pan), kept in "options" as the texts of strings
// 32750 to 32754.

#include <optional>
#include <utility>

#include "platform/framework/Dialog.h"
#include "resources/kez/AnnotationResources.h"

namespace kez {

class ImageSettingsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_IMAGE_SETTINGS;
    static constexpr UINT kSize = IDC_IMAGE_SIZE_FIRST;
    static constexpr UINT kMode = IDC_IMAGE_MODE_FIRST;

    explicit ImageSettingsDlg(CWnd* parent = nullptr);

    int size = 1;  // 0 actual size, 1 fit to window, 2 fit width
    int mode = 0;  // 0 zoom, 1 pan

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The stored choices as numbers: size from "PreferredImageSize", mode from
// "PreferredImageMode"; nothing for a value that matches none of the strings.
std::optional<int> preferredImageSize();
std::optional<int> preferredImageMode();

// Runs the dialog from the stored settings: the choices on OK, nothing on Cancel.
std::optional<std::pair<int, int>> chooseImageSettings();

}  // namespace kez
