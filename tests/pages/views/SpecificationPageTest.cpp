// The specification page in a running Kez over the sample data base: the tables one window
// shows, the page type and its window, no picture before a camera button is pressed, a page
// shown again for another node keeping one window, the pane's whole width, note marks and
// placing, the tables' rules drawn below the text they follow, the menu from the image page,
// the developer dialog; and over tables too tall for a narrow pane, the layout kept.

#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "html/print/PrinterManager.h"
#include "pages/CommandStringCursor.h"
#include "pages/SpecificationLayout.h"
#include "pages/UnitConversion.h"
#include "pages/views/SpecificationPage.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/features/MarkupWnd.h"
#include "shell/owncontrols/ImgInfo.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/KezOverDataBase.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SpecTablesDataBase.h"

namespace kez {
namespace {

using platform::Robot;

// An image of 8 x 8 pieces, one drawn from each row pattern ('#' black), with the caption.
sample::BlockRef imageOfPieces(sample::AdbWriter& w, const std::string& caption,
                               const std::vector<std::string>& patterns)
{
    sample::AdbImage photo;
    photo.title = "Photo";
    photo.caption = caption;
    for (const std::string& pattern : patterns) {
        sample::AdbBitmap bitmap;
        bitmap.width = bitmap.height = 8;
        bitmap.data = sample::rawBitmapRows(std::vector<std::string>(8, pattern), 8);
        photo.pieces.push_back(sample::addBitmap(w, bitmap));
    }
    return sample::addImageRecord(w, sample::addImageBlock(w, photo));
}

// The bytes of a data base whose one specification, "Figures", names the figures of its image
// table (each a name and the block it stands for).
std::string figuresDataBase(sample::AdbWriter& w,
                            const std::vector<sample::AdbSpecImageRow>& figures)
{
    using namespace sample;
    AdbSpecification spec;
    spec.tableText = "Figures";
    spec.rows.assign(1, {{0, 0, 'R', 0, 0, 0}, {}, ""});
    spec.columns = {{{0, 0, 'C', 0, 0, 0}, {}, "Part"}};
    AdbSpecCell label;
    label.row = label.column = 1;
    label.value = "Clamp";
    spec.cells = {label};
    for (const AdbSpecImageRow& figure : figures)
        spec.noteLines.push_back(figure.name);
    BlockRef node = addSpecification(w, "Figures", specificationText(spec));
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Specifications"}});
    header.specImages = w.specImageTable(figures);
    header.roots = {{0, addToc(w, "Specifications", w.childListForAll({node}))}};
    w.setHeader(header);
    return w.bytes();
}

class SpecificationPageTest : public test::KezOverDataBase {
protected:
    // Kez registers the layout at start.
    void SetUp() override
    {
        test::KezOverDataBase::SetUp();
        registerSpecificationLayout();
    }

    // The node down a path of name beginnings from the vehicle.
    DbNode find(const std::vector<std::string>& path)
    {
        DbNode node = feature()->currentNode();
        for (const std::string& name : path) {
            DbNode child = node.firstChild();
            while (!child.empty() && child.name(true).rfind(name, 0) != 0)
                child = child.sibling(0);
            if (child.empty())
                return {};
            node = child;
        }
        return node;
    }
    SpecificationPage* shownPage()
    {
        for (int pane = 0; pane < 4; ++pane) {
            GuiView* view = app_->panes().paneView(pane);
            if (auto* page = view ? dynamic_cast<SpecificationPage*>(view->page()) : nullptr)
                return page;
        }
        return nullptr;
    }
    // Car 1068's engine specifications shown; their window.
    SpecificationWnd* showEngineTables()
    {
        open(1068, 340);
        feature()->goTo(find({"Engine", "Specifications", "L6 Engine"}));
        Robot::pump();
        SpecificationPage* page = shownPage();
        return page ? page->specificationWindow() : nullptr;
    }
    // Kez on car 1068 and a window over the tables from the node on in its current view.
    SpecificationWnd* addWindow(const DbNode& node)
    {
        open(1068, 340);
        GuiView& view = *app_->panes().currentView();
        auto* window = new SpecificationWnd(RECT{0, 5, 410, 500}, node, nullptr);
        view.beginUpdate();
        view.addControl(window);
        view.endUpdate();
        Robot::pump();
        return window;
    }
    void removeWindow(SpecificationWnd* window)
    {
        app_->panes().currentView()->deleteControl(window);
    }
    static std::vector<std::string> names(const std::vector<DbNode>& nodes)
    {
        std::vector<std::string> out;
        for (const DbNode& node : nodes)
            out.push_back(node.name(true));
        return out;
    }
};

TEST_F(SpecificationPageTest, AWindowTakesTheSpecificationsFromTheShownNodeOn)
{
    open(1068, 340);
    struct Case {
        std::vector<std::string> path;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {{"Engine", "Specifications", "L6 Engine"}, {"L6 Engine Mechanical", "Cooling System"}},
        {{"Engine", "Specifications", "Cooling"}, {"Cooling System"}},
        // The tables beside the brakes' specification are passed over.
        {{"Brakes", "Specifications", "Disc Brake"}, {"Disc Brake Specifications"}},
    };
    for (const Case& c : cases) {
        DbNode shown = find(c.path);
        ASSERT_FALSE(shown.empty()) << c.path.back();
        EXPECT_EQ(names(specificationTables(shown)), c.tables) << c.path.back();
    }
    // A table shows no specifications.
    DbNode table = find({"Brakes", "Specifications", "Disc Brake"}).sibling(0);
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(specificationTables(table).empty());
}

TEST_F(SpecificationPageTest, ThePageLaysAllTablesOutInOneWindow)
{
    open(1068, 340);
    DbNode engine = find({"Engine", "Specifications", "L6 Engine"});
    DbNode cooling = find({"Engine", "Specifications", "Cooling"});
    ASSERT_FALSE(engine.empty());
    feature()->goTo(engine);
    Robot::pump();
    SpecificationPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->type(), kSpecificationPageType);
    EXPECT_EQ(page->helpId(), 2111);
    SpecificationWnd* window = page->specificationWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->commandString(), nullptr);
    EXPECT_EQ(window->tables().size(), 2u);
    const std::string items = window->itemLines();
    EXPECT_NE(items.find("L6 Engine Mechanical"), std::string::npos);
    EXPECT_NE(items.find("Cooling System"), std::string::npos);
    // Camera buttons from 430; no picture before one is pressed.
    EXPECT_GT(page->imageCount(), 0);
    EXPECT_EQ(page->currentImageId(), 0);
    page->nextImage();
    page->previousImage();
    EXPECT_EQ(page->currentImageId(), 0);
    // A press shows the picture.
    app_->mainFrame()->SendMessage(WM_COMMAND, ArticleWnd::kFirstFigureId + 1);
    Robot::pump();
    EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId + 1);
    page->previousImage();
    EXPECT_EQ(page->currentImageId(), ArticleWnd::kFirstFigureId);
    ASSERT_NE(window->convertButton(), nullptr);  // N.m and ft. lbs. at least
    HWND convert = window->convertButton()->m_hWnd;
    EXPECT_TRUE(IsWindow(convert));
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "specifications"));

    // Shown again for another node: the old window goes.
    feature()->goTo(cooling);
    Robot::pump();
    page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->specificationWindow(), nullptr);
    EXPECT_EQ(page->specificationWindow()->tables().size(), 1u);
    EXPECT_EQ(page->view()->controls().size(), 1u);
    EXPECT_FALSE(IsWindow(convert));
}

TEST_F(SpecificationPageTest, AutoConvertOffersEachTypesUnitsAndConvertsAllTables)
{
    open(1068, 340);
    feature()->goTo(find({"Engine", "Specifications", "L6 Engine"}));
    Robot::pump();
    SpecificationPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    SpecificationWnd* window = page->specificationWindow();
    ASSERT_NE(window, nullptr);

    // Ids count on over the sub-menus; each sub-menu in order of abbreviation.
    std::vector<SpecConvertGroup> groups = specConvertGroups(window->tables());
    ASSERT_FALSE(groups.empty());
    UINT footPounds = 0;
    UINT id = SpecificationWnd::kFirstConvertId;
    for (const SpecConvertGroup& group : groups) {
        if (group.typeName == "Torque") {
            EXPECT_EQ(group.abbreviations, (std::vector<std::string>{"ft. lbs.", "N.m"}));
        }
        for (std::int32_t unit : group.units) {
            EXPECT_EQ(specConvertUnit(groups, id), unit);
            if (unit == sample::FootPounds)
                footPounds = id;
            ++id;
        }
    }
    EXPECT_EQ(specConvertUnit(groups, id), 0);
    HMENU menu = window->buildConvertMenu();
    EXPECT_EQ(window->buildConvertMenu(), menu);  // built once
    EXPECT_EQ(GetMenuItemCount(menu), static_cast<int>(groups.size() * 2 - 1));

    // A command outside the menu changes nothing; a unit converts every table.
    EXPECT_FALSE(window->convertUnit(id));
    EXPECT_TRUE(appliedSpecConversions().empty());
    ASSERT_NE(footPounds, 0u);
    app_->mainFrame()->SendMessage(WM_COMMAND, footPounds);
    Robot::pump();
    EXPECT_EQ(appliedSpecConversions(), (std::vector<std::int32_t>{sample::FootPounds}));
    EXPECT_NE(window->itemLines().find("ft. lbs."), std::string::npos);
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "converted"));
}

// The main window made wider and narrower: the tables are laid out in the pane's whole width (an
// article stops at 80 zeros, some 700 pixels, and keeps a margin for its note marks), and
// Auto-Convert moves with the title bar's right edge.
// Every type converted to its other unit leaves no value of the page in the data's own units:
// the torques of several passes, the pressures, capacities, lengths and temperatures all follow.
// A new window shows the tables in the data's own units, however the window before converted
// them: back on the page after units were chosen, no table keeps a chosen one.
TEST_F(SpecificationPageTest, ANewWindowShowsEveryTableInTheDatasOwnUnits)
{
    open(1068, 340);
    const DbNode engine = find({"Engine", "Specifications", "L6 Engine"});
    const DbNode cooling = find({"Engine", "Specifications", "Cooling"});
    ASSERT_FALSE(engine.empty());
    ASSERT_FALSE(cooling.empty());
    feature()->goTo(engine);
    Robot::pump();
    ASSERT_NE(shownPage(), nullptr);
    SpecificationWnd* window = shownPage()->specificationWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<SpecConvertGroup> groups = specConvertGroups(window->tables());
    auto idOf = [&](std::int32_t unit) {
        UINT id = SpecificationWnd::kFirstConvertId;
        while (specConvertUnit(groups, id) != 0 && specConvertUnit(groups, id) != unit)
            ++id;
        return id;
    };
    for (std::int32_t unit : {sample::PoundsPerSquareInch, sample::FootPounds, sample::Quarts,
                              sample::Inches, sample::DegreesFahrenheit})
        ASSERT_TRUE(window->convertUnit(idOf(unit))) << unit;
    Robot::pump();
    std::string items = window->itemLines();
    for (const char* converted :
         {"22.1269 then 44.2537 then 84.8196 ft. lbs.", "44.9618 psi", "15.6641 psi",
          "7.1855 qts.", "0.035 in.", "203 \xB0" "F", "194 \xB0" "F"})
        EXPECT_NE(items.find(converted), std::string::npos) << converted << "\n" << items;
    for (const char* own : {"N.m", "kPa", " L", "mm", "\xB0" "C"})
        EXPECT_EQ(items.find(own), std::string::npos) << own << "\n" << items;

    feature()->goTo(cooling);
    Robot::pump();
    feature()->goTo(engine);
    Robot::pump();
    ASSERT_NE(shownPage(), nullptr);
    window = shownPage()->specificationWindow();
    ASSERT_NE(window, nullptr);
    items = window->itemLines();
    for (const char* chosen : {"psi", "ft. lbs.", "qts."})
        EXPECT_EQ(items.find(chosen), std::string::npos) << chosen;
    for (const char* own : {"310 kPa", "N.m", "6.8 L", "95 \xB0" "C"})
        EXPECT_NE(items.find(own), std::string::npos) << own;
    EXPECT_TRUE(appliedSpecConversions().empty());
}

TEST_F(SpecificationPageTest, TheTablesTakeThePanesWholeWidthAndAutoConvertFollowsTheTitleBar)
{
    SpecificationWnd* window = showEngineTables();
    ASSERT_NE(window, nullptr);
    CWnd* view = window->GetParent();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(window->convertButton(), nullptr);
    CWnd* main = app_->mainWindow();
    auto inMain = [&](CWnd& child) {
        CRect r;
        child.GetWindowRect(&r);
        main->ScreenToClient(&r);
        return r;
    };
    for (int width : {1600, 700, 1200}) {
        SCOPED_TRACE(width);
        main->SetWindowPos(nullptr, 0, 0, width, 700, SWP_NOMOVE | SWP_NOZORDER);
        Robot::pump();
        CRect pane;
        view->GetClientRect(&pane);
        EXPECT_EQ(window->layoutWidth(), pane.Width());
        const CRect bar = inMain(app_->mainFrame()->titleBar());
        const CRect button = inMain(*window->convertButton());
        EXPECT_EQ(button.right, bar.right - 10);
        EXPECT_EQ(button.left, bar.right - 135);
        EXPECT_EQ(button.top, bar.top + 10);
    }
}

TEST_F(SpecificationPageTest, NoteMarksStandHalfAMarkApartAndNoLowerThanTheText)
{
    AppCommandSeams& seams = appCommandSeams();
    seams.nodeAnnotationCount = [](const DbNode&) { return 3; };
    // Two notes at the start, one far past the end of the text.
    seams.nodeAnnotationTextOffset = [](const DbNode&, int i) { return i < 2 ? 0 : 1 << 24; };
    std::vector<int> edited;
    seams.editNodeAnnotation = [&](const DbNode&, int i) {
        edited.push_back(i);
        return true;
    };
    SpecificationWnd* window = showEngineTables();
    ASSERT_NE(window, nullptr);
    window->Invalidate();
    window->UpdateWindow();
    std::vector<RECT> marks;
    for (int n = 1; n <= window->jumpStore()->count(); ++n)
        if (window->jumpStore()->linkAt(n)->kind == kAnnotationMark)
            marks.push_back(window->jumpStore()->linkAt(n)->rect);
    ASSERT_EQ(marks.size(), 3u);
    BITMAP info{};
    GetObjectA(findBitmap("ANNOTATE"), sizeof info, &info);
    EXPECT_EQ(marks[1].top - marks[0].top, info.bmHeight / 2);
    CRect client;
    window->GetClientRect(&client);
    EXPECT_LE(marks[2].bottom, client.bottom);
    EXPECT_GT(marks[2].top, marks[1].top);
    // A click on the second mark opens that note.
    Robot::clickAt(window->m_hWnd, POINT{2, marks[1].top + info.bmHeight / 2 + 1});
    EXPECT_EQ(edited, std::vector<int>{1});

    // While a note is placed the keys go to the window; afterwards to the page again.
    SpecificationPage* page = shownPage();
    ASSERT_NE(page, nullptr);
    window->startPlacing();
    EXPECT_TRUE(window->isPlacingNote());
    EXPECT_TRUE(page->handleKey(VK_DOWN));
    window->endPlacingNote();
    EXPECT_FALSE(window->keyWhilePlacingNote(VK_DOWN));
}

// The rules of a table are drawn three pixels below the y their items carry, on the top of the
// gap under a row's text, and the vertical rules run between the same heights. The items' own y
// lies on the lowest rows of the text above (the descenders of its "p", "q" and "y"): a rule
// drawn there would strike that text through.
TEST_F(SpecificationPageTest, RulesRunUnderTheTextOfTheRowAboveThem)
{
    SpecificationWnd* window = showEngineTables();
    ASSERT_NE(window, nullptr);
    window->Invalidate();
    window->UpdateWindow();
    CommandString* layout = window->commandString();
    ASSERT_NE(layout, nullptr);
    KezFont& fonts = layout->context().font();
    fonts.setCurrentFont(fonts.defaultFont());
    const int unit = fonts.textWidth("0");

    struct Box {
        int left, top, right, bottom;
    };
    std::vector<Box> texts;
    std::vector<Box> rules;     // a horizontal rule: its ends at its item's y
    std::vector<Box> verticals; // a vertical rule: its x, from its top's to its bottom's item y
    CommandStringCursor cursor(*layout);
    LayoutWalk walk;
    int top = 0, bottom = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        walk.take(cursor);
        if (cursor.kind() == TextItem &&
            cursor.item()->text().find_first_not_of(' ') != std::string::npos) {
            fonts.setCurrentFont(walk.font);
            texts.push_back({walk.x, walk.y, walk.x + fonts.textWidth(cursor.item()->text()),
                             walk.y + fonts.lineHeight()});
        } else if (cursor.kind() == RuleItem) {
            const auto columns = static_cast<std::uint32_t>(cursor.value());
            rules.push_back({static_cast<int>(columns & 0xFFFF) * unit, walk.y,
                             static_cast<int>(columns >> 16) * unit, walk.y});
        } else if (cursor.kind() == VerticalItem) {
            switch (cursor.value() & 0xFFFF) {
            case 0: top = walk.y; break;
            case 1: bottom = walk.y; break;
            case 2: verticals.push_back({walk.x, top, walk.x, bottom}); break;
            }
        }
    }
    ASSERT_GT(verticals.size(), 10u);
    auto across = [](const Box& text, const Box& rule, int y) {
        return text.left < rule.right && text.right > rule.left && text.top <= y &&
               y < text.bottom;
    };

    // The rules in the part of the window the pane shows.
    HDC dc = GetDC(window->m_hWnd);
    auto shown = [dc](int x, int y) { return GetPixel(dc, x, y) != CLR_INVALID; };
    std::erase_if(rules, [&](const Box& rule) { return !shown(rule.left, rule.top + 3); });
    std::erase_if(verticals, [&](const Box& v) { return !shown(v.left, v.bottom); });
    ASSERT_GT(rules.size(), 10u);
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    int struckAtItemY = 0, inkAtItemY = 0;
    for (const Box& rule : rules) {
        SCOPED_TRACE("rule at " + std::to_string(rule.top) + " from " + std::to_string(rule.left) +
                     " to " + std::to_string(rule.right));
        const int drawn = rule.top + 3;
        int gaps = 0;
        for (int x = rule.left; x < rule.right; ++x)
            gaps += GetPixel(dc, x, drawn) != RGB(0, 0, 0);
        EXPECT_EQ(gaps, 0);
        bool struck = false;
        for (const Box& text : texts) {
            EXPECT_FALSE(across(text, rule, drawn));
            struck = struck || across(text, rule, rule.top);
        }
        struckAtItemY += struck;
        for (int x = rule.left + 1; x < rule.right - 1; ++x) {
            bool onVertical = false;
            for (const Box& v : verticals)
                onVertical = onVertical || v.left == x;
            inkAtItemY += !onVertical && GetPixel(dc, x, rule.top) != background;
        }
    }
    // The vertical rules' ends carry the y of the line the horizontal rules are drawn on; below
    // the first table's top rule they start, above it there is nothing.
    const int tableTop = rules.front().top + 3;
    int fromTableTop = 0;
    for (const Box& v : verticals) {
        EXPECT_EQ(GetPixel(dc, v.left, v.bottom - 1), RGB(0, 0, 0)) << v.left << " " << v.bottom;
        if (v.top == tableTop) {
            ++fromTableTop;
            EXPECT_EQ(GetPixel(dc, v.left, tableTop), RGB(0, 0, 0)) << v.left;
            EXPECT_EQ(GetPixel(dc, v.left, tableTop - 1), background) << v.left;
        }
    }
    EXPECT_GE(fromTableTop, 2);
    ReleaseDC(window->m_hWnd, dc);
    EXPECT_GT(struckAtItemY, 0) << "no text reaches down to the rule items' y";
    EXPECT_GT(inkAtItemY, 0) << "no text is drawn on the rule items' y";
}

TEST_F(SpecificationPageTest, TheImagePagesMenuCommandOpensTheConversionMenu)
{
    SpecificationWnd* window = showEngineTables();
    ASSERT_NE(window, nullptr);
    SpecificationPage* page = shownPage();
    std::vector<SpecConvertGroup> groups = specConvertGroups(window->tables());
    UINT id = SpecificationWnd::kFirstConvertId;
    while (specConvertUnit(groups, id) != 0 && specConvertUnit(groups, id) != sample::FootPounds)
        ++id;
    ASSERT_EQ(specConvertUnit(groups, id), sample::FootPounds);
    // What the image window's tool bar calls for command 40094.
    platform::Menus::script({id});
    page->showMenu();
    Robot::pump();
    platform::Menus::clearScript();
    EXPECT_EQ(appliedSpecConversions(), (std::vector<std::int32_t>{sample::FootPounds}));
}

TEST_F(SpecificationPageTest, TheDeveloperDialogShowsTheRawTextAndTheItems)
{
    SpecificationWnd* window = showEngineTables();
    ASSERT_NE(window, nullptr);
    SpecificationPage* page = shownPage();
    std::string caption;
    Robot::onModal([&](HWND box) {
        char text[80] = {};
        GetWindowTextA(box, text, sizeof text);
        caption = text;
        Robot::click(box, IDOK);
    });
    page->OnCmdMsg(kDebugDumpCommand, CN_COMMAND, nullptr, nullptr);
    Robot::onModal({});
    EXPECT_EQ(caption, "Debug Article");
    EXPECT_NE(page->debugText(212).find("Text\tL6"), std::string::npos);
}

// Every figure of a specification has one camera button and a blank caption: an image of three
// pieces and a table alike. The table's button opens the table.
TEST_F(SpecificationPageTest, EveryFigureHasOneCameraButtonAndABlankCaption)
{
    using namespace sample;
    AdbWriter w("2.3");
    BlockRef image = imageOfPieces(w, "Fig. 1: Clamp screw on top of the hose",
                                   {"#......#", "#......#", "#......#"});
    TableRecordWriter cells;
    cells.cell(1, 1, 0x1000, "CELL");
    BlockRef table = addTableRecord(w, addTableData(w, "Chart", cells.tableData(1, 1)));
    const std::string bytes = figuresDataBase(w, {{"PHOTO", image}, {"CHART", table}});
    dir_.write("figures.adb", bytes);
    KezDbFile figures(dir_.file("figures.adb"));
    figures.setCarId(1068);
    SpecificationWnd* window = addWindow(figures.rootNode(0).firstChild());
    ASSERT_EQ(window->figureButtons().size(), 2u);
    const std::vector<int> pieces{0, -1};
    for (size_t i = 0; i < 2; ++i) {
        const ArticleWnd::FigureButton& b = window->figureButtons()[i];
        EXPECT_EQ(b.button->caption(), "IMAGECAMERA");
        EXPECT_EQ(b.piece, pieces[i]);
        auto* figure = dynamic_cast<ImageFigure*>(figureForControl(b.button->controlId()));
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->info->caption, " ");
    }
    removeWindow(window);
}

// The page in a Kez that prints to a PDF printer.
class SpecificationPrintTest : public SpecificationPageTest {
protected:
    void SetUp() override
    {
        usePdfPrinter("Specification PDF");
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        SpecificationPageTest::SetUp();
    }
    void TearDown() override
    {
        SpecificationPageTest::TearDown();
        platform::Printers::remove("Specification PDF");
    }
};

// A figure cut in two pieces has one camera button on the page, and prints whole: both pieces,
// the caption under the second.
TEST_F(SpecificationPrintTest, AFigureOfTwoPiecesPrintsBothFromThePage)
{
    sample::AdbWriter w("2.3");
    sample::BlockRef image = imageOfPieces(w, "Fig. 2: Left and right", {"####....", "....####"});
    dir_.write("figures.adb", figuresDataBase(w, {{"PHOTO", image}}));
    KezDbFile figures(dir_.file("figures.adb"));
    figures.setCarId(1068);
    open(1068, 340);
    ASSERT_NE(app_->printer(), nullptr);

    auto* page = new SpecificationPage(app_->panes().currentView(), feature(), nullptr);
    page->setNode(figures.rootNode(0).firstChild());
    Robot::pump();
    ASSERT_NE(page->specificationWindow(), nullptr);
    EXPECT_EQ(page->specificationWindow()->figureButtons().size(), 1u);
    const Printed out = printed([&](PrinterManager* printer) { page->printImages(printer, "Figures"); });
    EXPECT_EQ(out.figurePieces, 2u) << out.transcript;
    EXPECT_NE(out.transcript.find("'Fig. 2: Left and right']"), std::string::npos) << out.transcript;
}

TEST_F(SpecificationPageTest, TablesTooTallForANarrowPaneKeepTheFormerLayout)
{
    // Rows whose labels take one line in a wide pane and several in a narrow one.
    dir_.write("tall.adb", sample::specificationTablesDataBase(
                               1, 900, "Bolt of the bracket that holds the rear of the exhaust "
                                       "assembly to the frame behind the fuel tank"));
    KezDbFile tall(dir_.file("tall.adb"));
    tall.setCarId(1068);
    SpecificationWnd* window = addWindow(tall.rootNode(0).firstChild());
    ASSERT_NE(window->commandString(), nullptr);
    int width = window->layoutWidth();
    platform::MessageBoxes::clearLog();
    window->parentResized(150, 600);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_NE(platform::MessageBoxes::log()[0].text.find("exceptionally long"), std::string::npos);
    EXPECT_EQ(window->layoutWidth(), width);
    EXPECT_NE(window->commandString(), nullptr);
    // The same width is not tried again.
    window->parentResized(150, 600);
    EXPECT_EQ(platform::MessageBoxes::log().size(), 1u);
    removeWindow(window);
}

}  // namespace
}  // namespace kez
