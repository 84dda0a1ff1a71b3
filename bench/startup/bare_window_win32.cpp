// The start-up benchmark's baselines: a Win32 program that only opens a
// window of Kelvix's size and style and runs a message loop until it is
// closed. Built as STARTUP_THEMED, it is the peer of a themed program: the
// same window with one edit box, in a program with Kelvix's application
// manifest (common controls 6), whose cost under Wine is then its own.
#include <windows.h>

namespace {

#ifdef STARTUP_THEMED
constexpr char TITLE[] = "Themed window";
#else
constexpr char TITLE[] = "Bare window";
#endif

LRESULT CALLBACK BareWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
#ifdef STARTUP_THEMED
    case WM_CREATE:
        CreateWindowExA(0, "EDIT", "0", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_RIGHT, 10, 90, 200, 20, window,
                        nullptr, reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance, nullptr);
        return 0;
#endif
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = BareWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "BareWindowClass";
    RegisterClassExA(&windowClass);
    CreateWindowExA(WS_EX_CLIENTEDGE, "BareWindowClass", TITLE, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                    CW_USEDEFAULT, CW_USEDEFAULT, 470, 330, nullptr, nullptr, instance, nullptr);
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
