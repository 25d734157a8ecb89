// Parts and labor items of HTML pages: which data islands are items, how their parents are
// read, where their lines go in the current estimate, and what a second click, a removal, a
// quantity and a read-only estimate do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/XmlPnlNodeInfo.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "tests/estimates/EstimateFixture.h"

namespace kez {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;

// Hands XML texts to the page-item reader through a fake COM element and checks which lines the
// resulting items make in the current estimate. IslandElement parses its text when its property is
// read; item() passes the element on with a key, and that key comes back as the source id of the
// item's line. The current estimate and the read-only report are global, so the fixture installs
// its report in SetUp and drops both in TearDown. The first test sorts accepted from refused XML;
// the second follows one estimate through adds, a repeated add, a removal and refused edits.
constexpr DISPID kXmlDocumentId = 7;

// A page element whose "XMLDocument" property is the document of an XML text.
class IslandElement : public IDispatch {
public:
    explicit IslandElement(std::string xml) : xml_(std::move(xml)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IUnknown::iid || riid == IDispatch::iid) {
            *object = this;
            // The returned pointer carries a reference that the caller must release. On the other
            // path the pointer is nulled, as COM demands of a failed query.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count deletes nothing, because the element lives on the stack of item(). It starts at 1
    // for that owner, and Release reaching 0 must stay harmless.
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override { return --count_; }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        // The comparison is exact in case, unlike the names inside the XML, which the cases below
        // give in mixed case.
        if (platform::com::bstrToAnsi(names[0]) != "XMLDocument")
            return DISP_E_UNKNOWNNAME;
        // The number is private to this class: it only has to be the one that Invoke compares
        // with.
        ids[0] = kXmlDocumentId;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        if (id != kXmlDocumentId || !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        ComPtr<IXMLDOMDocument> document;
        HRESULT hr = CoCreateInstance(CLSID_XmlDomDocument6, nullptr, CLSCTX_INPROC_SERVER,
                                      IXMLDOMDocument::iid, document.outVoid());
        if (FAILED(hr))
            return hr;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // Neither the result nor the loaded flag is checked. Malformed text still yields S_OK and
        // a document without a root element, which is how the "not XML" case reaches the reader.
        document->loadXML(Bstr::fromAnsi(xml_).get(), &loaded);
        result->vt = VT_DISPATCH;
        // The reference moves into the VARIANT, so the caller releases it; with a plain get() the
        // ComPtr would release the document on return.
        result->pdispVal = document.detach();
        return S_OK;
    }

private:
    std::string xml_;
    ULONG count_ = 1;
};

std::string part(const std::string& inside) { return "<part>" + inside + "</part>"; }
// Nesting runs upwards: Pads (31) is the direct parent, and Brakes (30) inside it is the parent of
// Pads.
const std::string kParents =
    "<PARENT><NAME>Pads</NAME><ID>31</ID><PARENT><NAME>Brakes</NAME><ID>30</ID></PARENT>"
    "</PARENT>";

class XmlPageItemsTest : public test::EstimateFixture {
protected:
    void SetUp() override
    {
        test::EstimateFixture::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        // Refusals are counted instead of shown, so a test can tell a refused edit from one that
        // silently did nothing.
        setReadOnlyEstimateReport([] { ++readOnlyReports(); });
        readOnlyReports() = 0;
    }
    void TearDown() override
    {
        // Discarded first, while COM and the base fixture still stand; lines left here would
        // otherwise carry over into the next test.
        currentEstimate().discard();
        setReadOnlyEstimateReport(nullptr);
        CoUninitialize();
        test::EstimateFixture::TearDown();
    }
    // Static, so that the report, a lambda without captures, can reach the count without a fixture
    // object. It outlives each test, hence the reset in SetUp.
    static int& readOnlyReports()
    {
        static int count = 0;
        return count;
    }
    std::unique_ptr<XmlPnlNodeInfo> item(const std::string& xml, std::int32_t key)
    {
        // The element ends with this call while the item lives on, so the tests also rely on an
        // item needing nothing from its element later.
        IslandElement element(xml);
        std::unique_ptr<XmlPnlNodeInfo> made;
        bool collected = collectPageItemsForEstimate(&element, key, made);
        // The return value and the out pointer must agree: true exactly when an item was made.
        EXPECT_EQ(collected, made != nullptr);
        return made;
    }
    // The estimate's lines as "description(source)" with children in brackets.
    static std::string tree(const EstimateNode& line)
    {
        // The line passed in is not printed itself, only what is below it. A Brakes line with one
        // child gives "Brakes(30)[Pads(101)]"; siblings are parted by one space.
        std::string out;
        for (int i = 0; i < line.childCount(); ++i) {
            const EstimateNode& child = *line.child(i);
            out += (i ? " " : "") + child.description() + "(" + std::to_string(child.sourceId()) + ")";
            if (child.childCount() > 0)
                out += "[" + tree(child) + "]";
        }
        return out;
    }
};

TEST_F(XmlPageItemsTest, OnlyWellFormedPartAndLaborElementsAreItems)
{
    const struct {
        const char* name;
        std::string xml;
        bool item;
    } cases[] = {
        {"part, names in any case", part("<Number>123</Number><price>$4.50</price>" + kParents), true},
        {"labor", "<LABOR><STANDARD>1.2</STANDARD><WARRANTY>1.0</WARRANTY>" + kParents + "</LABOR>", true},
        {"empty number", part("<NUMBER></NUMBER>" + kParents), false},
        {"empty price", part("<PRICE/>" + kParents), false},
        {"unknown child", part("<COLOR>red</COLOR>" + kParents), false},
        {"empty standard time", "<LABOR><STANDARD/>" + kParents + "</LABOR>", false},
        {"labor with a part's child", "<LABOR><NUMBER>1</NUMBER>" + kParents + "</LABOR>", false},
        {"parent with an empty name", part("<PARENT><NAME/><ID>3</ID></PARENT>"), false},
        {"nested parent with an empty id", part("<PARENT><NAME>A</NAME><PARENT><ID/></PARENT></PARENT>"), false},
        {"no parent", part("<NUMBER>1</NUMBER>"), false},
        {"other element", "<TOOL>" + kParents + "</TOOL>", false},
        {"not XML", "<part><NUMBER>", false},
    };
    // Nothing is added to an estimate here, so the cases can share key 5.
    for (const auto& c : cases)
        EXPECT_EQ(item(c.xml, 5) != nullptr, c.item) << c.name;

    // The direct parent first; a parent without an id has id 0; a text that is no number is 0.
    auto parents = item(part("<PARENT><NAME>A</NAME><PARENT><NAME>B</NAME><ID>x</ID></PARENT></PARENT>"), 5);
    ASSERT_NE(parents, nullptr);
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(parents->parents().size(), 2u);
    EXPECT_EQ(parents->parents()[0].name, "A");
    EXPECT_EQ(parents->parents()[0].id, 0);
    EXPECT_EQ(parents->parents()[1].name, "B");
    EXPECT_EQ(parents->parents()[1].id, 0);
}

TEST_F(XmlPageItemsTest, ItemsGoUnderTheirAncestorsLinesOnce)
{
    // Pads and labor share both ancestors, while shoes shares only Brakes (30). The keys 101 to
    // 103 are the source ids looked up below.
    auto pads = item(part("<NUMBER>P-1</NUMBER><PRICE>$45.00</PRICE><DESCRIPTION>Pad set</DESCRIPTION>" + kParents), 101);
    auto labor = item("<LABOR><SKILL>B</SKILL><STANDARD>1.25</STANDARD><WARRANTY>1</WARRANTY>" + kParents + "</LABOR>", 102);
    auto shoes = item(part("<PRICE>12</PRICE><PARENT><NAME>Shoes</NAME><ID>32</ID><PARENT><NAME>Brakes</NAME><ID>30</ID></PARENT></PARENT>"), 103);
    ASSERT_TRUE(pads && labor && shoes);

    EXPECT_TRUE(pads->addToEstimate(false)) << "no estimate and no create: nothing, success";
    EXPECT_EQ(currentEstimate().estimate(false), nullptr);

    ASSERT_TRUE(pads->addToEstimate(true));
    Estimate& estimate = *currentEstimate().estimate(false);
    // Only the outer ancestor gets a line of its own. The direct parent lends the part's line its
    // name, and its id 31 becomes the alternative source id checked below.
    EXPECT_EQ(tree(estimate.root()), "Brakes(30)[Pads(101)]");
    EstimateNode* padLine = estimate.findNodeBySource(101);
    EXPECT_EQ(padLine->partNumber(), "P-1");
    // The dollar sign of "$45.00" is dropped.
    EXPECT_EQ(padLine->listPriceText(), "45.00");
    EXPECT_EQ(padLine->dbDescription(), "Pad set");
    EXPECT_EQ(padLine->altSourceId(), 31);

    // The labor's direct parent has a line (the part's, by its parent id): it goes under it.
    ASSERT_TRUE(labor->addToEstimate(true));
    // A labor line is named after its direct parent with the skill in brackets, so SKILL B under
    // Pads gives "Pads (B)".
    EXPECT_EQ(tree(estimate.root()), "Brakes(30)[Pads(101)[Pads (B)(102)]]");
    EstimateNode* laborLine = estimate.findNodeBySource(102);
    EXPECT_EQ(laborLine->listHoursText(), "1.25");
    // Hours are written with two decimals: the "1" of the XML reads back as "1.00".
    EXPECT_EQ(laborLine->altHoursText(), "1.00");

    ASSERT_TRUE(shoes->addToEstimate(true));
    ASSERT_TRUE(shoes->addToEstimate(true));
    // The Brakes line with id 30 is found and reused, so Shoes becomes a sibling of Pads rather
    // than starting a second Brakes branch.
    EXPECT_EQ(tree(estimate.root()), "Brakes(30)[Pads(101)[Pads (B)(102)] Shoes(103)]")
        << "a second click adds nothing";
    // The shoes XML has no NUMBER element, which is allowed, unlike an empty one.
    EXPECT_EQ(estimate.findNodeBySource(103)->partNumber(), "N/A");

    shoes->setQuantity("3");
    EXPECT_EQ(estimate.findNodeBySource(103)->quantityText(), "3");
    shoes->removeFromEstimate();
    EXPECT_EQ(estimate.findNodeBySource(103), nullptr);

    estimate.info().setReadOnly(true);
    EXPECT_FALSE(shoes->addToEstimate(true));
    pads->setQuantity("2");
    pads->removeFromEstimate();
    // One report each for the add, the quantity and the removal; the earlier edits, made while the
    // estimate was writable, reported nothing.
    EXPECT_EQ(readOnlyReports(), 3);
    // padLine is still valid because the removal was refused, and the quantity is 1, not the 2
    // that was asked for.
    EXPECT_EQ(padLine->quantityText(), "1");
    EXPECT_NE(estimate.findNodeBySource(101), nullptr);
}

}  // namespace
}  // namespace kez
