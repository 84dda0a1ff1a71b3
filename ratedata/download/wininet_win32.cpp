// Loading WinINet on demand: LoadLibraryA, then GetProcAddress for every
// function the fetch calls, each checked.
#include "ratedata/download/wininet_win32.h"

namespace {

// Stores whatever GetProcAddress returns, null included, going through void* to reach the function
// pointer type.
template <typename Function>
bool Find(HMODULE module, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *function != nullptr;
}

InternetFunctions SystemFunctions;
bool SystemLoaded = false;

}  // namespace

bool LoadInternetFunctions(const char* library, InternetFunctions* f)
{
    HMODULE module = LoadLibraryA(library);
    if (!module)
        return false;
    // The && chain stops at the first name that is not found, so any later fields keep their
    // former contents until f is reset below.
    if (Find(module, "InternetCrackUrlA", &f->CrackUrl) && Find(module, "InternetOpenA", &f->Open) &&
        Find(module, "InternetSetOptionA", &f->SetOption) && Find(module, "InternetConnectA", &f->Connect) &&
        Find(module, "HttpOpenRequestA", &f->OpenRequest) && Find(module, "HttpSendRequestA", &f->SendRequest) &&
        Find(module, "HttpQueryInfoA", &f->QueryInfo) &&
        Find(module, "InternetQueryDataAvailable", &f->QueryDataAvailable) &&
        Find(module, "InternetReadFile", &f->ReadFile) && Find(module, "InternetCloseHandle", &f->CloseHandle))
        return true;
    // Zeroing f drops the pointers already found, which would point into the freed library.
    FreeLibrary(module);
    *f = InternetFunctions{};
    return false;
}

const InternetFunctions* WinInet()
{
    // A failed load leaves SystemLoaded false, so the next call tries to load the library again.
    if (!SystemLoaded)
        SystemLoaded = LoadInternetFunctions("wininet.dll", &SystemFunctions);
    return SystemLoaded ? &SystemFunctions : nullptr;
}
