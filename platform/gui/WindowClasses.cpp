// Window classes: registration by name (or atom) per process, the class words, and the system's
// own classes.

#include <cstring>
#include <string>

#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

// The process-wide class registry. The mutex guards the map and the atom counter; the class
// objects are shared with the windows made from them, so erasing an entry here doesn't free a
// class still held elsewhere.
struct Classes {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<WindowClass>, CaseInsensitiveLess> byName;
    ATOM nextAtom = 0xC000;
};

// Allocated once and not freed, so the registry can still be used while static objects are being
// destroyed.
Classes& classes()
{
    static auto* c = new Classes;
    return *c;
}

// Turns a name or an integer resource id into one string form, for instance 7 into "#7". Null
// gives an empty key, which finds nothing because addClass refuses empty names.
std::string classKey(const char* name)
{
    if (!name)
        return {};
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name;
}

std::shared_ptr<WindowClass> lookUp(const char* name)
{
    auto& t = classes();
    std::lock_guard lock(t.mutex);
    // An atom is stored in the class and is not its key, so finding it takes a walk over the map;
    // a name goes through the case-insensitive find.
    if (name && IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& [key, cls] : t.byName)
            if (cls->atom == atom)
                return cls;
        return nullptr;
    }
    auto it = t.byName.find(classKey(name));
    return it == t.byName.end() ? nullptr : it->second;
}

// Stores the class and hands out the next atom, or returns 0 with the last error set. The
// duplicate test and the insert happen under one lock, so two threads can't both register a name.
ATOM addClass(std::shared_ptr<WindowClass> cls)
{
    auto& t = classes();
    std::lock_guard lock(t.mutex);
    if (cls->name.empty() || t.byName.count(cls->name)) {
        SetLastError(cls->name.empty() ? ERROR_INVALID_PARAMETER : ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    cls->atom = t.nextAtom++;
    t.byName[cls->name] = cls;
    return cls->atom;
}

// A class word: the named fields, or bytes of the class's extra memory.
ULONG_PTR classWord(WindowClass& cls, int index, const LONG_PTR* newValue)
{
    // Returns the old value and, given a new one, stores it cast back to the field's own pointer
    // type.
    auto swap = [&](auto& field) {
        auto old = reinterpret_cast<ULONG_PTR>(field);
        if (newValue)
            field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(*newValue);
        return old;
    };
    switch (index) {
    case GCLP_HBRBACKGROUND: return swap(cls.background);
    case GCLP_HCURSOR: return swap(cls.cursor);
    case GCLP_HICON: return swap(cls.icon);
    case GCLP_HICONSM: return swap(cls.smallIcon);
    case GCLP_HMODULE: return swap(cls.instance);
    case GCLP_WNDPROC: return swap(cls.proc);
    case GCL_STYLE: {
        ULONG_PTR old = cls.style;
        if (newValue)
            cls.style = static_cast<UINT>(*newValue);
        return old;
    }
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(cls.windowExtra);
    case GCL_CBCLSEXTRA: return cls.classExtra.size();
    case GCW_ATOM: return cls.atom;
    default: break;
    }
    // Offsets are checked and copied as whole LONG_PTR values, also when GetClassLongA narrows the
    // result later. With 8-byte words and 16 extra bytes, index 8 fits (8 + 8 = 16) and 12 is
    // refused. memcpy allows for unaligned offsets.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > cls.classExtra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    ULONG_PTR old;
    std::memcpy(&old, cls.classExtra.data() + index, sizeof old);
    if (newValue)
        std::memcpy(cls.classExtra.data() + index, newValue, sizeof *newValue);
    return old;
}

}  // namespace

std::shared_ptr<WindowClass> findClass(const char* name)
{
    // Gets the system's own classes registered before the search, so a program can create a
    // control without an earlier call.
    registerControlClasses();
    return lookUp(name);
}

void registerSystemClass(const WNDCLASSA& wc, ATOM atom)
{
    // Uses lookUp, not findClass, so that it doesn't start registerControlClasses itself. A name
    // already registered is left alone, and an atom of 0 keeps the one addClass gave.
    if (lookUp(wc.lpszClassName) || !RegisterClassA(&wc) || !atom)
        return;
    auto cls = lookUp(wc.lpszClassName);
    // Taken after the lookUp, which locks the same non-recursive mutex.
    std::lock_guard lock(classes().mutex);
    cls->atom = atom;
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 ||
        wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    // An atom in place of a name becomes an empty name, which addClass turns into
    // ERROR_INVALID_PARAMETER.
    cls->name = IS_INTRESOURCE(wc->lpszClassName) ? std::string() : wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->classExtra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    cls->windowExtra = wc->cbWndExtra;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    if (wc->lpszMenuName)
        cls->menuName = classKey(wc->lpszMenuName);
    return addClass(cls);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSA plain{wc->style,         wc->lpfnWndProc, wc->cbClsExtra,   wc->cbWndExtra,
                    wc->hInstance,     wc->hIcon,       wc->hCursor,      wc->hbrBackground,
                    wc->lpszMenuName,  wc->lpszClassName};
    ATOM atom = RegisterClassA(&plain);
    if (atom)
        findClass(wc->lpszClassName)->smallIcon = wc->hIconSm;
    return atom;
}

BOOL UnregisterClassA(const char* name, HINSTANCE)
{
    auto cls = findClass(name);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (const auto& w : allWindows())
        if (w->windowClass == cls) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    auto& t = classes();
    std::lock_guard lock(t.mutex);
    t.byName.erase(cls->name);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, const char* name, WNDCLASSA* wc)
{
    auto cls = findClass(name);
    if (!cls || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = static_cast<int>(cls->classExtra.size());
    wc->cbWndExtra = cls->windowExtra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    // Pointers into the class object, not copies. A menu given by number comes back as its "#n"
    // string.
    wc->lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
    wc->lpszClassName = cls->name.c_str();
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* wc)
{
    WNDCLASSA plain{};
    if (!wc || !GetClassInfoA(instance, name, &plain))
        return FALSE;
    wc->style = plain.style;
    wc->lpfnWndProc = plain.lpfnWndProc;
    wc->cbClsExtra = plain.cbClsExtra;
    wc->cbWndExtra = plain.cbWndExtra;
    wc->hInstance = plain.hInstance;
    wc->hIcon = plain.hIcon;
    wc->hCursor = plain.hCursor;
    wc->hbrBackground = plain.hbrBackground;
    wc->lpszMenuName = plain.lpszMenuName;
    wc->lpszClassName = plain.lpszClassName;
    wc->hIconSm = findClass(name)->smallIcon;
    return TRUE;
}

int GetClassNameA(HWND hwnd, char* buffer, int size)
{
    auto w = windowOrError(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    const std::string& name = w->windowClass->name;
    // Leaves room for the terminator: Button into a buffer of 4 copies But and returns 3.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return n;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index)
{
    auto w = windowOrError(hwnd);
    return w ? classWord(*w->windowClass, index, nullptr) : 0;
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    auto w = windowOrError(hwnd);
    // The change goes to the class object that the windows of the class share, not to this window
    // alone; a window keeps the procedure it copied at creation.
    return w ? classWord(*w->windowClass, index, &value) : 0;
}

DWORD GetClassLongA(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrA(hwnd, index)); }

