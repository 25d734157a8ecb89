// Late binding and reference counting in process: Invoke by DISPID of a two-argument method
// (with argument conversion from VT_I4 and the [out, retval] result) and QueryInterface with
// the matching Release, on the test dual interface.
#include <benchmark/benchmark.h>

#include "tests/platform/com/TestShop.h"

using namespace platform::com;

namespace {

void invokeAdd(benchmark::State& state, VARIANT* args)
{
    ComPtr<kez::test::ITestShop> shop = makeObject<kez::test::TestShop<>>();
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    for (auto _ : state) {
        shop->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                     nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_InvokeTwoArguments(benchmark::State& state)
{
    Variant args[2] = {Variant(3), Variant(2)};
    invokeAdd(state, args);
}
BENCHMARK(BM_InvokeTwoArguments);

static void BM_InvokeConvertingAString(benchmark::State& state)
{
    Variant args[2] = {Variant(Bstr(u"3")), Variant(2)};
    invokeAdd(state, args);
}
BENCHMARK(BM_InvokeConvertingAString);

static void BM_QueryInterfaceRelease(benchmark::State& state)
{
    ComPtr<kez::test::ITestShop> shop = makeObject<kez::test::TestShop<>>();
    for (auto _ : state) {
        void* p = nullptr;
        shop->QueryInterface(ISupportErrorInfo::iid, &p);
        static_cast<IUnknown*>(p)->Release();
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryInterfaceRelease);

static void BM_AddRefRelease(benchmark::State& state)
{
    ComPtr<kez::test::ITestShop> shop = makeObject<kez::test::TestShop<>>();
    IUnknown* unknown = shop.get();
    for (auto _ : state) {
        unknown->AddRef();
        benchmark::DoNotOptimize(unknown->Release());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddRefRelease);

BENCHMARK_MAIN();
