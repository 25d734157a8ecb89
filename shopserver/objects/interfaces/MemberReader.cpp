/*
 * Reads an object through its type description and returns one text answer per member. readMembers
 * finds the class in the library, asks the object for each described interface and picks the
 * members that callable accepts. Dispatch-only interfaces go through invoke, the others through
 * call, which builds the argument frame itself. Both turn the results into text with valueText,
 * and a failed member is recorded with its result code without ending the run.
 */
#include "shopserver/objects/interfaces/MemberReader.h"

#include <cstdio>
#include <set>

#include "platform/com/Bstr.h"
#include "platform/com/OleConversions.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TypeDescription.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

using namespace platform::com;

std::string MemberAnswer::line() const { return member + " " + resultName(result) + " " + value; }

std::string resultName(HRESULT hr)
{
    static const std::pair<HRESULT, const char*> names[] = {
        {S_OK, "S_OK"},           {S_FALSE, "S_FALSE"},           {E_NOTIMPL, "E_NOTIMPL"},
        {E_UNEXPECTED, "E_UNEXPECTED"}, {E_FAIL, "E_FAIL"},        {E_POINTER, "E_POINTER"},
        {E_INVALIDARG, "E_INVALIDARG"}, {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
    };
    for (const auto& [code, name] : names)
        if (code == hr)
            return name;
    // Codes outside the table appear as eight hex digits, such as 0x80020003; with the prefix and
    // the terminating zero that takes 11 of the 16 characters.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

namespace {

// Only presence is reported, since an address would differ from run to run.
std::string interfaceValue(IUnknown* object) { return object ? "object" : "null"; }

std::string valueText(const VARIANT& v)
{
    switch (v.vt) {
    case VT_BSTR:
        // A null string prints as null without quotes, which keeps it apart from an empty one,
        // printed as two quotes.
        return v.bstrVal ? "\"" + bstrToAnsi(v.bstrVal) + "\"" : "null";
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_R4:
        return formatReal(v.fltVal, true);
    case VT_R8:
        return formatReal(v.dblVal, false);
    case VT_CY:
        return formatCurrency(v.cyVal);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Both kinds can be read through punkVal: the pointers share the union's storage, and
        // IDispatch derives from IUnknown.
        return interfaceValue(v.punkVal);
    case VT_EMPTY:
        return "empty";
    default:
        // VT_ARRAY is a flag combined with the element type, so it cannot be a case label of its
        // own.
        if (v.vt & VT_ARRAY) {
            if (!v.parray)
                return "null";
            // Counts the elements of the first dimension: bounds 0 and 9 give 10. The starting
            // values give 0 if the bounds cannot be read.
            LONG lower = 0, upper = -1;
            SafeArrayGetLBound(v.parray, 1, &lower);
            SafeArrayGetUBound(v.parray, 1, &upper);
            return std::to_string(upper - lower + 1) + " bytes";
        }
        return "vt " + std::to_string(v.vt);
    }
}

// Whether a member only reads or moves a cursor: a property get taking a position at most, or a
// method taking nothing (Remove and Add change the object).
bool callable(const MemberDesc& member)
{
    if (member.kind != MemberKind::Method && member.kind != MemberKind::PropertyGet)
        return false;
    for (const ParamDesc& p : member.params)
        if (!p.isOut() && (member.kind == MemberKind::Method || p.vt != VT_I4))
            return false;
    return true;
}

std::string memberName(const MemberDesc& member)
{
    return (member.kind == MemberKind::PropertyGet ? "get_" : "") + std::string(member.name);
}

MemberAnswer call(void* self, const MemberDesc& member, LONG position)
{
    // storage receives the answers and frame holds the arguments pointing into it. Both get their
    // full size here, since growing storage later would leave those pointers dangling.
    std::vector<Variant> storage(member.params.size());
    std::vector<VARIANT> frame(member.params.size());
    for (std::size_t i = 0; i < member.params.size(); ++i) {
        const ParamDesc& p = member.params[i];
        VariantInit(&frame[i]);
        if (p.isOut()) {
            frame[i].vt = static_cast<VARTYPE>(VT_BYREF | p.vt);
            if (p.vt == VT_VARIANT) {
                // For a VARIANT output the member fills in the type itself, so it gets the address
                // of the whole Variant.
                frame[i].byref = &storage[i];
            } else {
                // For other outputs the member writes only the raw value. The type is set
                // beforehand so that valueText can read it, and llVal gives the address where the
                // union's values start.
                storage[i].vt = p.vt;
                frame[i].byref = &storage[i].llVal;
            }
        } else {
            // For a get with a position and a VARIANT output, called with position 2, frame[0]
            // holds the number 2 and frame[1] points to storage[1].
            frame[i].vt = VT_I4;
            frame[i].lVal = position;
        }
    }
    MemberAnswer answer{memberName(member), member.call(self, frame.data()), "-"};
    std::string values;
    for (std::size_t i = 0; i < member.params.size(); ++i) {
        if (!member.params[i].isOut())
            continue;
        if (SUCCEEDED(answer.result))
            values += (values.empty() ? "" : " ") + valueText(storage[i]);
        else
            storage[i].vt = VT_EMPTY;  // a failed member hands out nothing to free
    }
    // Several outputs are joined by blanks. The "-" stands for a failure as well as for a success
    // that hands out nothing.
    if (SUCCEEDED(answer.result))
        answer.value = values.empty() ? "-" : values;
    return answer;
}

// A dispinterface's member, called the only way another process can reach it: by Invoke.
MemberAnswer invoke(IDispatch* self, const MemberDesc& member)
{
    DISPPARAMS none{};
    Variant result;
    MemberAnswer answer{memberName(member),
                        self->Invoke(member.dispid, IID_NULL, 0,
                                     member.kind == MemberKind::PropertyGet ? DISPATCH_PROPERTYGET
                                                                            : DISPATCH_METHOD,
                                     &none, &result, nullptr, nullptr),
                        "-"};
    if (SUCCEEDED(answer.result))
        answer.value = valueText(result);
    return answer;
}

}  // namespace

std::vector<MemberAnswer> readMembers(IUnknown* object, REFCLSID clsid, LONG position,
                                      CursorMoves moves)
{
    std::vector<MemberAnswer> answers;
    const CoclassDesc* coclass = nullptr;
    for (const CoclassDesc* c : kivLibrary().coclasses)
        if (c->clsid == clsid)
            coclass = c;
    // An unknown class or a null object gives an empty list, not an error.
    if (!coclass || !object)
        return answers;
    std::set<std::string> done;
    for (const InterfaceDesc* description : coclass->interfaces) {
        ComPtr<IUnknown> face;
        // An interface the object refuses is skipped and leaves no answer in the list.
        if (FAILED(object->QueryInterface(description->iid(), face.outVoid())))
            continue;
        for (const MemberDesc& member : description->members()) {
            const std::string name = memberName(member);
            // A name found in several interfaces is read once, through the first that offers it;
            // otherwise a cursor method listed twice would move the cursor twice.
            if (!callable(member) || done.contains(name))
                continue;
            // Property gets carry the prefix get_ in name, so this test matches methods alone.
            if (moves == CursorMoves::Skipped && name.starts_with("Move"))
                continue;
            done.insert(name);
            if (description->flags() & kInterfaceDispatchOnly)  // its pointer is an IDispatch
                answers.push_back(invoke(static_cast<IDispatch*>(static_cast<void*>(face.get())),
                                         member));
            else
                answers.push_back(call(face.get(), member, position));
        }
    }
    return answers;
}

}  // namespace kez::shop
