/*
 * Fills a list with what the repair server holds for the current selection. The button handler
 * runs viewData() through act(), and viewData() clears the old lines, then walks the maintenance
 * records, or the specification rows of an optional second interface when there are no records.
 * Both sources are cursors: MoveFirst comes before the first read, the getters take the current
 * row, and MoveNext goes on.
 */
#include "vehicleserver/client/RepairDialogs.h"

#include "vehicleserver/client/ClientResources.h"

namespace kez::client {

using namespace shop;

BEGIN_MESSAGE_MAP(RepairDisplayDialog, NavigationDialog)
    ON_BN_CLICKED(IDC_VIEW_DATA, OnViewData)
END_MESSAGE_MAP()

RepairDisplayDialog::RepairDisplayDialog(IiSHOPRepairServer* server, CWnd* parent)
    : NavigationDialog(IDD_REPAIR_DISPLAY, ExchangeServer(server), parent)
{
}

void RepairDisplayDialog::OnViewData()
{
    act([this] { viewData(); });
}

void RepairDisplayDialog::viewData()
{
    IiSHOPRepairServer* server = server_.repair();
    clearEntryLines(m_hWnd, IDC_ENTRIES);
    ComPtr<IiSHOPMaintenanceData> data;
    check(server->get_MaintenanceData(data.out()));
    LONG count = 0;
    // count stays 0 without a data object, so a null answer and an empty set both lead to the
    // specification rows.
    if (data)
        check(data->get_Count(&count));
    if (count < 1) {
        ComPtr<IQSiSHOPRepairServer> extension = answerFor<IQSiSHOPRepairServer>(server);
        if (!extension)
            return;
        ComPtr<IDispatch> object;
        check(extension->GetSpecificationData(object.out()));
        ComPtr<IQSrOVEZIpecificationData> rows = answerFor<IQSrOVEZIpecificationData>(object.get());
        if (!rows)
            return;
        check(rows->MoveFirst());
        for (LONG i = 0;; ++i) {
            // The count is read again on each pass and ends the loop, so an empty set stops before
            // a getter is called.
            LONG rowCount = 0;
            check(rows->get_Count(&rowCount));
            if (i >= rowCount)
                break;
            addTextLine(m_hWnd, IDC_ENTRIES,
                        textOf(rows.get(), &IQSrOVEZIpecificationData::get_Value) + " " +
                            textOf(rows.get(), &IQSrOVEZIpecificationData::get_Unit) +
                            textOf(rows.get(), &IQSrOVEZIpecificationData::get_Note));
            check(rows->MoveNext());
        }
        return;
    }
    // The order here is the order within the line, and a label is written whatever its text: "A"
    // and "5000" for the first two give "DC:A MI:5000 ".
    const struct {
        const char* label;
        HRESULT (IiSHOPMaintenanceData::*member)(BSTR*);
    } fields[] = {
        {"DC:", &IiSHOPMaintenanceData::get_DrivingCondition},
        {"MI:", &IiSHOPMaintenanceData::get_MileageInterval},
        {"KI:", &IiSHOPMaintenanceData::get_KilometerInterval},
        {"TI:", &IiSHOPMaintenanceData::get_TimeInterval},
        {"TU:", &IiSHOPMaintenanceData::get_TimeUnits},
        {"OP:", &IiSHOPMaintenanceData::get_Operation},
        {"CO:", &IiSHOPMaintenanceData::get_Component},
        {"NO:", &IiSHOPMaintenanceData::get_Notes},
    };
    check(data->MoveFirst());
    for (LONG i = 0;; ++i) {
        check(data->get_Count(&count));
        if (i >= count)
            break;
        std::string line;
        for (const auto& field : fields)
            line += std::string(field.label) + textOf(data.get(), field.member) + " ";
        addTextLine(m_hWnd, IDC_ENTRIES, line);
        check(data->MoveNext());
    }
}

RepairDisplayHTMLDialog::RepairDisplayHTMLDialog(IiSHOPRepairServer* server, CWnd* parent)
    : HtmlExchangeDialog(IDD_REPAIR_HTML, ExchangeServer(server), parent)
{
}

}  // namespace kez::client
