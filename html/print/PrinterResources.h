// Ids of the printer's messages and their help topics. A #define header that includes nothing:
// the printer's code and Kez's resource scripts (kezrc -I) both read it.
#define IDS_CANNOT_PRINT            40197
#define IDH_CANNOT_PRINT            3061
#define IDS_CLOSE_WHILE_PRINTING    40171
#define IDH_CLOSE_WHILE_PRINTING    3070
#define IDS_FIGURES_LEFT_OUT        40187
