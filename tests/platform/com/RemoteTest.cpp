/*
 * Implements the object that the tests call across process boundaries, and the tables that
 * describe its interface. Values sent in come back echoed or changed in a predictable way, so a
 * caller can tell whether they crossed intact. Peer calls go out to the object last stored by
 * put_Peer, which lets one call chain through several processes; without a peer, the calls that
 * need one answer E_POINTER. Add and WaitInMessageBox share a process-wide counter that shows
 * whether calls were served while a message box was up.
 */
#include "tests/platform/com/RemoteTest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/com/Bstr.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Remote.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/gui/MessageBoxWindow.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/MessageBox.h"

namespace kez::test {

using namespace platform::com;

namespace {

// Shared by all RemoteObjects of the process, so an Add on any of them counts. Being atomic, it
// loses no increment if calls arrive on different threads.
std::atomic<long> addCalls{0};

}  // namespace

const InterfaceDesc& IRemoteTest::description()
{
    // Names follow the parameter order of each signature. DATE is a plain double in C++, so Mirror
    // must mark its dates by zero-based position: 6 is date and 13 is dateOut. The setter and
    // getter of Peer share id 7 because they form one property.
    static const InterfaceDesc d(
        "IRemoteTest", IRemoteTest::iid, &dispatchDescription(),
        {
            method<&IRemoteTest::Add>(1, "Add", {"a", "b", "sum"}),
            method<&IRemoteTest::EchoString>(2, "EchoString", {"text", "copy"}),
            method<&IRemoteTest::StringLength>(3, "StringLength", {"text", "bytes"}),
            method<&IRemoteTest::EchoVariant>(4, "EchoVariant", {"value", "copy"}).noRetval(),
            method<&IRemoteTest::EchoArray>(5, "EchoArray", {"array", "copy"}),
            method<&IRemoteTest::Mirror>(6, "Mirror",
                                         {"i1", "ui1", "flag", "r4", "r8", "cy", "date", "i1Out",
                                          "ui1Out", "flagOut", "r4Out", "r8Out", "cyOut",
                                          "dateOut"})
                .withType(6, VT_DATE)
                .withType(13, VT_DATE)
                .noRetval(),
            propput<&IRemoteTest::put_Peer>(7, "Peer", {"peer"}),
            propget<&IRemoteTest::get_Peer>(7, "Peer", {"peer"}),
            method<&IRemoteTest::Trace>(8, "Trace", {"depth", "trace"}),
            method<&IRemoteTest::Fail>(9, "Fail", {"code", "description"}),
            propget<&IRemoteTest::get_ProcessId>(10, "ProcessId"),
            propget<&IRemoteTest::get_CallerProcessId>(11, "CallerProcessId"),
            method<&IRemoteTest::Sleep>(12, "Sleep", {"milliseconds"}),
            propget<&IRemoteTest::get_Items>(DISPID_NEWENUM, "_NewEnum"),
            method<&IRemoteTest::WaitInMessageBox>(13, "WaitInMessageBox",
                                                   {"milliseconds", "servedAdds"}),
            propget<&IRemoteTest::get_ObjectCount>(14, "ObjectCount"),
            method<&IRemoteTest::PeerProcessId>(15, "PeerProcessId", {"pid"}),
            method<&IRemoteTest::PeerCallerProcessId>(16, "PeerCallerProcessId", {"pid"}),
            method<&IRemoteTest::PeerSleep>(17, "PeerSleep", {"milliseconds"}),
            method<&IRemoteTest::TextAfter>(18, "TextAfter", {"milliseconds", "length", "text"}),
        });
    return d;
}

const TypeLibraryDesc& remoteTestLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "KezRemoteTestLib";
        d.libid = LIBID_RemoteTest;
        d.help = "Kez Remote Test 1.0 Type Library";
        // Holds the address of the description, which stays valid because description() returns a
        // function-local static.
        d.interfaces = {&IRemoteTest::description()};
        return d;
    }();
    return library;
}

HRESULT RemoteObject::Add(LONG a, LONG b, LONG* sum)
{
    ++addCalls;
    *sum = a + b;
    return S_OK;
}

HRESULT RemoteObject::EchoString(BSTR text, BSTR* copy)
{
    *copy = Bstr::copyOf(text).detach();
    return S_OK;
}

// Counts bytes, not characters: "abc" gives 6, and a null BSTR gives 0.
HRESULT RemoteObject::StringLength(BSTR text, LONG* bytes)
{
    *bytes = static_cast<LONG>(SysStringByteLen(text));
    return S_OK;
}

HRESULT RemoteObject::EchoVariant(VARIANT value, VARIANT* copy)
{
    return VariantCopy(copy, &value);
}

HRESULT RemoteObject::EchoArray(SAFEARRAY* array, SAFEARRAY** copy)
{
    *copy = nullptr;
    // A null array is a valid input and comes back as null with S_OK.
    return array ? SafeArrayCopy(array, copy) : S_OK;
}

HRESULT RemoteObject::Mirror(signed char i1, unsigned char ui1, VARIANT_BOOL flag, float r4,
                             double r8, CY cy, DATE date, signed char* i1Out,
                             unsigned char* ui1Out, VARIANT_BOOL* flagOut, float* r4Out,
                             double* r8Out, CY* cyOut, DATE* dateOut)
{
    *i1Out = static_cast<signed char>(-i1);
    *ui1Out = static_cast<unsigned char>(255 - ui1);
    *flagOut = flag ? VARIANT_FALSE : VARIANT_TRUE;
    *r4Out = -r4;
    *r8Out = -r8;
    // CY is an integer scaled by 10000, so negating the whole of it negates the amount: 1.5 is
    // held as 15000 and becomes -15000.
    cyOut->int64 = -cy.int64;
    *dateOut = date + 1;
    return S_OK;
}

HRESULT RemoteObject::put_Peer(IRemoteTest* peer)
{
    peer_ = peer;
    return S_OK;
}

HRESULT RemoteObject::get_Peer(IRemoteTest** peer) { return peer_.copyTo(peer); }

HRESULT RemoteObject::Trace(LONG depth, BSTR* trace)
{
    std::string text = std::to_string(::getpid());
    // The trace ends at depth 0 or at an object without a peer. If processes 10 and 20 hold each
    // other's objects as peers, Trace(2) on the first gives "10>20>10". The last step calls back
    // into process 10 while its own outer call is still waiting. A failure further down is
    // returned unchanged, before the out value is written.
    if (depth > 0 && peer_) {
        Bstr inner;
        if (HRESULT hr = peer_->Trace(depth - 1, inner.out()); FAILED(hr))
            return hr;
        text += ">" + inner.ansi();
    }
    *trace = bstrFromAnsi(text);
    return S_OK;
}

HRESULT RemoteObject::Fail(LONG code, BSTR description)
{
    return setErrorInfo(static_cast<HRESULT>(code), bstrToAnsi(description), "KezTest.Remote",
                        IRemoteTest::iid);
}

HRESULT RemoteObject::get_ProcessId(LONG* pid)
{
    *pid = ::getpid();
    return S_OK;
}

HRESULT RemoteObject::get_CallerProcessId(LONG* pid)
{
    // No credentials means the call did not come from another process, and 0 is answered.
    auto caller = callerCredentials();
    *pid = caller ? caller->pid : 0;
    return S_OK;
}

HRESULT RemoteObject::Sleep(LONG milliseconds)
{
    // Blocks this thread outright and pumps no messages, unlike the wait in WaitInMessageBox.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return S_OK;
}

HRESULT RemoteObject::get_Items(IEnumVARIANT** items)
{
    std::vector<Variant> list;
    for (LONG i = 1; i <= 100; ++i)
        list.emplace_back(i);
    list.emplace_back(u"last but one");
    // The 102nd and last item is this object itself, so the enumeration carries an interface
    // pointer as well as numbers and a string.
    list.emplace_back(static_cast<IDispatch*>(this));
    return createEnumVariant(std::move(list), static_cast<IRemoteTest*>(this)).copyTo(items);
}

HRESULT RemoteObject::WaitInMessageBox(LONG milliseconds, LONG* servedAdds)
{
    long before = addCalls;
    // The box runs its modal loop; while it waits, the loop pumps messages for the time given
    // and then presses OK.
    platform::MessageBoxes::setPresenter(platform::showMessageBoxWindow);
    platform::Robot::onModal([milliseconds](HWND box) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // GetMessageA blocks while the queue is empty. The 10 ms timer keeps waking it, so the end
        // time is checked even when no calls arrive.
        SetTimer(box, 1, 10, nullptr);
        MSG msg;
        while (std::chrono::steady_clock::now() < end && GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        KillTimer(box, 1);
        platform::Robot::click(box, IDOK);
    });
    MessageBoxA(nullptr, "Serving while this box is up", "Remote test", MB_OK);
    // Clears both hooks, which are set outside this object, so that they do not act on later
    // boxes.
    platform::Robot::onModal(nullptr);
    platform::MessageBoxes::setPresenter(nullptr);
    *servedAdds = static_cast<LONG>(addCalls - before);
    return S_OK;
}

HRESULT RemoteObject::get_ObjectCount(LONG* count)
{
    *count = static_cast<LONG>(moduleLock().count());
    return S_OK;
}

HRESULT RemoteObject::PeerProcessId(LONG* pid)
{
    return peer_ ? peer_->get_ProcessId(pid) : E_POINTER;
}

// The peer sees this process as its caller, so the answer is this process's id, or 0 when the peer
// lives in the same process.
HRESULT RemoteObject::PeerCallerProcessId(LONG* pid)
{
    return peer_ ? peer_->get_CallerProcessId(pid) : E_POINTER;
}

HRESULT RemoteObject::PeerSleep(LONG milliseconds)
{
    return peer_ ? peer_->Sleep(milliseconds) : E_POINTER;
}

HRESULT RemoteObject::TextAfter(LONG milliseconds, LONG length, BSTR* text)
{
    // Checked before the cast to UINT, which would turn -1 into 4294967295.
    if (length < 0)
        return E_INVALIDARG;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    *text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!*text)
        return E_OUTOFMEMORY;
    // Allocating from a null source leaves the characters unset but writes the terminator, so just
    // `length` characters are filled. Length 0 gives an empty string, not a null one.
    std::fill(*text, *text + length, u'x');
    return S_OK;
}

}  // namespace kez::test
