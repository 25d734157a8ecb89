// Ids of the aftermarket-parts feature, page and dialogs.
#define IDS_AFT_CANNOT_CREATE           40400
#define IDS_AFT_CANNOT_INITIALIZE       40401
#define IDS_AFT_MAPPING_FAILED          40402
#define IDS_AFT_SEARCH_EMPTY            40403
#define IDS_AFT_SEARCH_FAILED           40404
#define IDS_AFT_NO_CAR                  40405
#define IDS_AFT_CAR_LOOKUP_FAILED       40406
#define IDS_AFT_CATALOG_FAILED          40407
#define IDH_AFT_CANNOT_CREATE           4040
#define IDH_AFT_CANNOT_INITIALIZE       4041
#define IDH_AFT_MAPPING_FAILED          4042
#define IDH_AFT_SEARCH_EMPTY            4043
#define IDH_AFT_SEARCH_FAILED           4044
#define IDH_AFT_NO_CAR                  4045
#define IDH_AFT_CAR_LOOKUP_FAILED       4046
#define IDH_AFT_CATALOG_FAILED          4047
#define IDD_AFT_SEARCH                  21201
#define IDC_AFT_SEARCH_TEXT             21202
#define IDD_AFT_MAPPING                 21203
#define IDC_AFT_MAPPING_LIST            21204
#define IDC_AFT_SUPPLIER                21206
// The feature's commands: the search (also the main menu's prompt) and the page's refresh.
#define ID_AFTERMARKET_SEARCH           21200
#define ID_AFTERMARKET_REFRESH          21205
