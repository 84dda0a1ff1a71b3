// WinINet, loaded when the first download starts rather than with the
// program: most runs never download, and the DLL and its own imports cost
// start-up time.
#ifndef KELVIX_WININET_WIN32_H
#define KELVIX_WININET_WIN32_H

#include <windows.h>
#include <wininet.h>

// The WinINet functions the fetch calls.
struct InternetFunctions {
    decltype(&InternetCrackUrlA) CrackUrl;
    decltype(&InternetOpenA) Open;
    decltype(&InternetSetOptionA) SetOption;
    decltype(&InternetConnectA) Connect;
    decltype(&HttpOpenRequestA) OpenRequest;
    decltype(&HttpSendRequestA) SendRequest;
    decltype(&HttpQueryInfoA) QueryInfo;
    decltype(&InternetQueryDataAvailable) QueryDataAvailable;
    decltype(&InternetReadFile) ReadFile;
    decltype(&InternetCloseHandle) CloseHandle;
};

// Loads library and finds every function in it; false, with nothing held,
// when the library or any of the functions is missing. On success the
// library stays loaded.
bool LoadInternetFunctions(const char* library, InternetFunctions* functions);

// The system's WinINet, loaded on the first call and kept for the rest of
// the run; null when it cannot be loaded (the download then fails).
const InternetFunctions* WinInet();

#endif
