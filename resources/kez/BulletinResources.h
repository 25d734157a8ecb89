// Ids of the bulletin list page in Kez's resource library: the gathering progress dialog and
// its bar, the print choices, the heading of the related bulletins and the title line.
#define IDD_TSB_PROGRESS            1287
#define IDC_TSB_PROGRESS            1288
#define IDS_TSB_PRINT_ALL           32808
#define IDS_TSB_PRINT_LIST          32809
#define IDS_TSB_RELATED             32811
#define IDS_TSB_TITLE               32820
// The sort orders of the list's context menu.
#define ID_TSB_SORT_BY_NUMBER       700
#define ID_TSB_SORT_BY_DATE         701
#define ID_TSB_SORT_BY_TITLE        702
