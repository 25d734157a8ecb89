// Help topics of Kez's messages and dialogs: the context ids the help file answers.
#define IDH_NO_ESTIMATE_DATA        3062
#define IDH_NO_REPAIR_DATA          3063
#define IDH_NO_ESTIMATE_INFORMATION 3064
#define IDH_NO_INFORMATION          3065
#define IDH_NO_MAINTENANCE          3072
#define IDH_NO_PRINTER              3094
#define IDH_TIPS_MISSING            3095
#define IDH_USAGE_LOG_NOT_PREPARED  3097
#define IDH_USAGE_LOG_NOT_WRITTEN   3098
#define IDH_DUPLICATE_LOCATION      3036
#define IDH_LOCATION_SEARCH         3107
