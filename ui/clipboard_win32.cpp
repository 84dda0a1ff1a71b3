// PutTextOnClipboard: the clipboard is one per desktop and any program may
// hold it open for a moment (clipboard viewers, remote sessions), so the
// opening is tried again a few times before the copy is given up.
#include "ui/clipboard_win32.h"

namespace {

constexpr int OPEN_TRIES = 10;
constexpr DWORD OPEN_PAUSE_MS = 20;

bool OpenClipboardSoon(HWND owner)
{
    for (int tried = 1; !OpenClipboard(owner); ++tried) {
        if (tried == OPEN_TRIES)
            return false;
        Sleep(OPEN_PAUSE_MS);
    }
    return true;
}

}  // namespace

bool PutTextOnClipboard(HWND owner, HGLOBAL block)
{
    bool taken = false;
    if (OpenClipboardSoon(owner)) {
        EmptyClipboard();
        taken = SetClipboardData(CF_TEXT, block) != nullptr;
        CloseClipboard();
    }
    if (!taken) {
        GlobalFree(block);
        MessageBeep(MB_OK);
    }
    return taken;
}
