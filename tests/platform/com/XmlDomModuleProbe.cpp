// Makes an XML DOM document as a program does, from wherever this program lies, and prints on
// one line whether libxml2 was mapped before the creation, the creation's HRESULT and, when it
// worked, the root element of a small document and whether libxml2 is mapped then:
//     before=0 hr=00000000 root=shop after=1
// XmlDomModuleTest copies it into installation layouts with and without the module.

#include <cstdio>
#include <cstring>
#include <link.h>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/XmlDom.h"

using namespace platform::com;

namespace {

bool xmlLibraryMapped()
{
    bool found = false;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libxml2.so"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

}  // namespace

int main()
{
    if (CoInitialize(nullptr) != S_OK)
        return 1;
    bool before = xmlLibraryMapped();
    ComPtr<IXMLDOMDocument> document;
    HRESULT hr = CoCreateInstance(CLSID_XmlDomDocument6, nullptr, CLSCTX_INPROC_SERVER,
                                  IXMLDOMDocument::iid, document.outVoid());
    std::printf("before=%d hr=%08X", before, static_cast<unsigned>(hr));
    if (SUCCEEDED(hr)) {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(Bstr(u"<shop><bay/></shop>"), &loaded);
        ComPtr<IXMLDOMElement> root;
        Bstr name;
        if (loaded && document->get_documentElement(root.out()) == S_OK)
            root->get_tagName(name.out());
        std::printf(" root=%s after=%d", name.utf8().c_str(), xmlLibraryMapped());
    }
    std::printf("\n");
    document = nullptr;
    CoUninitialize();
    return 0;
}
