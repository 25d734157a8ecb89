#pragma once
// The fax cover with which a shop asks for data it cannot find: the shop's data (kept in the
// settings section "FAX"), the vehicle, the request and where in the program the user was.

#include <string>
#include <vector>

#include "platform/framework/Dialog.h"
#include "shell/debug/WhereAmI.h"
#include "resources/kez/EstimateResources.h"

namespace kez {

struct FaxFields {
    std::string phone;
    std::string company;
    std::string fax;
    std::string contact;
    std::string request;
    std::string otherVehicle;
    std::string vehicle;
};

// The missing fields as message 41011 lists them (" Phone Number, Company Name"); empty when
// none is missing.
std::string faxMissingFields(const FaxFields& fields);
// The cover as print markup. The feature's type and Where Am I's path tell where the user was.
std::string faxCoverText(const FaxFields& fields, int featureType,
                         const std::vector<WhereAmIEntry>& path);

class FaxDialog : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_FAX;
    explicit FaxDialog(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSend();
    void OnHelp();

private:
    FaxFields fields_;
    DECLARE_MESSAGE_MAP()
};

// Gives Kez's shell the fax cover command.
void registerFaxDialog();

}  // namespace kez
