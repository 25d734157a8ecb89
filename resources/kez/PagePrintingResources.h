// Strings of the print choices of the data-base pages in Kez's resource libraries (the choices
// are named by the strings of their print commands).
#define IDS_PRINT_PAGE              32740
#define IDS_PRINT_TEXT_ONLY         32741
// Also the image window's print button; ID_URL_DIALOG_PRINT has the number apart.
#define IDS_PRINT_IMAGE             32742
#define IDS_PRINT_CHOICE_CAPTION    32744
#define IDS_PRINT_ARTICLE           32745
#define IDS_PRINT_TABLE             32746
#define IDS_PRINT_ARTICLE_FIGURES   32747
#define IDS_PRINT_AS_SHOWN          32748
#define IDS_PRINT_VISIBLE_AREA      32755
#define IDS_PRINT_VISIBLE_FILLED    32756
#define IDS_PRINT_SHOWN_NODE        32806
#define IDS_PRINT_WHOLE_BULLETIN    32807
#define IDS_PRINT_BULLETIN_CAPTION  32810
