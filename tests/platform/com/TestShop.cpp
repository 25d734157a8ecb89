#include "tests/platform/com/TestShop.h"

namespace kez::test {

using namespace platform::com;

const InterfaceDesc& ITestShop::description()
{
    static const InterfaceDesc d("ITestShop", ITestShop::iid, &dispatchDescription(),
                                 {
                                     method<&ITestShop::Add>(1, "Add", {"a", "b", "sum"}),
                                     propget<&ITestShop::get_Name>(2, "Name", {"name"}),
                                     propput<&ITestShop::put_Name>(2, "Name", {"name"}),
                                     method<&ITestShop::Describe>(3, "Describe",
                                                                  {"text", "amount", "flag"}),
                                     method<&ITestShop::Lookup>(4, "Lookup",
                                                                {"key", "found", "text"}),
                                     method<&ITestShop::Fail>(5, "Fail", {"code"}),
                                     propget<&ITestShop::get_Value>(DISPID_VALUE, "Value"),
                                     propget<&ITestShop::get_Price>(6, "Price"),
                                     propget<&ITestShop::get_Self>(7, "Self"),
                                     method<&ITestShop::Echo>(8, "Echo", {"value", "copy"}),
                                 });
    return d;
}

}  // namespace kez::test
