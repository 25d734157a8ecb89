// Ids of the repair-information pages in Kez's resource libraries: the contents page's print
// question and its component wording, the help topic of that question.
#define IDS_TOC_PRINT_QUESTION      6
#define IDS_TOC_FOR_ALL_COMPONENTS  32821
#define IDH_TOC_PRINT_QUESTION      3096

// The partner page's buttons (nothing answers them).
#define ID_PARTNER_TOOLCAT          42000
#define ID_PARTNER_PARTSPRO         42001
#define ID_PARTNER_SHOPDESK         42002
#define ID_PARTNER_FLEETLINK        42003
#define ID_PARTNER_BRNET            42004
// Buttons the pages place on the main window: the specification page's Auto-Convert (also the
// image window's specification menu) and the service intervals' Select All and Clear All; the
// image window's caption.
#define ID_AUTO_CONVERT                 40094
#define IDC_IMAGE_CAPTION               40095
#define ID_SELECT_ALL_INTERVALS         40096
#define ID_CLEAR_ALL_INTERVALS          40097
// Command ranges of the pages' own controls: the component pages' information-type buttons
// (the estimate page's exploded-diagram button and its diagrams' menu follow them), the figure
// buttons of the articles and the image window, and the ids the contents rows are lent.
#define ID_INFO_TYPE_BUTTON_FIRST       400
#define ID_INFO_TYPE_BUTTON_LAST        429
#define ID_FIGURE_BUTTON_FIRST          430
#define ID_FIGURE_BUTTON_LAST           499
// The figure buttons of a page past the 70th: ids no command of the program takes (500 and on
// are the convert menu's and the main window's own).
#define ID_FIGURE_BUTTON_MORE_FIRST     8000
#define ID_FIGURE_BUTTON_MORE_LAST      11999
// The units of the specification page's convert menu.
#define ID_CONVERT_UNIT_FIRST           500
#define ID_CONVERT_UNIT_LAST            550
#define ID_POOLED_ROW_FIRST             2000
#define ID_POOLED_ROW_LAST              3000
// The rows of the markup windows (parts and labor, aftermarket parts, PROM buttons,
// service-interval check boxes) take their control ids from this range.
#define ID_ROW_CONTROL_FIRST            6000
#define ID_ROW_CONTROL_LAST             7999
// The table page's window and its children: the grid (the window's own id), the notes, the rules
// and the heading.
#define IDC_TABLE_WINDOW                300
#define IDC_TABLE_GRID                  IDC_TABLE_WINDOW
#define IDC_TABLE_NOTES                 301
#define IDC_TABLE_RULES                 302
#define IDC_TABLE_HEADER                303
