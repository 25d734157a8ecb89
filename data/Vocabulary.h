#pragma once
// The numbers the data bases and the program share: the information types (the IT id of an
// information-type node) and the feature types. The data layer and the shell name them from here.

#include <cstdint>

namespace kez {

// Information types by their IT id, with the short names the data discs give them.
enum InformationType : std::int32_t {
    kItPrec = 1,
    kItApps = 2,
    kItDesc = 3,
    kItAdj = 5,
    kItTest = 6,
    kItDiag = 7,
    kItLoc = 8,
    kItSpec = 9,
    kItServ = 10,
    kItParts = 12,
    kItTsb = 13,
    kItLabor = 38,
    kItField = 39,
    kItTool = 42,
    kItMaint = 50,
    kItExplodedDiagrams = 83,
    kItPartsInformation = 90,
    kItRelatedBulletins = 283,
    kItSupNews = 332,
    kItSupProm = 333,
    kItSrvIntr = 334,
    kItFndmntl = 337,
    kItEmergency = 341,
    kItRetrofitting = 342,
    kItDtc = 344,
};

// A data base's information-type field of this value marks an information type that lists
// bulletins.
inline constexpr std::int32_t kBulletinListItField = 32000;

// The parts-and-labor information types: the parts, the labor and the parts information.
constexpr bool isPartsAndLaborType(std::int32_t itId)
{
    return itId == kItParts || itId == kItLabor || itId == kItPartsInformation;
}

// The information types that always list bulletins: the bulletins, the related bulletins and the
// other bulletin lists (284, 339, 362 to 365).
constexpr bool isBulletinListType(std::int32_t itId)
{
    return itId == kItTsb || itId == kItRelatedBulletins || itId == 284 || itId == 339 ||
           (itId >= 362 && itId <= 365);
}

// The features: the top-level ways of working in the program.
enum FeatureType {
    kNoCarFeatureType = 0,
    kHomeFeature = 1,
    kDescriptionsFeature = 2,
    kWhatsNewFeature = 3,
    kEstimateFeature = 4,
    kMaintenanceFeature = 5,
    kWorksheetFeature = 6,
    kTechHelpFeature = 7,
    kPartnerFeature = 9,
    kAftermarketFeature = 10,
    kOnlineFeature = 11,
    kLocalHtmlFeature = 12,
};

}  // namespace kez
