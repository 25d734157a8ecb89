// Resource ids of the document/view demonstration program.
#define IDR_MAINFRAME   2
#define IDD_VEHICLE     100
#define IDC_NAME        101
#define IDC_YEAR        102
#define IDC_WASHED      103
#define IDC_PETROL      104
#define IDC_DIESEL      105
#define IDC_SUMMARY     106
#define ID_VEHICLE_EDIT 1001
