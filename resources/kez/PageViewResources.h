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
