// Commands of the features in Kez's resource libraries and the shell: each is also the id of the
// feature's name string, and the command plus ID_FEATURE_BUTTON_OFFSET is its Home page button.
#define ID_FEATURE_DESCRIPTIONS     340
#define ID_FEATURE_MAINTENANCE      341
#define ID_FEATURE_ESTIMATING       342
#define ID_FEATURE_WORKSHEET        345
#define ID_FEATURE_PARTNER          347
#define ID_FEATURE_AFTERMARKET      348
#define ID_FEATURE_ONLINE           349

#define ID_FEATURE_BUTTON_OFFSET    1000
#define ID_FEATURE_BUTTON_FIRST     1340
#define ID_FEATURE_BUTTON_LAST      1349

// Commands of the data-base features: one per information type of the feature's menu, and the
// return from a part's page to its component.
#define ID_INFO_TYPE_FIRST          310
#define ID_INFO_TYPE_LAST           330
#define ID_RETURN_TO_COMPONENT      357

// The entries of a feature's navigation menu, from the first.
#define ID_NAV_MENU_ENTRY_FIRST     600
#define ID_NAV_MENU_ENTRY_LAST      698
