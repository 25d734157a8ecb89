// Page groups: attributes by every kind of value, lookups, clearing and deep copies; COM strings.

#include <gtest/gtest.h>

#include <string>

#include "shopserver/pages/PageGroup.h"

namespace kez::test {
namespace {

TEST(PageGroupTest, AttributesAreAppendedAsTextInCallOrder)
{
    PageGroup group("IT");
    group.addAttribute("GroupName", std::string("Engine"));
    group.addAttribute("GroupName", "Brakes");
    group.addAttribute("Null", static_cast<const char*>(nullptr));
    group.addAttribute("Minus", -1);
    group.addAttribute("Zero", 0);
    group.addAttribute("Quantity", 2.0);
    group.addAttribute("Half", 0.5);
    group.addAttribute("Com", platform::com::Bstr(u"Caf\u00e9 \u20ac \u4e2d"));
    group.addAttribute("NullCom", platform::com::Bstr());
    const std::vector<PageGroup::Attribute> expected = {
        {"GroupName", "Engine"}, {"GroupName", "Brakes"}, {"Null", ""},
        {"Minus", "-1"},         {"Zero", "0"},           {"Quantity", "2.00"},
        {"Half", "0.50"},        {"Com", "Caf\xE9 \x80 ?"}, {"NullCom", ""},
    };
    EXPECT_EQ(group.attributes(), expected);
    EXPECT_EQ(group.attribute("GroupName"), "Engine");
    EXPECT_EQ(group.attribute("groupname"), "");
}

TEST(PageGroupTest, ComStringsBecomeAnsiText)
{
    EXPECT_EQ(bstrToStdString(nullptr), "");
    EXPECT_EQ(bstrToStdString(platform::com::Bstr(u"")), "");
    platform::com::Bstr street(u"Stra\u00dfe");
    EXPECT_EQ(bstrToStdString(street), "Stra\xDF" "e");
    EXPECT_EQ(bstrToStdString(street), "Stra\xDF" "e");  // the string is not used up
}

TEST(PageGroupTest, ACopyIsIndependentOfItsSource)
{
    PageGroup grandchild("Data");
    grandchild.addAttribute("text", "a");
    PageGroup child("Column");
    child.appendChild(grandchild);
    PageGroup source("Row");
    source.setText("row");
    source.appendChild(child);

    PageGroup copy = source;
    copy.children()[0].children()[0].addAttribute("text", "changed");
    copy.children()[0].children()[0].setName("Other");
    EXPECT_EQ(source.children()[0].children()[0].attributes().size(), 1u);
    EXPECT_EQ(source.children()[0].children()[0].name(), "Data");

    copy.clear();
    EXPECT_EQ(copy.name(), "Row");
    EXPECT_EQ(copy.text(), "row");
    EXPECT_TRUE(copy.children().empty());
    EXPECT_EQ(source.children().size(), 1u);
}

}  // namespace
}  // namespace kez::test
