/*
 * Holds what COM clients store about a vehicle and answers their reads. A vehicle makes one
 * qualifier collection when it is constructed and hands out that same collection on request, so
 * what a client adds there stays with the vehicle. AddQualifier fills a new qualifier, drops older
 * entries that match its name and type, and appends it; the qualifier works out its number from
 * its value text when asked. The admin object answers mostly with constants, and the placeholder
 * classes refuse their calls.
 */
#include "vehicleserver/VehicleObjects.h"

#include <climits>

#include "platform/com/ErrorInfo.h"
#include "platform/com/HandOut.h"

namespace vehicleserver {

using namespace platform::com;

namespace {

// A member the server does not offer: E_POINTER for a null out pointer, else E_NOTIMPL.
template <class T>
HRESULT notImplemented(T* out)
{
    // The out value is left as it was, so a caller must go by the result.
    return out ? E_NOTIMPL : E_POINTER;
}

// The range from tab to return takes in line feed, vertical tab and form feed; the one that ends
// at U+200A leaves out the zero-width space U+200B.
bool isWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0' || c == u'\u3000' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u1680' || c == u'\u2028' ||
           c == u'\u2029' || c == u'\u205F' || c == u'\u0085';
}

}  // namespace

// Storing the object's own string again changes nothing. Null clears the stored text, while an
// empty text is kept as an empty string, distinct from null.
HRESULT StoredText::store(BSTR text)
{
    if (text && text == text_.get())
        return S_OK;
    Bstr copy;
    if (text) {
        copy = Bstr::attach(SysAllocString(text));  // up to the first NUL
        if (copy.isNull()) {
            text_ = Bstr();
            return E_OUTOFMEMORY;
        }
    }
    text_ = std::move(copy);
    return S_OK;
}

HRESULT StoredText::handOut(BSTR* text) const { return handOutText(text_, text); }

// Takes leading white space, one sign and digits, and stops at the first other character: " -12
// mm" gives -12, and "mm" gives 0.
LONG decimalValue(BSTR text)
{
    std::u16string_view s = bstrView(text);
    std::size_t i = 0;
    while (i < s.size() && s[i] != u'\0' && isWhiteSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        value = value * 10 + (s[i] - u'0');
        // The cap is 2147483648, one above INT_MAX, so that "-2147483648" still comes out exactly
        // while "2147483648" is clamped to 2147483647. It also keeps the next multiplication far
        // within 64 bits, however many digits follow.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // clamped below
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<LONG>(value);
}

// ---- Qualifier --------------------------------------------------------------------------

HRESULT CQualifier::get_Description(BSTR* description) { return description_.handOut(description); }
HRESULT CQualifier::get_Type(BSTR* type) { return type_.handOut(type); }
HRESULT CQualifier::get_Name(BSTR* name) { return name_.handOut(name); }
HRESULT CQualifier::get_ValueText(BSTR* text) { return valueText_.handOut(text); }

HRESULT CQualifier::get_Value(LONG* value)
{
    return handOutValue(decimalValue(valueText_.get()), value);
}

HRESULT CQualifier::set(BSTR type, BSTR value, BSTR name, BSTR description)
{
    // All four texts are stored while the list is built, before the loop looks at the first
    // result; one failure therefore does not stop the others, and the first in list order is
    // returned.
    for (HRESULT hr : {description_.store(description), type_.store(type), name_.store(name),
                       valueText_.store(value)})
        if (FAILED(hr))
            return hr;
    return S_OK;
}

// ---- Qualifier collection -----------------------------------------------------------------

HRESULT CQualifierCollection::Reserved7(LONG, LONG, LONG, IDispatch** item)
{
    return notImplemented(item);
}
HRESULT CQualifierCollection::Reserved8(LONG, LONG, IDispatch** item) { return notImplemented(item); }
HRESULT CQualifierCollection::Reserved12(VARIANT, IDispatch** item) { return notImplemented(item); }
HRESULT CQualifierCollection::Reserved13(VARIANT, IDispatch** item) { return notImplemented(item); }
HRESULT CQualifierCollection::Reserved15(VARIANT) { return E_NOTIMPL; }
HRESULT CQualifierCollection::Reserved17(IDispatch*) { return E_NOTIMPL; }
HRESULT CQualifierCollection::Reserved18(LONG, LONG, IDispatch** item)
{
    return notImplemented(item);
}

// Takes an object or null without looking for duplicates. A null entry counts in get_Count and
// takes up a position. On success the caller has its own reference besides the list's.
HRESULT CQualifierCollection::Add(IDispatch* item, LONG, IDispatch** added)
{
    if (!added)
        return E_POINTER;
    items_.emplace_back(item);
    if (item)
        item->AddRef();
    *added = item;
    return S_OK;
}

HRESULT CQualifierCollection::AddQualifier(BSTR type, BSTR value, BSTR name, BSTR description,
                                           LONG, IiSHOPVehicleQualifier** qualifier)
{
    if (!qualifier)
        return E_POINTER;
    // The qualifier is complete before the list is touched, so a failure here leaves the entries
    // as they were.
    auto created = makeObject<CQualifier>();
    if (!created || FAILED(created->set(type, value, name, description)))
        return setErrorInfo(kErrorCreatingQualifier, kErrorCreatingQualifierText,
                            "BRiSHOPVehicleServer.QualifierCollection",
                            IiSHOPVehicleQualifierSet::iid);

    // An older entry of the same name and type gives way. The texts compare exactly in the
    // system's code page, a null one as empty text; after a removal the entry that moves up is
    // not looked at.
    const std::string newName = bstrToAnsi(name);
    const std::string newType = bstrToAnsi(type);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ComPtr<IiSHOPVehicleQualifier> older;
        // Null entries and objects without the qualifier interface are passed over and stay in the
        // list.
        if (!items_[i] ||
            FAILED(items_[i]->QueryInterface(IiSHOPVehicleQualifier::iid, older.outVoid())))
            continue;
        Bstr olderName;
        if (FAILED(older->get_Name(olderName.out())) || olderName.ansi() != newName)
            continue;
        Bstr olderType;
        if (FAILED(older->get_Type(olderType.out())) || olderType.ansi() != newType)
            continue;
        removeAt(i);
    }

    ComPtr<IiSHOPVehicleQualifier> result(static_cast<IiSHOPVehicleQualifier*>(created.get()));
    // The new entry goes to the end, so positions can shift: replacing the first of three leaves
    // the old second and third at positions 1 and 2 and the new one at 3. The inner cast picks one
    // of the two bases that lead to IDispatch; a direct cast would be ambiguous.
    items_.emplace_back(static_cast<IDispatch*>(static_cast<IiSHOPVehicleQualifier*>(created.get())));
    *qualifier = result.detach();
    return S_OK;
}

// Counts from 0, unlike get_Item. The list gives up its reference, and the object lives on while a
// client holds one.
HRESULT CQualifierCollection::removeAt(std::size_t position)
{
    if (position >= items_.size())
        return E_INVALIDARG;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
    return S_OK;
}

HRESULT CQualifierCollection::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(items_.size()), count);
}

// Positions count from 1: with three entries, 1 gives items_[0] and 3 gives items_[2], while 0 and
// 4 are refused with a null item.
HRESULT CQualifierCollection::get_Item(VARIANT index, IDispatch** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    // The position is the variant's 32-bit data word; only tags whose data word is a number
    // carry one (a string's or an object's word is an address).
    switch (index.vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_BOOL: case VT_ERROR:
        break;
    // By-reference, empty and floating-point variants end here too; nothing is converted.
    default:
        return E_INVALIDARG;
    }
    // Read as unsigned, -1 becomes 4294967295 and fails the upper check.
    auto position = static_cast<std::uint32_t>(index.lVal);
    if (position < 1 || position > items_.size())
        return E_INVALIDARG;
    *item = items_[position - 1].get();
    // A null entry is a valid position: the result is S_OK with a null item.
    if (*item)
        (*item)->AddRef();
    return S_OK;
}

HRESULT CQualifierCollection::Clear()
{
    items_.clear();
    return S_OK;
}

HRESULT CQualifierCollection::checkIndex(VARIANT index)
{
    ComPtr<IDispatch> item;
    return FAILED(get_Item(index, item.out())) ? E_INVALIDARG : S_OK;
}

// Both checks are the same test, and their second argument has no effect.
HRESULT CQualifierCollection::CheckIndex19(VARIANT index, LONG) { return checkIndex(index); }
HRESULT CQualifierCollection::CheckIndex20(VARIANT index, LONG) { return checkIndex(index); }

// The four type texts are constants that do not depend on the entries.
HRESULT CQualifierCollection::get_AAIAEngineType(BSTR* type)
{
    return handOutAnsi("AAIAEngine", type);
}
HRESULT CQualifierCollection::get_AAIAMakeModelType(BSTR* type)
{
    return handOutAnsi("AAIAMakeModel", type);
}
HRESULT CQualifierCollection::get_AAIAShopIntegrationType(BSTR* type)
{
    return handOutAnsi("AAIAShopIntegration", type);
}
HRESULT CQualifierCollection::get_AAIAQualifierType(BSTR* type)
{
    return handOutAnsi("AAIAQualifier", type);
}

// ---- Server admin -------------------------------------------------------------------------

HRESULT CServerAdmin::get_CompanyName(BSTR* name) { return handOutAnsi(kCompanyName, name); }
HRESULT CServerAdmin::get_DataCopyright(BSTR* text) { return handOutAnsi("", text); }
// Answers E_NOTIMPL even for a null pointer, where notImplemented would give E_POINTER.
HRESULT CServerAdmin::get_DataExpiration(DATE*) { return E_NOTIMPL; }
HRESULT CServerAdmin::get_DataExpirationEnforced(VARIANT_BOOL* enforced)
{
    // 1, not VARIANT_TRUE: clients that test for -1 read it as false.
    return handOutValue(VARIANT_BOOL{1}, enforced);
}
HRESULT CServerAdmin::get_DataVersion(BSTR* version) { return handOutAnsi("1.1", version); }
HRESULT CServerAdmin::Reserved12(BSTR*) { return E_NOTIMPL; }
HRESULT CServerAdmin::Reserved13(BSTR*) { return E_NOTIMPL; }
HRESULT CServerAdmin::get_ServerCopyright(BSTR* text) { return handOutAnsi("", text); }
HRESULT CServerAdmin::get_ServerVersion(BSTR* version) { return handOutAnsi("1.1", version); }
HRESULT CServerAdmin::get_rUvirVersion(BSTR* version) { return handOutAnsi("2.0", version); }

// ---- Vehicle ------------------------------------------------------------------------------

HRESULT CVehicle::finalConstruct()
{
    auto collection = makeObject<CQualifierCollection>();
    if (!collection)
        return E_OUTOFMEMORY;
    // The member takes its own reference; the local one ends with this method.
    qualifiers_ = ComPtr<IiSHOPVehicleQualifierSet>(collection.get());
    return S_OK;
}

HRESULT CVehicle::get_AAIAVehicleID(LONG* id) { return handOutValue(vehicleId_, id); }

HRESULT CVehicle::put_AAIAVehicleID(LONG id)
{
    vehicleId_ = id;
    return S_OK;
}

HRESULT CVehicle::Reserved9(LONG, IDispatch** item) { return notImplemented(item); }
HRESULT CVehicle::Reserved29(LONG, IDispatch** item) { return notImplemented(item); }
// Unlike the vehicle's reserved members that take an item pointer, this one and Reserved27 succeed
// with 0.
HRESULT CVehicle::Reserved10(LONG* value) { return handOutValue(LONG{0}, value); }
HRESULT CVehicle::Reserved27(LONG* value) { return handOutValue(LONG{0}, value); }
HRESULT CVehicle::get_Number1(double* number) { return handOutValue(number1_, number); }
HRESULT CVehicle::get_Number2(double* number) { return handOutValue(number2_, number); }
HRESULT CVehicle::get_Integer1(LONG* value) { return handOutValue(integer1_, value); }

HRESULT CVehicle::put_Number1(double number)
{
    number1_ = number;
    return S_OK;
}

HRESULT CVehicle::put_Number2(double number)
{
    number2_ = number;
    return S_OK;
}

HRESULT CVehicle::put_Integer1(LONG value)
{
    integer1_ = value;
    return S_OK;
}

// The copied pointer adds a reference and detach passes it to the caller, leaving the vehicle's
// own in place. E_POINTER is also the answer when there is no collection.
HRESULT CVehicle::get_Qualifiers(IiSHOPVehicleQualifierSet** qualifiers)
{
    if (!qualifiers || !qualifiers_)
        return E_POINTER;
    *qualifiers = ComPtr<IiSHOPVehicleQualifierSet>(qualifiers_).detach();
    return S_OK;
}

// Each successful call makes a new admin object. QueryInterface gives the caller a reference
// before the local one is released; without it the object would be gone on return.
HRESULT CVehicle::get_ServerAdmin(IrOVEZIerverAdmin** admin)
{
    if (!admin)
        return E_POINTER;
    *admin = nullptr;
    auto created = makeObject<CServerAdmin>();
    if (!created)
        return E_OUTOFMEMORY;
    return created->QueryInterface(IrOVEZIerverAdmin::iid, reinterpret_cast<void**>(admin));
}

// ---- Placeholders -------------------------------------------------------------------------

HRESULT CChoiceGroupCollection::Reserved7(LONG, LONG, LONG, LONG, LONG, IDispatch** item)
{
    return notImplemented(item);
}
HRESULT CChoiceGroupCollection::Reserved8(LONG, LONG, LONG, LONG, IDispatch** item)
{
    return notImplemented(item);
}
HRESULT CChoiceGroupCollection::Reserved9(LONG* value) { return notImplemented(value); }
HRESULT CChoiceGroupCollection::Reserved10(VARIANT) { return E_NOTIMPL; }

HRESULT CChoiceGroup::Reserved7(LONG, LONG, IDispatch** item) { return notImplemented(item); }
HRESULT CChoiceGroup::Reserved8(BSTR* text) { return notImplemented(text); }
HRESULT CChoiceGroup::Reserved9(BSTR* text) { return notImplemented(text); }
HRESULT CChoiceGroup::Reserved10(LONG* value) { return notImplemented(value); }
HRESULT CChoiceGroup::Reserved11(LONG, LONG, LONG, LONG, IDispatch** item)
{
    return notImplemented(item);
}
HRESULT CChoiceGroup::Reserved12(LONG* value) { return notImplemented(value); }
HRESULT CChoiceGroup::Reserved13(VARIANT) { return E_NOTIMPL; }

HRESULT CNavigator::Reserved7(IDispatch** item) { return notImplemented(item); }
HRESULT CNavigator::Reserved8(LONG, LONG, IDispatch** item) { return notImplemented(item); }
HRESULT CNavigator::Reserved9(LONG* value) { return notImplemented(value); }
HRESULT CNavigator::Reserved10(BSTR* text) { return notImplemented(text); }
// With no out pointer to check, the answer is E_NOTIMPL whatever the argument.
HRESULT CNavigator::Reserved11(LONG) { return E_NOTIMPL; }

}  // namespace vehicleserver
