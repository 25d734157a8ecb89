// Ids of the parts-and-labor page, its display options and the shop jobs.
#define IDD_PNL_OPTIONS_ESTIMATING      4630
#define IDD_PNL_OPTIONS                 4631
#define IDC_PNL_PRINT_PART_NUMBERS      4701
#define IDC_PNL_SHOW_TIME_BOTH          4702
#define IDC_PNL_SHOW_TIME_STANDARD      4703
#define IDC_PNL_SHOW_TIME_WARRANTY      4704
#define IDC_PNL_USE_TIME_STANDARD       4705
#define IDC_PNL_USE_TIME_WARRANTY       4706
#define IDS_PNL_READ_ONLY               33009
#define IDS_PNL_BAD_QUANTITY            33010
#define IDH_PNL_PAGE                    2113
#define IDH_PNL_READ_ONLY               4039
#define IDH_PNL_BAD_QUANTITY            33010
