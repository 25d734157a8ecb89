// The layout of small pages: boxes of elements, the page's size, what is under a point, the
// incremental rebuild after changes (it must give what a fresh layout gives), and pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>

#include "platform/browser/DocumentLayout.h"
#include "platform/browser/Forms.h"
#include "platform/browser/HtmlParser.h"
#include "platform/browser/InlineStyle.h"
#include "platform/browser/PageContainer.h"
#include "platform/browser/Serializer.h"
#include "platform/browser/Tables.h"
#include "platform/browser/TagElement.h"
#include "platform/gui/Window.h"

namespace platform::browser {
namespace {

// Pages are parsed and laid out in memory, and the tests read back boxes, hits and pixels. Page
// joins a document to its layout and to this provider, which notes each picture asked for and
// gives out just those a test has put in; Canvas paints the laid-out page into a bitmap. Many
// tests reach one result by two routes, such as a change laid out in place and a fresh layout, and
// require them to agree. After changing the document or the pictures, a test has to call layout()
// again before it reads boxes or paints.
class Pictures : public PageResources {
public:
    std::map<std::string, std::shared_ptr<const Picture>> loaded;
    std::vector<std::string> requested;

    // Null stands for a picture that has not come yet; the lookup is by the full address, not by
    // the name in the markup.
    std::shared_ptr<const Picture> picture(const std::string& url) override
    {
        auto found = loaded.find(url);
        return found == loaded.end() ? nullptr : found->second;
    }
    void requestPicture(const std::string& url) override { requested.push_back(url); }
    std::string styleSheet(const std::string&) override { return {}; }
};

// The colour is 0xAARRGGBB: 0xFF00FF00 is opaque green, and any alpha below 0xFF marks the picture
// transparent.
std::shared_ptr<const Picture> solidPicture(int width, int height, std::uint32_t argb)
{
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    // The cast comes before the multiplication, so the product is worked out in size_t and not in
    // int.
    p->pixels.assign(static_cast<size_t>(width) * height, argb);
    p->transparent = (argb >> 24) != 0xFF;
    return p;
}

struct Page {
    Pictures pictures;
    // The layout keeps the address of pictures, so pictures is declared first: it is then built
    // before the layout and destroyed after it.
    DocumentLayout layout{&pictures};
    std::shared_ptr<Document> doc;
    int pageWidth;

    explicit Page(std::string_view html, int width = 400) : pageWidth(width)
    {
        doc = parseDocument(html);
        // Relative picture names resolve against this address, which is why the keys of
        // pictures.loaded begin with its folder.
        layout.setDocument(doc, "file:///C:/Kez/html/page.htm");
        layout.layout(width, 300);
    }
    using Arrival = std::pair<const char*, std::shared_ptr<const Picture>>;
    // Gives the page its pictures (names in its folder), as though they had arrived, and lays it
    // out again.
    void arrive(std::initializer_list<Arrival> loaded)
    {
        for (const auto& [name, picture] : loaded)
            pictures.loaded[std::string("file:///C:/Kez/html/") + name] = picture;
        // This forces a whole layout whatever the pictures are used for; whether an arrival needs
        // one is the business of pictureArrived, which has a test of its own.
        layout.invalidate();
        layout.layout(pageWidth, 300);
    }
    Element& operator[](std::string_view id) const
    {
        Element* e = doc->getElementById(id);
        if (!e)
            throw std::runtime_error("no element " + std::string(id));
        return *e;
    }
    RECT box(std::string_view id) const
    {
        // An element without a box gives -1 on all sides, which prints as "-1,-1 0x0" in a failed
        // comparison instead of reading an empty optional.
        auto b = layout.borderBox((*this)[id]);
        return b ? *b : RECT{-1, -1, -1, -1};
    }
};

// A screen the page's first 400 x 300 pixels are painted on.
class Canvas {
public:
    Canvas()
    {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        // The bitmap is made to match the screen, not dc_: a new memory DC holds a single
        // monochrome pixel, and a bitmap made to match it would be monochrome too.
        bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        // The DC's first bitmap is kept so that it can be put back at the end.
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
        // before the other two are freed.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }

    // At a scale: a printer's draws each layout pixel over several of its own.
    void paint(DocumentLayout& layout, double scale = 1.0)
    {
        // The whole canvas takes the page's background colour first, in device pixels, so what
        // lies outside the boxes has a known colour as well.
        RECT all{0, 0, kWidth, kHeight};
        HBRUSH canvas = CreateSolidBrush(layout.canvasColour());
        FillRect(dc_, &all, canvas);
        DeleteObject(canvas);
        // The area to draw is given in layout pixels, so the canvas size is divided by the scale:
        // at 6.25 it is 64 x 48. Rounding up keeps a layout pixel that is only partly on the
        // canvas.
        layout.paint(PaintTarget{dc_, 0, 0, scale},
                     RECT{0, 0, static_cast<LONG>(std::ceil(kWidth / scale)),
                          static_cast<LONG>(std::ceil(kHeight / scale))});
    }
    std::vector<std::uint32_t> pixels() const
    {
        // One 32-bit value for each pixel, row by row, as a 32-bit screen's bitmap holds them: 400
        // * 300 * 4 = 480000 bytes.
        std::vector<std::uint32_t> bits(kWidth * kHeight);
        GetBitmapBits(bitmap_, static_cast<LONG>(bits.size() * 4), bits.data());
        return bits;
    }

private:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// Writes left, top and size, so the sides 8, 8, 108, 58 read "8,8 100x50" and a failed comparison
// can be understood at sight.
std::string text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

TEST(Layout, BlockBoxesFollowMarginsPaddingAndBorders)
{
    Page page("<body><div id=a style=\"width:100px;height:50px\"></div>"
              "<div id=b style=\"margin:10px 0 0 20px;padding:5px;border:2px solid;width:60px;"
              "height:30px\"><div id=c style=\"height:10px\"></div></div>"
              "<div id=hidden style=\"display:none\"></div></body>");
    // The 8 on each side is the body's default margin.
    EXPECT_EQ(text(page.box("a")), "8,8 100x50");
    // Below a, its top margin; 60 + 2 * (5 + 2) wide.
    EXPECT_EQ(text(page.box("b")), "28,68 74x44");
    // c starts inside b's border and padding: 28 + 2 + 5 = 35 across and 68 + 2 + 5 = 75 down.
    EXPECT_EQ(text(page.box("c")), "35,75 60x10");
    // The padding box leaves out the 2 pixel border on each side, so 74x44 shrinks to 70x40.
    EXPECT_EQ(text(*page.layout.paddingBox(page["b"])), "30,70 70x40");
    EXPECT_FALSE(page.layout.borderBox(page["hidden"]));
    EXPECT_EQ(page.layout.height(), 8 + 50 + 10 + 44 + 8);
}

TEST(Layout, TablesTakeCellpaddingCellspacingAndWidths)
{
    Page page("<table id=t cellpadding=4 cellspacing=0 border=0 width=200><tr>"
              "<td id=c1 width=50>A</td><td id=c2>B</td></tr><tr><td id=c3 colspan=2>C</td>"
              "</tr></table>"
              "<table id=s cellpadding=0 cellspacing=6><tr><td id=d1><div style=\"width:30px;"
              "height:20px\"></div></td><td id=d2><div style=\"width:40px;height:20px\"></div>"
              "</td></tr></table>");
    RECT t = page.box("t"), c1 = page.box("c1"), c2 = page.box("c2"), c3 = page.box("c3");
    EXPECT_EQ(t.right - t.left, 200);
    EXPECT_EQ(c1.left, t.left);
    // A cell's width attribute counts its padding: 50 is the whole box, not 50 plus 4 on either
    // side.
    EXPECT_EQ(c1.right - c1.left, 50);
    EXPECT_EQ(c2.left, c1.right);
    // c2 has no width of its own and takes what c1 leaves of the table's 200.
    EXPECT_EQ(c2.right, t.right);
    EXPECT_EQ(c1.top, c2.top);
    EXPECT_EQ(c3.top, c1.bottom);
    EXPECT_EQ(c3.right - c3.left, 200);
    // A text line plus the padding above and below it.
    EXPECT_GT(c1.bottom - c1.top, 8);

    RECT s = page.box("s"), d1 = page.box("d1"), d2 = page.box("d2");
    // Cell spacing also lies between the table's edge and its outer cells, so the first cell sits
    // 6 in from the left and the top.
    EXPECT_EQ(text(d1), std::to_string(s.left + 6) + "," + std::to_string(s.top + 6) + " 30x20");
    EXPECT_EQ(d2.left, d1.right + 6);
    EXPECT_EQ(s.right - s.left, 6 + 30 + 6 + 40 + 6);
}

TEST(Layout, PicturesTakeTheirSizeOnceLoaded)
{
    Page page("<p><img id=sized src=a.gif width=40 height=30><img id=natural src=b.gif></p>");
    // The first layout, made in Page's constructor, has already asked for both, in document order
    // and by full address.
    EXPECT_EQ(page.pictures.requested,
              (std::vector<std::string>{"file:///C:/Kez/html/a.gif", "file:///C:/Kez/html/b.gif"}));
    RECT sized = page.box("sized");
    EXPECT_EQ(sized.right - sized.left, 40);
    EXPECT_EQ(sized.bottom - sized.top, 30);

    page.pictures.loaded["file:///C:/Kez/html/b.gif"] = solidPicture(70, 20, 0xFF00FF00);
    // The picture has to be in place before its arrival is told, because the layout after it asks
    // the provider for the size.
    page.layout.pictureArrived("file:///C:/Kez/html/b.gif");
    page.layout.layout(400, 300);
    RECT natural = page.box("natural");
    EXPECT_EQ(natural.right - natural.left, 70);
    EXPECT_EQ(natural.bottom - natural.top, 20);
    // No white space stands between the two img tags, so their boxes touch.
    EXPECT_EQ(natural.left, sized.right);
}

TEST(Layout, OnlyPicturesThatSizeTheirElementLayThePageOutAgain)
{
    struct Case {
        const char* html;
        bool relayout;
    };
    // A picture matters to the layout where an img lacks a width or a height. Sizes in a style
    // count as given, percentages and em included, and backgrounds do not size their element. In
    // the last case a.gif is a background and also an img with only a height, and that one use is
    // enough.
    for (const Case& c : {
             Case{"<img src=a.gif>", true},
             Case{"<img src=a.gif width=40>", true},
             Case{"<img src=a.gif width=40 height=30>", false},
             Case{"<img src=a.gif style=\"width: 50%; height: 2em\">", false},
             Case{"<div style=\"background-image: url(a.gif)\">x</div>", false},
             Case{"<img src=b.gif width=4 height=3><div style=\"background: url(a.gif)\">x</div>"
                  "<img src=a.gif height=3>",
                  true},
         }) {
        Page page(c.html);
        // The constructor has laid the page out already, so only the difference counts.
        int before = page.layout.layoutCount();
        page.pictures.loaded["file:///C:/Kez/html/a.gif"] = solidPicture(70, 20, 0xFF00FF00);
        page.layout.pictureArrived("file:///C:/Kez/html/a.gif");
        // Called in every case: when nothing is pending it must leave the count as it is.
        page.layout.layout(400, 300);
        EXPECT_EQ(page.layout.layoutCount() - before, c.relayout ? 1 : 0) << c.html;
    }
}

TEST(Layout, PageSizeIsWhatScrollingCovers)
{
    Page page("<div style=\"width:900px;height:1000px\"></div>", 400);
    // The box is wider than the 400 pixel view, and the page still adds the body's right margin
    // after it.
    EXPECT_EQ(page.layout.width(), 8 + 900 + 8);
    EXPECT_EQ(page.layout.height(), 8 + 1000 + 8);
}

TEST(Layout, PointsFindTheInnermostNode)
{
    Page page("<p id=p><a id=a href=x.htm>link</a> plain</p><div id=d style=\"height:30px\">"
              "<input id=i size=5></div>");
    RECT a = page.box("a");
    Element* hit = page.layout.elementAt((a.left + a.right) / 2, (a.top + a.bottom) / 2);
    EXPECT_EQ(hit, &page["a"]);
    RECT i = page.box("i");
    EXPECT_EQ(page.layout.elementAt(i.left + 2, i.top + 2), &page["i"]);
    RECT d = page.box("d");
    // The bottom right corner of d is clear of the field, so the block itself is found.
    EXPECT_EQ(page.layout.elementAt(d.right - 2, d.bottom - 2), &page["d"]);
    // To the right of the link, still on the paragraph's line: a block takes its full width, not
    // just that of its text.
    EXPECT_EQ(page.layout.elementAt(a.right + 200, a.top), &page["p"]);
}

// After each change the boxes are those of a fresh layout of the changed document.
TEST(Layout, ChangesGiveWhatAFreshLayoutGives)
{
    const char* html =
        "<p id=p>Some <b>bold</b> text</p><table id=t border=1><thead><tr><td id=h>Title</td>"
        "</tr></thead><tr id=r><td id=c1>one</td><td id=c2><a id=a href=x>two</a></td></tr>"
        "</table><div id=d>after</div><select id=s><option>A</select><input id=in value=x>";
    // The lambdas capture nothing, so plain function pointers can hold them.
    struct Change {
        const char* name;
        void (*apply)(Page&);
    } changes[] = {
        {"paragraph content", [](Page& p) { setInnerHtml(p["p"], "a <i>much</i> longer paragraph with more words in it"); }},
        {"cell content", [](Page& p) { setInnerHtml(p["c1"], "<div style=\"height:40px\">tall</div>"); }},
        {"anchor emptied", [](Page& p) { setInnerHtml(p["a"], ""); }},
        {"attribute", [](Page& p) { p["d"].setAttribute("style", "padding:20px"); }},
        {"visibility", [](Page& p) { setStyleProperty(p["d"], "display", "none"); }},
        {"row inserted", [](Page& p) { insertCell(*insertRow(p["t"], -1), -1)->appendChild(makeText("new row")); }},
        {"cell deleted", [](Page& p) { deleteCell(p["r"], 0); }},
        {"header to footer", [](Page& p) {
             deleteTableHead(p["t"]);
             // An index of -1 puts the row and the cell at the end; in the new, empty footer that
             // is also the first place.
             setInnerHtml(*insertCell(*insertRow(*createTableFoot(p["t"]), -1), -1), "Title");
         }},
        {"option added", [](Page& p) { setInnerHtml(p["s"], "<option>A much longer option"); }},
        {"field value", [](Page& p) { setFieldValue(p["in"], "typed"); }},
        {"two changes", [](Page& p) {
             // Three edits in two blocks reach the layout in one go, with p changed in both its
             // content and an attribute.
             setInnerHtml(p["p"], "x");
             p["p"].setAttribute("align", "center");
             setInnerHtml(p["d"], "<h1>big</h1>");
         }},
    };
    for (const auto& change : changes) {
        Page page(html);
        change.apply(page);
        // Nothing is invalidated by hand: the layout has to learn of the changes from the document
        // itself.
        page.layout.layout(400, 300);
        // The fresh page is parsed from the changed tree's markup, so this comparison also rests
        // on the serialiser writing the change out.
        Page fresh(documentHtml(*page.doc));
        std::string got, want;
        // Only elements with a box are listed, so a box too many or too few shows up as well as
        // one in the wrong place.
        for (Element* e : page.doc->all(page.doc->body()))
            if (auto b = page.layout.borderBox(*e))
                got += e->tagName() + " " + text(*b) + "\n";
        for (Element* e : fresh.doc->all(fresh.doc->body()))
            if (auto b = fresh.layout.borderBox(*e))
                want += e->tagName() + " " + text(*b) + "\n";
        EXPECT_EQ(got, want) << change.name;
        EXPECT_EQ(page.layout.height(), fresh.layout.height()) << change.name;
    }
}

// A change whose block keeps its height is laid out in that block alone, and the page draws
// what it draws laid out whole; one that moves what follows, or brings a float, is laid out whole.
TEST(Layout, ChangesLaidOutInTheirBlockDrawWhatTheWholeLayoutDraws)
{
    const char* html =
        "<h1>Title</h1><p id=p>Some <b id=b>bold</b> text</p><ul><li id=li>item <i>one</i>"
        "</ul><div id=d style=\"border:2px solid red; padding:3px\"><p id=inner>inner</p></div>"
        "<p id=after style=\"position:relative; left:5px\">after</p>"
        "<table border=1><tr><td id=cell>cell</td></tr></table>";
    // Sixty letters with nowhere to break. Three such words with blanks between them can go on
    // several lines and make p taller; two joined into one word cannot wrap and reach sideways.
    const std::string longer(60, 'w');
    struct Change {
        const char* name;
        // A std::function, since two of the lambdas capture the long word.
        std::function<void(Page&)> apply;
        // True where the change should be laid out in its block alone, false where the whole page
        // has to be laid out.
        bool inPlace;
    } changes[] = {
        {"same height", [](Page& p) { setInnerHtml(p["p"], "Other <a href=x>words</a> here"); }, true},
        {"list item", [](Page& p) { setInnerHtml(p["li"], "<u>two</u>"); }, true},
        {"inline element whole", [](Page& p) { p["b"].setAttribute("style", "color:green"); }, true},
        {"block in a block whole", [](Page& p) { p["inner"].setAttribute("title", "x"); }, true},
        {"two blocks", [](Page& p) {
             setInnerHtml(p["p"], "x");
             setInnerHtml(p["inner"], "<b>y</b>");
         }, true},
        {"taller", [&](Page& p) { setInnerHtml(p["p"], longer + " " + longer + " " + longer); }, false},
        {"wider than the page", [&](Page& p) { setInnerHtml(p["p"], longer + longer); }, false},
        {"float", [](Page& p) { setInnerHtml(p["p"], "<img style=\"float:left\" width=9 height=9>x"); }, false},
        {"positioned", [](Page& p) { setInnerHtml(p["p"], "<b style=\"position:absolute\">x</b>y"); }, false},
        {"in a table cell", [](Page& p) { setInnerHtml(p["cell"], "other"); }, false},
    };
    for (const auto& change : changes) {
        Page page(html);
        // Read before the change, so that only the layout it brings about is counted.
        int parts = page.layout.partLayoutCount();
        change.apply(page);
        page.layout.layout(400, 300);
        // The count goes up once per layout and not once per block: "two blocks" also expects 1.
        EXPECT_EQ(page.layout.partLayoutCount() - parts, change.inPlace ? 1 : 0) << change.name;
        Canvas inPlace;
        // Painted before the invalidation below, which replaces the in-place result with a whole
        // layout of the same document.
        inPlace.paint(page.layout);
        int height = page.layout.height();
        int width = page.layout.width();

        page.layout.invalidate();
        page.layout.layout(400, 300);
        Canvas whole;
        whole.paint(page.layout);
        // Compared inside EXPECT_TRUE so that a failure prints the change's name and not 120000
        // pixel values.
        EXPECT_TRUE(inPlace.pixels() == whole.pixels()) << change.name;
        EXPECT_EQ(height, page.layout.height()) << change.name;
        EXPECT_EQ(width, page.layout.width()) << change.name;
    }
}

// Elements styled alike copy the values of the first of their kind: every page draws what it
// draws when litehtml styles each element, and its boxes are the same.
TEST(Layout, ElementsStyledAlikeDrawWhatEachStyledAloneDraws)
{
    // Four rows that differ only in their number, so the later ones can take their styles from the
    // first.
    const std::string rows = [] {
        std::string r;
        for (int i = 0; i < 4; ++i)
            r += "<tr bgcolor=#e0e0ff><td width=40>" + std::to_string(i) +
                 "</td><td align=right><b>bold</b> <i>it</i></td></tr>";
        return r;
    }();
    // The pages set traps for copying: elements with the same tag and attributes whose values
    // still differ, because an em size, an inherited colour or a custom property depends on the
    // parent or on the element's own style. Others pair pictures that differ only in their address
    // or in which sizes are given.
    const std::string pages[] = {
        "<style>li.x{list-style-image:url(dot.gif)} .big{font-size:1.5em} p{margin:0.5em}</style>"
        "<ul><li>one<li class=x>two<li class=x>three</ul><ol type=a><li>a<li>b</ol>"
        "<div class=big><p>em <span class=big>nested</span></p><p>again <span class=big>x</span>"
        "</p></div><p style=\"font-size:8px\">small <span class=big>span</span></p>",
        "<table border=1 cellpadding=3 cellspacing=0 width=\"90%\">" + rows + "</table>"
        "<table style=\"border-collapse:collapse\" border=2>" + rows + "</table>"
        "<table border=1 cellspacing=5><tr><td>x</td></tr></table>"
        "<table border=1 cellspacing=5><tr><td>y</td></tr></table>",
        "<div style=\"background:url(bg.gif) #ffc\"><p>first</p><p>second</p></div>"
        "<div style=\"color:red\"><p style=\"color:inherit\">red</p><p>red too</p></div>"
        "<div><p style=\"color:inherit\">black</p></div>",
        "<p><img src=a.gif style=\"float:left\" width=20 height=20>floated text that goes on "
        "<span style=\"position:relative; top:3px; z-index:2\">shifted</span> and "
        "<span style=\"position:relative; top:3px; z-index:2\">again</span></p>"
        "<p style=\"white-space:pre; text-align:center\">pre   formatted\n  text</p>"
        "<p style=\"visibility:hidden\">hidden</p><p style=\"line-height:30px\">tall line</p>"
        "<p style=\"--c:blue; color:var(--c)\">custom</p><p style=\"--c:green; color:var(--c)\">"
        "other</p><font size=5 color=teal>font <font size=2>smaller</font></font>",
        "<p><img src=a.gif width=20 height=10><img src=b.gif width=20 height=10>"
        "<img src=c.gif><img src=d.gif><img src=e.gif width=20><img src=f.gif width=20>"
        "<img width=5 height=5><img src=a.gif border=2 width=20 height=10></p>",
    };
    auto draw = [](const std::string& html, bool shared) {
        // The switch is shared by all pages. It has to stay as asked through both layouts, the
        // constructor's and the one in arrive, and is turned on again afterwards for whatever runs
        // next.
        StyleSharing::setEnabled(shared);
        Page page(html);
        page.arrive({{"bg.gif", solidPicture(4, 4, 0xFF00FF00)},
                     {"dot.gif", solidPicture(3, 3, 0xFFFF0000)}});
        StyleSharing::setEnabled(true);
        Canvas canvas;
        canvas.paint(page.layout);
        // The pictures asked for (asking twice is asking once), and which of them change the
        // layout when they arrive.
        std::string boxes;
        // A set, because sharing may change how often and in what order a picture is asked for,
        // which is no difference in the page.
        std::set<std::string> requested(page.pictures.requested.begin(),
                                        page.pictures.requested.end());
        for (const auto& url : requested) {
            page.layout.pictureArrived(url);
            boxes += url + (page.layout.needsLayout() ? " sizes\n" : " drawn\n");
            // Clears a pending layout, so that needsLayout answers for the next picture alone.
            page.layout.layout(400, 300);
        }
        for (Element* e : page.doc->all(page.doc->body()))
            if (auto b = page.layout.borderBox(*e))
                boxes += e->tagName() + " " + text(*b) + "\n";
        boxes += "page " + std::to_string(page.layout.width()) + "x" +
                 std::to_string(page.layout.height());
        return std::make_pair(canvas.pixels(), boxes);
    };
    for (const auto& html : pages) {
        auto alone = draw(html, false);
        // Read after the unshared drawing: if the count did not grow during the shared one,
        // nothing was copied and the comparisons below would prove nothing.
        long long copies = StyleSharing::copies();
        auto shared = draw(html, true);
        EXPECT_GT(StyleSharing::copies(), copies) << html;
        EXPECT_EQ(shared.second, alone.second) << html;
        EXPECT_TRUE(shared.first == alone.first) << html;
    }
}

// Painting passes over what lies wholly above or below the area drawn: a long page scrolled
// draws what it draws when the whole page is the area.
TEST(Layout, ScrolledPagesDrawWhatTheWholePageDraws)
{
    std::string html = "<style>.ib{display:inline-block;border:1px solid;height:30px}</style>";
    for (int i = 0; i < 6; ++i) {
        std::string n = std::to_string(i);
        html += "<h3>Section " + n + "</h3><p>Text of section " + n + " with <b>bold</b> and "
                "<a href=x>a link</a>, long enough to wrap onto a second line here.</p>"
                "<table border=1 cellpadding=4><tr bgcolor=#ccccff><td>cell " + n +
                "</td><td><ul><li>one<li>two</ul></td></tr></table>"
                "<div style=\"border:3px solid green;height:20px\"><div style=\"height:90px;"
                "background:#fcc\">overflowing its parent</div></div>";
        // Sections 0 and 3 also get a float, a paragraph moved up by 40 pixels and an inline
        // block. These, like the overflowing div in each section, draw outside the place where
        // their parent or the flow would put them, so judging by the parent's box alone would lose
        // them.
        if (i % 3 == 0)
            html += "<div><img src=p.gif style=\"float:right\" width=30 height=90>beside a "
                    "float</div><p style=\"position:relative;top:-40px;background:#cfc\">"
                    "moved up</p><span class=ib>inline block</span>";
    }
    Page page(html);
    page.arrive({{"p.gif", solidPicture(2, 2, 0xFF0000FF)}});
    // The page must be several screens long, or there would be little to pass over.
    ASSERT_GT(page.layout.height(), 1200);
    long long passedOver = TagStyled::contentPassedOver();
    std::vector<int> scrolls;
    // A step of 17 makes the edges of the area cut through lines, borders and pictures at many
    // different heights.
    for (int scroll = 0; scroll < page.layout.height() - 300; scroll += 17)
        scrolls.push_back(scroll);
    // The steps may stop short of the last position, so it is added by itself.
    scrolls.push_back(page.layout.height() - 300);  // the page's end
    for (int scroll : scrolls) {
        // Both drawings use the same offset and a new white canvas; only the area differs, so any
        // difference in pixels comes from what was passed over.
        auto draw = [&](const RECT& clip) {
            Canvas canvas;
            RECT all{0, 0, 400, 300};
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(canvas.dc(), &all, white);
            DeleteObject(white);
            // The page is shifted up by the scroll, so page row scroll lands on canvas row 0. The
            // area stays in page coordinates.
            PaintTarget target{canvas.dc(), 0, -scroll};
            page.layout.paint(target, clip);
            return canvas.pixels();
        };
        auto screen = draw(RECT{0, scroll, 400, scroll + 300});
        // The whole page is offered here and the bitmap itself cuts off what falls outside its 300
        // rows.
        auto whole = draw(RECT{0, 0, page.layout.width(), page.layout.height()});
        EXPECT_TRUE(screen == whole) << "scrolled " << scroll;
    }
    // Shows that something really was passed over; without it the test would hold even if every
    // part were drawn each time.
    EXPECT_GT(TagStyled::contentPassedOver(), passedOver);
}

// Text splits into the words and white space litehtml's own splitting gives.
TEST(Layout, TextSplitsAsLitehtmlSplitsIt)
{
    PageContainer container;
    auto split = [&](const char* text, bool ours) {
        // Words go in square brackets and white space in angle ones, so a different split of the
        // same characters gives a different string.
        std::string parts;
        auto word = [&](const char* w) { parts += "[" + std::string(w) + "]"; };
        auto space = [&](const char* s) { parts += "<" + std::string(s) + ">"; };
        if (ours)
            container.split_text(text, word, space);
        else
            container.litehtml::document_container::split_text(text, word, space);
        return parts;
    };
    // Some literals are broken in two because a hex escape takes in every hex digit after it:
    // unbroken, the 5 and the b of "break" would become part of the escape.
    for (const char* text : {"", "one", "  two  words ", "tab\there\nand\r\nform\ffeed",
                             "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac" "5", "non\xc2\xa0" "break",
                             "\xe4\xb8\x80\xe4\xb8\x81x\xe9\xbe\xa5y\xe9\xbf\x8c\xe9\xbf\x8dz",
                             "\xe3\x81\x82\xe3\x81\x84 \xf0\x9f\x98\x80 end"}) {
        EXPECT_EQ(split(text, true), split(text, false)) << text;
    }
}

// Anchors with an address are links (blue, underlined) unless the page says otherwise; anchors
// without one are plain text.
TEST(Layout, LinksTakeTheLinkStyleUnlessThePageGivesTheirs)
{
    struct Case {
        const char* html;
        COLORREF link;
        COLORREF plain;
    } cases[] = {
        {"<p><a id=a href=x.htm>MMMM</a> <a id=n name=x>MMMM</a></p>", RGB(0, 0, 255),
         RGB(0, 0, 0)},
        {"<body link=#ff0000><p><a id=a href=x.htm>MMMM</a> <a id=n name=x>MMMM</a></p>",
         RGB(255, 0, 0), RGB(0, 0, 0)},
        {"<style>a{color:#008000}</style><p><a id=a href=x.htm>MMMM</a> <a id=n>MMMM</a></p>",
         RGB(0, 128, 0), RGB(0, 128, 0)},
    };
    for (const auto& c : cases) {
        Page page(c.html);
        Canvas canvas;
        canvas.paint(page.layout);
        // Counts exact matches only, so pixels blended at the edges of letters are left out; the
        // thresholds below are low for that reason.
        auto count = [&](const char* id, COLORREF colour) {
            RECT r = page.box(id);
            int n = 0;
            for (int x = r.left; x < r.right; ++x)
                for (int y = r.top; y < r.bottom; ++y)
                    n += GetPixel(canvas.dc(), x, y) == colour;
            return n;
        };
        RECT a = page.box("a");
        EXPECT_GT(count("a", c.link), 10) << c.html;
        // The underline: a row of the link's colour across the whole link.
        int underline = 0;
        for (int y = a.top; y < a.bottom; ++y) {
            int run = 0;
            for (int x = a.left; x < a.right; ++x)
                run += GetPixel(canvas.dc(), x, y) == c.link;
            // The fullest row of the box. Letters leave gaps in their rows, and only an underline
            // fills one from side to side; two pixels are allowed for its ends.
            underline = std::max(underline, run);
        }
        EXPECT_GE(underline, a.right - a.left - 2) << c.html;
        EXPECT_GT(count("n", c.plain), 10) << c.html;
        // In the last case the sheet colours both anchors alike, so looking for the link's colour
        // in the plain one would tell nothing.
        if (c.plain != c.link) {
            EXPECT_EQ(count("n", c.link), 0) << c.html;
        }
    }
}

// A style attribute outweighs the page's style sheets, but for their important properties.
TEST(Layout, AttributeStylesOutweighSheetsButTheirImportantRules)
{
    Page page("<style>div.i{background:red !important} div.n{background:red}</style>"
              "<div id=i class=i style=\"background:blue;height:10px\"></div>"
              "<div id=n class=n style=\"background:blue;height:10px\"></div>"
              "<div id=both class=i style=\"background:blue !important;height:10px\"></div>");
    Canvas canvas;
    canvas.paint(page.layout);
    auto colour = [&](const char* id) {
        RECT r = page.box(id);
        // Two pixels inside the corner, on the div's own background.
        return GetPixel(canvas.dc(), r.left + 2, r.top + 2);
    };
    // An important sheet rule beats a plain style attribute, a plain rule loses to it, and when
    // both are important the attribute wins.
    EXPECT_EQ(colour("i"), RGB(255, 0, 0));
    EXPECT_EQ(colour("n"), RGB(0, 0, 255));
    EXPECT_EQ(colour("both"), RGB(0, 0, 255));
}

// What the page draws: the background, link colour, table borders and a picture.
TEST(Layout, PaintsColoursBordersAndPictures)
{
    // At 40 pixels the letters have solid strokes, so there are plenty of pixels in the pure link
    // colour.
    Page page("<body bgcolor=#ffffcc><p><a id=a href=x.htm style=\"font-size:40px\">"
              "MMMM</a></p><table id=t border=4 cellspacing=0><tr><td id=c>x</td></tr></table>"
              "<img id=i src=p.gif width=20 height=10></body>");
    page.arrive({{"p.gif", solidPicture(2, 1, 0xFFFF0000)}});

    Canvas canvas;
    canvas.paint(page.layout);
    HDC dc = canvas.dc();

    // This point is in the body's margin, outside its box: the body's colour covers the whole
    // canvas.
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 204));
    RECT a = page.box("a");
    int blue = 0;
    for (int x = a.left; x < a.right; ++x)
        for (int y = a.top; y < a.bottom; ++y)
            blue += GetPixel(dc, x, y) == RGB(0, 0, 255);
    EXPECT_GT(blue, 50);
    RECT t = page.box("t");
    // Only checked to differ from the background, as the border's sides may be drawn in different
    // shades.
    EXPECT_NE(GetPixel(dc, t.left + 1, t.top + 10), RGB(255, 255, 204));
    EXPECT_NE(GetPixel(dc, t.right - 2, t.top + 10), RGB(255, 255, 204));
    RECT i = page.box("i");
    // The 2x1 picture is stretched to 20x10, so a point well inside it is still red.
    EXPECT_EQ(GetPixel(dc, i.left + 5, i.top + 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, i.right + 3, i.top + 5), RGB(255, 255, 204));
}

// Spans and lengths a hostile page asks for are bounded.
TEST(Layout, HostileSizesAreBounded)
{
    std::string rows;
    for (int i = 0; i < 300; ++i)
        rows += "<tr><td colspan=1000000 rowspan=99999>x</td></tr>";
    Page page("<table id=t>" + rows + "</table><div id=d style=\"height:10px\" width=99999999>"
              "<img id=i width=2147483647 height=999999999 src=x.gif></div>");
    RECT t = page.box("t");
    // Each cell holds one letter, so the columns and rows it claims to span must not add to the
    // table's width.
    EXPECT_LT(t.right - t.left, 400);
    RECT i = page.box("i");
    // The length is held to the limit, not ignored: the box is exactly as wide as the bound
    // allows.
    EXPECT_EQ(i.right - i.left, LayoutLimits{}.maxLength);
}

// A page may place boxes near the ends of int: their edges stay in order, points inside them
// find them, and tiles placed that far still cover their box.
TEST(Layout, BoxesNearTheEndsOfIntKeepTheirEdgesInOrder)
{
    Page page("<div id=tiled style=\"background:url(t.gif) 2147483000px 2147483000px;width:50px;"
              "height:20px\"></div>"
              "<div id=far style=\"margin-left:2147483000px;width:1000px;height:20px\"></div>");
    page.arrive({{"t.gif", solidPicture(1, 1, 0xFF00FF00)}});
    RECT far = page.box("far");
    // The left edge is near 8 + 2147483000, and 1000 more passes INT_MAX, which is 2147483647. The
    // right edge stops there; wrapped round it would be negative and lie left of the left edge.
    EXPECT_EQ(far.right, INT_MAX);
    EXPECT_EQ(page.layout.elementAt(far.left + 10, far.top + 10), &page["far"]);

    Canvas canvas;
    canvas.paint(page.layout);
    RECT tiled = page.box("tiled");
    // The tile is a single pixel repeated both ways, so wherever its first copy is placed, every
    // pixel of the box has to be green, the two corners included.
    EXPECT_EQ(GetPixel(canvas.dc(), tiled.left, tiled.top), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), tiled.right - 1, tiled.bottom - 1), RGB(0, 255, 0));
}

// A page that reaches the end of int is as wide as int goes: its margin past that is held.
TEST(Layout, APageReachingTheEndOfIntIsAsWideAsIntGoes)
{
    Page page("<table style=\"border:2147483647px solid\"><tr><td style=\"padding:-21px\">q"
              "</td></tr></table>");
    // One side border already takes the whole range of int, so simply adding the other border or
    // the margins would overflow.
    EXPECT_EQ(page.layout.width(), INT_MAX);
}

// Printed, a picture far larger than the page shows the part of it that falls on the page, where
// the whole picture places it.
TEST(Layout, APrintedPictureFarLargerThanThePageShowsItsOwnPart)
{
    // A red and a green pixel, 2^29 layout pixels wide each, meeting at layout x 32: device x
    // 200 on a 600 dpi printer.
    Page page("<img src=rg.gif style=\"position:absolute;left:-536870880px;top:0;"
              "width:1073741824px;height:16px\">");
    // Built by hand, since solidPicture gives one colour and this test needs the seam between two.
    auto redGreen = std::make_shared<Picture>();
    redGreen->width = 2;
    redGreen->height = 1;
    redGreen->pixels = {0xFFFF0000, 0xFF00FF00};
    page.arrive({{"rg.gif", redGreen}});
    Canvas canvas;
    // 600 / 96 is 6.25 device pixels to a layout pixel, so the canvas shows the first 64 layout
    // pixels and the seam at 32 falls in its middle.
    canvas.paint(page.layout, 600.0 / 96);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 50), RGB(255, 0, 0));
    // Pixels 199 and 200 lie on either side of the seam, so a picture placed one device pixel off
    // fails one of the two checks.
    EXPECT_EQ(GetPixel(canvas.dc(), 199, 50), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 200, 50), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 399, 50), RGB(0, 255, 0));
}

// Were each table to lay its cells out twice, once to measure and once to place, thirty levels
// would come to 2^30 layouts of the innermost cell. Time is what shows whether the work stays
// bounded.
TEST(Layout, DeeplyNestedTablesAreLaidOutInBoundedTime)
{
    struct Case {
        const char* what;
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {"tables in cells", "<table border=1><tr><td>", "</td></tr></table>"},
        {"tables in cells in divs", "<div><table><tbody><tr><th>", "</th></tr></tbody></table></div>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html;
        for (int i = 0; i < 30; ++i)
            html += c.open;
        html += "<span id=deep>deep</span>";
        for (int i = 0; i < 30; ++i)
            html += c.close;
        // Started after the markup is built, so it covers just the parsing and the layout in
        // Page's constructor.
        auto start = std::chrono::steady_clock::now();
        Page page(html);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // The innermost text must still have a box with some size: the time may not be won by
        // leaving the deep levels out.
        RECT deep = page.box("deep");
        EXPECT_GT(deep.right - deep.left, 0);
        EXPECT_GT(deep.bottom - deep.top, 0);
    }
}

}  // namespace
}  // namespace platform::browser
