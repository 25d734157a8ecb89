// Ids of Kez's resource libraries that the program asks for by number.
#define IDR_MAINFRAME           2
#define IDS_PROGRAM_NAME        32805
#define IDD_ABOUTBOX            100
#define IDD_FONT                101
#define IDD_WAIT                127
#define IDC_NOTICE              250
#define IDC_VERSION             208
#define IDC_TERMS               12911
#define IDC_FONT_HELP           1038
#define IDC_FONT_FACE           1136
#define IDC_FONT_STYLE          1137
#define IDC_FONT_SIZE           1138
#define IDC_FONT_SAMPLE         1092
