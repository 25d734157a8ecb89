// Ids of the vehicle, coverage, disc wait, analyzer and remapping dialogs of Kez's resource
// libraries, read by the resource compiler and by the dialog classes alike.
#define IDD_COVERAGE            115
#define IDD_NEWCAR_WIDE         130
#define IDD_NEWCAR              131
#define IDD_PREVCAR_WIDE        132
#define IDD_PREVCAR             133
#define IDD_REMAP_WIDE          134
#define IDD_REMAP               135
#define IDD_FINDDISC            136
#define IDD_SUNCARSELECT        2500
#define IDI_EMISSIONS_ONLY      240

#define IDC_YEAR_LIST           210
#define IDC_MAKE_LIST           211
#define IDC_MODEL_LIST          212
#define IDC_ENGINE_LIST         213
#define IDC_PREVIOUS_VEHICLES   221
#define IDC_NEWCAR_HELP         222
#define IDC_CLEAR_VEHICLE       223
#define IDC_HISTORY_LIST        310
// The headings above the history list's columns; the dialog moves every control of the range.
#define IDC_HEADING_YEAR        300
#define IDC_HEADING_MAKE        301
#define IDC_HEADING_MODEL       302
#define IDC_HEADING_ENGINE      303
#define IDC_HEADING_FIRST       IDC_HEADING_YEAR
#define IDC_HEADING_LAST        307
#define IDC_NEW_VEHICLE         330
#define IDC_CLEAR_HISTORY       331
#define IDC_PREVCAR_HELP        332
// The previous-vehicle dialog's help topic: the topics of dialogs (131072) and IDD_PREVCAR_WIDE.
#define IDH_PREVCAR             131204
#define IDC_EMISSIONS_NOTE      5600
#define IDC_COVERAGE_DISCS      921
#define IDC_COVERAGE_TEXT       922
#define IDC_COVERAGE_BUTTON     922
#define IDC_COVERAGE_DISC       923
#define IDC_COVERAGE_LABEL      924
#define IDC_REMAP_LIST          1202
#define IDC_DISC_PROMPT         1111
#define IDC_DISC_NAME           1119
#define IDC_DISC_FIRST          1118
#define IDC_DISC_SECOND         1112
#define IDC_DISC_CURRENT        1114
#define IDC_DISC_PRESENT        1110
#define IDC_DISC_REBUILD        1116
#define IDC_STANDARD_HELP       57670
#define IDC_SUN_LIST_LABEL      2501
#define IDC_SUN_LIST            2502
#define IDC_SUN_NEXT            2503
#define IDC_SUN_BACK            2504
#define IDC_SUN_INSTRUCTION     2505
#define IDC_SUN_ANALYZER_LABEL  2506
#define IDC_SUN_ANALYZER        2507
#define IDC_SUN_REPAIR_LABEL    2508
#define IDC_SUN_REPAIR          2509

#define IDS_NO_COVERAGE         40160
