// The window dialogs put behind the data layer's seams.

#include "data/DataHost.h"
#include "data/EngineAnalyzer.h"
#include "data/FindDlg.h"
#include "shell/dialogs/vehicle/DataDialogs.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "shell/services/ShellServices.h"

namespace kez {

// Gives the index of the chosen line, or -1 when the dialog ends in another way than OK.
int WindowVehicleChooser::chooseRemapped(const std::vector<std::string>& descriptions)
{
    RemapDialog dialog(descriptions, wideDialogLayout());
    return dialog.DoModal() == IDOK ? dialog.answer() : -1;
}

std::int32_t WindowVehicleChooser::chooseAnalyzerVehicle(SunVehicleMatch& match)
{
    SunCarSelect dialog(match);
    // 0 means no vehicle; PrevCarDialog::OnOK makes an empty Car of such an id.
    return dialog.DoModal() == IDOK ? dialog.result() : 0;
}

void registerVehicleDialogs()
{
    // Static, because setVehicleChooser is given its address and this function returns at once.
    static WindowVehicleChooser chooser;
    setVehicleChooser(&chooser);
    setDiscDialogWindow([](FindDlg& rules) {
        FindDlgWindow window(rules);
        return static_cast<int>(window.DoModal());
    });
    shellServices().showCoverage = showCoverage;
}

}  // namespace kez
