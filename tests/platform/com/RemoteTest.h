#pragma once
// The interface and the class of the tests between processes: the two test local servers
// (RemoteTestServer.cpp, built as kez_com_testserver and kez_com_testserver2, one class each)
// serve RemoteObject, and the tests make RemoteObjects of their own to hand to the servers.

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/TypeDescription.h"

namespace kez::test {

struct IRemoteTest : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6B01");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
    virtual HRESULT EchoString(BSTR text, BSTR* copy) = 0;
    virtual HRESULT StringLength(BSTR text, LONG* bytes) = 0;
    virtual HRESULT EchoVariant(VARIANT value, VARIANT* copy) = 0;
    virtual HRESULT EchoArray(SAFEARRAY* array, SAFEARRAY** copy) = 0;
    // Each out value is the in value negated (ui1: 255 - it; the flag: inverted; the date: a
    // day later).
    virtual HRESULT Mirror(signed char i1, unsigned char ui1, VARIANT_BOOL flag, float r4,
                           double r8, CY cy, DATE date, signed char* i1Out,
                           unsigned char* ui1Out, VARIANT_BOOL* flagOut, float* r4Out,
                           double* r8Out, CY* cyOut, DATE* dateOut) = 0;
    virtual HRESULT put_Peer(IRemoteTest* peer) = 0;
    virtual HRESULT get_Peer(IRemoteTest** peer) = 0;
    // "pid>pid>...": this process's id, then the peer's trace of depth - 1.
    virtual HRESULT Trace(LONG depth, BSTR* trace) = 0;
    // Fails with the code, leaving an error object with the description.
    virtual HRESULT Fail(LONG code, BSTR description) = 0;
    virtual HRESULT get_ProcessId(LONG* pid) = 0;
    // The process the call came from (0 for a call from this process).
    virtual HRESULT get_CallerProcessId(LONG* pid) = 0;
    virtual HRESULT Sleep(LONG milliseconds) = 0;
    virtual HRESULT get_Items(IEnumVARIANT** items) = 0;
    // Shows a message box for the time given and answers how many Add calls it served meanwhile.
    virtual HRESULT WaitInMessageBox(LONG milliseconds, LONG* servedAdds) = 0;
    // The module's lock count: the objects alive in the process.
    virtual HRESULT get_ObjectCount(LONG* count) = 0;
    virtual HRESULT PeerProcessId(LONG* pid) = 0;
    virtual HRESULT PeerCallerProcessId(LONG* pid) = 0;
    // The peer's Sleep: this server waits on another process for the time given.
    virtual HRESULT PeerSleep(LONG milliseconds) = 0;
    // Waits the time given, then answers a text of `length` characters.
    virtual HRESULT TextAfter(LONG milliseconds, LONG length, BSTR* text) = 0;
};

inline constexpr CLSID CLSID_RemoteTest = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6B10");
inline constexpr CLSID CLSID_RemoteTest2 = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6B11");
inline constexpr GUID LIBID_RemoteTest = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6B20");
inline constexpr GUID APPID_RemoteTest = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6B21");

const platform::com::TypeLibraryDesc& remoteTestLibrary();

class RemoteObject : public platform::com::DispatchImpl<IRemoteTest>,
                     public platform::com::SupportErrorInfoImpl<IRemoteTest> {
public:
    using Interfaces = platform::com::InterfaceList<IRemoteTest, ISupportErrorInfo>;

    HRESULT Add(LONG a, LONG b, LONG* sum) override;
    HRESULT EchoString(BSTR text, BSTR* copy) override;
    HRESULT StringLength(BSTR text, LONG* bytes) override;
    HRESULT EchoVariant(VARIANT value, VARIANT* copy) override;
    HRESULT EchoArray(SAFEARRAY* array, SAFEARRAY** copy) override;
    HRESULT Mirror(signed char i1, unsigned char ui1, VARIANT_BOOL flag, float r4, double r8,
                   CY cy, DATE date, signed char* i1Out, unsigned char* ui1Out,
                   VARIANT_BOOL* flagOut, float* r4Out, double* r8Out, CY* cyOut,
                   DATE* dateOut) override;
    HRESULT put_Peer(IRemoteTest* peer) override;
    HRESULT get_Peer(IRemoteTest** peer) override;
    HRESULT Trace(LONG depth, BSTR* trace) override;
    HRESULT Fail(LONG code, BSTR description) override;
    HRESULT get_ProcessId(LONG* pid) override;
    HRESULT get_CallerProcessId(LONG* pid) override;
    HRESULT Sleep(LONG milliseconds) override;
    HRESULT get_Items(IEnumVARIANT** items) override;
    HRESULT WaitInMessageBox(LONG milliseconds, LONG* servedAdds) override;
    HRESULT get_ObjectCount(LONG* count) override;
    HRESULT PeerProcessId(LONG* pid) override;
    HRESULT PeerCallerProcessId(LONG* pid) override;
    HRESULT PeerSleep(LONG milliseconds) override;
    HRESULT TextAfter(LONG milliseconds, LONG length, BSTR* text) override;

private:
    platform::com::ComPtr<IRemoteTest> peer_;
};

}  // namespace kez::test
