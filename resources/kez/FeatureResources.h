// Ids of the features' strings, their navigation menu, the Home page and the print-choice dialog
// in Kez's resource libraries, read by the resource compiler and by the feature classes alike.
#define IDS_BACK                    364
#define IDS_BACK_TO_LINKS_START     365
#define IDS_HOME                    33001
#define IDS_NO_ESTIMATE_DATA        40130
#define IDS_NO_REPAIR_DATA          40131
#define IDS_NO_ESTIMATE_INFORMATION 40132
#define IDS_NO_INFORMATION          40133
#define IDS_NO_MAINTENANCE          40135

#define IDD_PRINT_CHOICE            112
#define IDC_PRINT_CHOICE_1          260
#define IDC_PRINT_CHOICE_2          261
#define IDC_PRINT_CHOICE_3          262
#define IDC_PRINT_CHOICE_4          263
#define IDC_PRINT_CHOICE_5          264
#define IDC_PRINT_CHOICE_6          265
