/*
 * Lists the notes of the current feature and takes the user to the place of a chosen one. Rows
 * follow the numbering of nthFeatureAnnotation, so a row index leads back to its note as long as
 * the list is refilled when the notes change. A jump goes through the A-to-Z index when that has
 * entries and a DbFeature is current, otherwise through the tree below a root node; both end in a
 * search for the node the note names. Once a search has run the window closes, whether or not the
 * place was found, and closing it deletes the object.
 */
#include "images/display/AnnoNavigationDlg.h"

#include <algorithm>
#include <cctype>

#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/RealNode.h"
#include "data/Vocabulary.h"
#include "images/annotations/Annotations.h"
#include "platform/framework/WinApp.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"

namespace kez {

namespace {


Feature* currentFeature()
{
    FeatureStack* features = featureStack();
    return features ? features->currentFeature() : nullptr;
}

int currentFeatureType()
{
    Feature* feature = currentFeature();
    return feature ? feature->type() : 0;
}

// The name of an information type in the current data base; empty when it has none (a note
// made on another disc may name one this disc lacks).
std::string itName(std::int32_t itId)
{
    OpenData* data = openData();
    KezDb* db = data ? data->currentDb() : nullptr;
    if (!db || itId == 0)
        return {};
    // An unknown type must not stop the list from being filled: fillList shows a blank for the
    // empty name.
    try {
        return db->findIt(itId).name;
    } catch (const KezException&) {
        return {};
    }
}

// An empty node equals nothing, not even another empty one, so a feature without a current node is
// still sent to the target.
bool sameNode(const DbNode& a, const DbNode& b)
{
    return !a.empty() && !b.empty() && a.offset() == b.offset();
}

// For these notes tryAtoZEntry first moves the feature to the component, and takes the information
// type node itself as the target when the component is what the note names.
bool isNavigatedByComponent(const Annotation& note, std::int32_t itId)
{
    return note.featureType == kEstimateFeature ||
           (note.featureType == kMaintenanceFeature && (itId == 38 || itId == 12));
}

// The first information type below the node with the id, depth first.
DbNode findItNode(const DbNode& node, std::int32_t itId)
{
    // The start node itself is not tested, and the walk descends through type 2 children only.
    for (DbNode child = node.firstChildOfType(2); !child.empty(); child = child.siblingOfType(2, 0)) {
        if (child.IT_ID() == itId)
            return child;
        if (child.hasChildrenOfType(2))
            if (DbNode found = findItNode(child, itId); !found.empty())
                return found;
    }
    return {};
}

std::string lowered(std::string text)
{
    // tolower is undefined for negative values, which bytes above 127 have where char is signed;
    // hence the cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Shows the note's figure in the first pane's page, when it shows figures.
void showAnnotatedImage(const Annotation& note)
{
    // The cast is unchecked, so callers must have seen kImage as the note's kind.
    const auto& image = static_cast<const ImageAnnotation&>(note);
    if (note.nodeId <= 0 && image.piece() <= 0)
        return;
    PaneViews* panes = paneViews();
    GuiView* view = panes ? panes->paneView(0) : nullptr;
    Page* page = view ? view->page() : nullptr;
    if (!page || (page->type() != kArticlePageType && page->type() != kSpecificationPageType &&
                  page->type() != kHtmlArticlePageType))
        return;
    // A positive node id passes the note's key along; otherwise the piece number, above 0 by the
    // first check, has to name the figure alone.
    if (auto* shower = dynamic_cast<PageShowImage*>(page))
        shower->selectImage(note.nodeId > 0 ? note.key() : std::string(), image.piece());
}

}  // namespace

BEGIN_MESSAGE_MAP(AnnoNavigationDlg, CDialog)
    ON_BN_CLICKED(AnnoNavigationDlg::kJump, OnJump)
    ON_BN_CLICKED(AnnoNavigationDlg::kClose, OnCancel)
    ON_NOTIFY(NM_DBLCLK, AnnoNavigationDlg::kList, OnDblClk)
    ON_NOTIFY(LVN_ITEMCHANGED, AnnoNavigationDlg::kList, OnItemChanged)
    ON_COMMAND(ID_HELP, OnHelpButton)
END_MESSAGE_MAP()

AnnoNavigationDlg* AnnoNavigationDlg::open(CWnd& owner)
{
    auto* dialog = new AnnoNavigationDlg;
    if (!dialog->Create(kTemplate, &owner)) {
        delete dialog;
        return nullptr;
    }
    if (!dialog->m_hWnd)
        return nullptr;  // no notes: the window destroyed itself (and the object)
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL AnnoNavigationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    list_.Attach(::GetDlgItem(m_hWnd, kList));
    list_.InsertColumn(0, "Component / IT Name", LVCFMT_LEFT, 250);
    list_.InsertColumn(1, "Date / Time", LVCFMT_LEFT, 170);
    ::EnableWindow(::GetDlgItem(m_hWnd, kJump), FALSE);
    // The list has to be attached by now, since fillList returns at once without its handle.
    fillList();
    return TRUE;
}

void AnnoNavigationDlg::fillList()
{
    if (!list_.m_hWnd)
        return;
    list_.DeleteAllItems();
    // The remembered row belonged to the old rows; -1 names none until the next item change.
    item_ = -1;
    const int type = currentFeatureType();
    const int count = countFeatureAnnotations(type);
    if (count == 0) {
        DestroyWindow();
        return;
    }
    for (int i = 1; i <= count; ++i) {
        const Annotation* note = nthFeatureAnnotation(i, type);
        if (!note)
            break;
        std::string name = itName(note->itId);
        // Notes count from 1 and rows from 0: note 3 lands in row 2, and jumpTo adds the 1 back.
        list_.InsertItem(i - 1, (note->componentName + " : " + (name.empty() ? " " : name)).c_str());
        std::string date = note->date;
        if (auto end = date.find('\n'); end != std::string::npos)
            date[end] = ' ';
        list_.SetItemText(i - 1, 1, date.c_str());
    }
}

void AnnoNavigationDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
    item_ = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
    if (list_.GetSelectedCount() > 0)
        ::EnableWindow(::GetDlgItem(m_hWnd, kJump), TRUE);
    *result = 0;
}

void AnnoNavigationDlg::OnDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (list_.GetSelectedCount() > 0)
        jumpTo(item_);
}

void AnnoNavigationDlg::OnJump()
{
    // OnOK comes here too, so the selection is checked again instead of relying on the button's
    // state.
    if (list_.GetSelectedCount() == 0) {
        AfxMessageBox(IDS_ANNO_CHOOSE_FIRST, MB_ICONERROR | MB_HELP, IDH_ANNO_CHOOSE_FIRST);
        return;
    }
    // A jump can delete this dialog, so nothing after it may touch a member.
    jumpTo(item_);
}

void AnnoNavigationDlg::OnHelpButton()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(IDH_ANNO_NAVIGATOR);
}

bool AnnoNavigationDlg::matchesAnnotation(const Annotation& note, const DbNode& node)
{
    // A node id other than 0 and -1 decides alone, and extraId is then ignored. With nodeId -1 and
    // extraId 7, only a type 5 node with id 7 matches; with neither id set, nothing does.
    if (note.nodeId != 0 && note.nodeId != -1) {
        const int type = node.type();
        return (type == 4 || type == 0 || type == 9 || type == 31) && node.id() == note.nodeId;
    }
    if (note.extraId != 0)
        return node.type() == 5 && node.id() == note.extraId;
    return false;
}

DbNode AnnoNavigationDlg::findAnnotatedNode(const Annotation& note, const DbNode& from)
{
    if (matchesAnnotation(note, from))
        return from;
    for (DbNode child = from.firstChild(); !child.empty(); child = child.sibling(0)) {
        // A child with children is tested by the recursive call before anything below it; a leaf
        // is tested here directly. The first match in tree order wins.
        if (child.hasChildren()) {
            if (DbNode found = findAnnotatedNode(note, child); !found.empty())
                return found;
        } else if (matchesAnnotation(note, child)) {
            return child;
        }
    }
    return {};
}

void AnnoNavigationDlg::jumpTo(int index)
{
    const Annotation* chosen = nthFeatureAnnotation(index + 1, currentFeatureType());
    OpenData* data = openData();
    KezDb* db = data ? data->currentDb() : nullptr;
    if (!chosen || !db)
        return;
    // Going somewhere may load another note file: keep a copy of the note.
    const std::unique_ptr<Annotation> note = chosen->clone();
    // Another kind of feature gives null here, which rules out the index and makes searchTree
    // report that it has nowhere to start.
    auto* feature = dynamic_cast<DbFeature*>(currentFeature());
    try {
        if (!atoZ_)
            atoZ_ = std::make_unique<AtoZList>(*db, feature ? feature->rootId() : 0);
        if (feature)
            atoZ_->loadMap(db->carId());
        if (!atoZ_->entries().empty() && feature) {
            if (!searchAtoZ(*note, *feature))
                AfxMessageBox(IDS_ANNO_NOT_IN_INDEX, MB_ICONERROR | MB_HELP, IDH_ANNO_NOT_IN_INDEX);
        } else {
            searchTree(*note, feature);
        }
    } catch (const KezException& e) {
        // A place that cannot be read is a failed jump, told as such.
        AfxMessageBox(e.what(), MB_ICONERROR);
    }
    // PostNcDestroy deletes the object during this call, so it has to stay the last statement.
    DestroyWindow();
}

bool AnnoNavigationDlg::searchAtoZ(const Annotation& note, DbFeature& feature)
{
    const std::string name = lowered(note.componentName);
    std::vector<std::int32_t> tried;
    const auto& entries = atoZ_->entries();
    // The first pass takes entries equal to the component name, ignoring case, the second those
    // that contain it. For "Brake", the entry "Brake" is tried before "Brake Pad". An empty
    // component name fits every entry in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string entry = lowered(entries[i].name);
            const bool fits = pass == 0 ? entry == name : entry.find(name) != std::string::npos;
            const std::int32_t id = static_cast<std::int32_t>(i);
            if (!fits || std::find(tried.begin(), tried.end(), id) != tried.end())
                continue;
            BeginWaitCursor();
            bool done = false;
            try {
                done = tryAtoZEntry(note, entries[i], feature);
            } catch (const KezException&) {
                done = false;  // an entry that cannot be read: the next one is tried
            }
            EndWaitCursor();
            if (done)
                return true;
            // Only failed entries get here; remembering them keeps the second pass from searching
            // an exact match again.
            tried.push_back(id);
        }
    }
    return false;
}

bool AnnoNavigationDlg::tryAtoZEntry(const Annotation& note, const CComNames& entry,
                                     DbFeature& feature)
{
    DbNodePtr start = atoZ_->nodeForEntry(entry);
    if (!start || start->empty())
        return false;
    const DbNode& s = *start;
    std::int32_t itId = note.itId;
    // Image notes of the estimate feature are looked up under information type 83, whatever type
    // they carry.
    if (note.kind() == Annotation::kImage && note.featureType == kEstimateFeature)
        itId = 83;
    DbNode target;
    if (itId != 0) {
        if (DbNode it = findItNode(s, itId); !it.empty())
            target = isNavigatedByComponent(note, itId) && matchesAnnotation(note, s)
                         ? it
                         : findAnnotatedNode(note, it);
    }
    // Without the information type below this entry, or without the place inside it, everything
    // below the entry is searched.
    if (target.empty())
        target = findAnnotatedNode(note, s);
    // Nothing has been navigated yet, so searchAtoZ can go on to the next entry with the feature
    // unmoved.
    if (target.empty())
        return false;
    // The component comes first, because the target is then opened within it; a feature already
    // there is not moved again.
    if (isNavigatedByComponent(note, itId) && !sameNode(s, feature.componentNode())) {
        feature.goTo(s);
        feature.isComponentSplit();
    }
    if (!sameNode(target, feature.currentNode())) {
        if (note.kind() == Annotation::kImage && note.featureType == kEstimateFeature)
            feature.showImage(target);
        else
            feature.goTo(target);
    }
    // Estimate figures went through showImage above. Others are selected in the page, even when
    // the feature already stood at the target.
    if (note.kind() == Annotation::kImage && note.featureType != kEstimateFeature)
        showAnnotatedImage(note);
    return true;
}

void AnnoNavigationDlg::searchTree(const Annotation& note, DbFeature* feature)
{
    OpenData* data = openData();
    // Only two features have a root to search from; for another one, 0 leaves the start empty and
    // leads to the message.
    const int kind = note.featureType == kWhatsNewFeature ? 2
                     : note.featureType == kTechHelpFeature ? 1 : 0;
    DbNode start = kind && data ? data->currentRootNode(kind) : DbNode();
    if (start.empty() || !feature) {
        AfxMessageBox(IDS_ANNO_NO_SEARCH_START, MB_ICONERROR | MB_HELP, IDH_ANNO_NO_SEARCH_START);
        return;
    }
    BeginWaitCursor();
    DbNode found;
    try {
        found = findAnnotatedNode(note, start);
    } catch (...) {
        // jumpTo reports a KezException with a message box, so the wait cursor must end before the
        // exception passes on.
        EndWaitCursor();
        throw;
    }
    EndWaitCursor();
    if (found.empty()) {
        AfxMessageBox(IDS_ANNO_PLACE_NOT_FOUND, MB_ICONERROR | MB_HELP, IDH_ANNO_PLACE_NOT_FOUND);
        return;
    }
    if (!sameNode(found, feature->currentNode())) {
        if (PaneViews* panes = paneViews(); panes && !feature->isComponentSplit())
            panes->removeSplitters();
        feature->goTo(found);
    }
    if (note.kind() == Annotation::kImage && note.featureType != kEstimateFeature)
        showAnnotatedImage(note);
}

void AnnoNavigationDlg::PostNcDestroy()
{
    // The handle was only lent to list_ by Attach, so it is given back before the object goes.
    list_.Detach();
    // The registration is cleared only if it names this dialog, so that another navigator stays
    // registered.
    if (AnnotationDialogs* annotations = annotationDialogs();
        annotations && annotations->annotationNavigator() == this)
        annotations->forgetAnnotationNavigator();
    // The object must therefore come from new, as open makes it.
    delete this;
}

}  // namespace kez
