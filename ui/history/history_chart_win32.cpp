// The chart control of the rate history window. The series, its axes and
// labels are drawn once into an image the size of the control, kept until
// the view, the size or the font changes; each paint copies it into a
// frame, draws the readout of the marked day over it and copies the frame
// in one piece, so moving the readout costs no redrawing of the series and
// nothing flickers. The mouse and the keys mark the day.
#include "ui/history/history_chart_win32.h"

#include <initializer_list>

#include "ui/history/chart_texts.h"
#include "ui/history/history_drawing_win32.h"

namespace {

// A memory device context with a bitmap and the window's font selected.
struct Surface {
    HDC dc = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HGDIOBJ previousFont = nullptr;

    Surface(HDC screen, HBITMAP bitmap, HFONT font) : dc(bitmap ? CreateCompatibleDC(screen) : nullptr)
    {
        if (!dc)
            return;
        previousBitmap = SelectObject(dc, bitmap);
        previousFont = SelectObject(dc, font);
    }
    ~Surface()
    {
        if (!dc)
            return;
        SelectObject(dc, previousFont);
        SelectObject(dc, previousBitmap);
        DeleteDC(dc);
    }
};

// After a change of size: both bitmaps are made again.
void DropBitmaps(HistoryWindowRecord& record)
{
    for (HBITMAP* bitmap : {&record.chartImage, &record.frameImage}) {
        if (*bitmap)
            DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
    record.imageDrawn = false;
    record.plot.drawn = false;
}

// A bitmap of 32-bit pixels the size of the client area, rows from the top.
HBITMAP MakeImage(HDC screen, const RECT& client, uint32_t** pixels)
{
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = client.right;
    format.bmiHeader.biHeight = -client.bottom;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = bitmap ? static_cast<uint32_t*>(bits) : nullptr;
    return bitmap;
}

// The bitmaps made when there are none, and the image drawn when it is not
// yet; false without memory for them.
bool EnsureImage(HDC screen, const RECT& client, HistoryWindowRecord& record)
{
    if (!record.frameImage)
        record.frameImage = CreateCompatibleBitmap(screen, client.right, client.bottom);
    if (!record.chartImage)
        record.chartImage = MakeImage(screen, client, &record.imagePixels);
    if (!record.frameImage || !record.chartImage) {
        DropBitmaps(record);
        return false;
    }
    if (record.imageDrawn)
        return true;
    Surface image(screen, record.chartImage, record.font);
    if (!image.dc)
        return false;
    DrawImage(CanvasOf(image.dc, client, record, record.imagePixels), client, record);
    GdiFlush();
    record.imageDrawn = true;
    return true;
}

// The image and the readout composed in a frame and copied in one piece;
// without memory for them, drawn straight onto the screen instead.
LRESULT OnPaint(HWND chart, HistoryWindowRecord& record)
{
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(chart, &paint);
    RECT client;
    GetClientRect(chart, &client);
    const bool ready = client.right > 0 && client.bottom > 0 && EnsureImage(screen, client, record);
    {
        Surface frame(screen, ready ? record.frameImage : nullptr, record.font);
        Surface image(screen, record.chartImage, record.font);
        if (frame.dc && image.dc) {
            BitBlt(frame.dc, 0, 0, client.right, client.bottom, image.dc, 0, 0, SRCCOPY);
            DrawReadout(CanvasOf(frame.dc, client, record), record);
            if (GetFocus() == chart)
                DrawFocusRect(frame.dc, &client);
            BitBlt(screen, 0, 0, client.right, client.bottom, frame.dc, 0, 0, SRCCOPY);
        } else {
            HGDIOBJ previousFont = SelectObject(screen, record.font);
            const Canvas canvas = CanvasOf(screen, client, record);
            DrawImage(canvas, client, record);
            DrawReadout(canvas, record);
            SelectObject(screen, previousFont);
        }
    }
    EndPaint(chart, &paint);
    return 0;
}

// The marked day changed: the summary says which, the readout moves.
void Mark(HistoryWindowRecord& record, int32_t marked)
{
    if (marked < 0 || marked == record.view.marked)
        return;
    record.view.marked = marked;
    ShowReadout(record);
}

// The day under the pointer is marked. A move to where the pointer already
// was (Windows sends one when what is under it changes) marks nothing, so a
// day marked by the keys stays until the mouse really moves.
LRESULT OnMouseMove(HistoryWindowRecord& record, LPARAM lParam)
{
    if (lParam == record.pointer)
        return 0;
    record.pointer = lParam;
    const PlotPlace& plot = record.plot;
    const ui::HistoryView& view = record.view;
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    if (!plot.drawn || x < plot.left || x > plot.right)
        return 0;
    const int32_t day = ui::XToDay(x, view.points[0].day, view.points[view.count - 1].day, plot.left, plot.right);
    Mark(record, static_cast<int32_t>(ui::PointNearestDay(view.points, view.count, day)));
    return 0;
}

LRESULT OnButtonDown(HistoryWindowRecord& record, LPARAM lParam)
{
    SetFocus(record.chart);
    record.pointer = -1;
    return OnMouseMove(record, lParam);
}

LRESULT OnKeyDown(HistoryWindowRecord& record, WPARAM key)
{
    ui::MarkMove move;
    switch (key) {
    case VK_LEFT: move = ui::MarkMove::EARLIER_DAY; break;
    case VK_RIGHT: move = ui::MarkMove::LATER_DAY; break;
    case VK_PRIOR: move = ui::MarkMove::EARLIER_MONTH; break;
    case VK_NEXT: move = ui::MarkMove::LATER_MONTH; break;
    case VK_HOME: move = ui::MarkMove::FIRST_DAY; break;
    case VK_END: move = ui::MarkMove::LAST_DAY; break;
    default: return 0;
    }
    Mark(record, ui::MovedMark(record.view, move));
    return 0;
}

// While the answer is awaited the pointer shows that work goes on.
LRESULT OnSetCursor(HWND chart, const HistoryWindowRecord& record, WPARAM wParam, LPARAM lParam)
{
    if (!record.view.loading || LOWORD(lParam) != HTCLIENT)
        return DefWindowProcA(chart, WM_SETCURSOR, wParam, lParam);
    SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING));
    return TRUE;
}

LRESULT OnSize(HistoryWindowRecord& record)
{
    DropBitmaps(record);
    InvalidateRect(record.chart, nullptr, FALSE);
    return 0;
}

LRESULT OnFocus(HWND chart)
{
    InvalidateRect(chart, nullptr, FALSE);
    return 0;
}

// The record comes with WM_NCCREATE; nothing before it needs one.
LRESULT OnNcCreate(HWND chart, WPARAM wParam, LPARAM lParam)
{
    auto* record = static_cast<HistoryWindowRecord*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    record->chart = chart;
    SetWindowLongPtrA(chart, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    return DefWindowProcA(chart, WM_NCCREATE, wParam, lParam);
}

LRESULT OnDestroy(HistoryWindowRecord& record)
{
    DropBitmaps(record);
    return 0;
}

LRESULT CALLBACK HistoryChartProc(HWND chart, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        return OnNcCreate(chart, wParam, lParam);
    auto* record = reinterpret_cast<HistoryWindowRecord*>(GetWindowLongPtrA(chart, GWLP_USERDATA));
    if (!record)
        return DefWindowProcA(chart, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: return OnPaint(chart, *record);
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_SIZE: return OnSize(*record);
    case WM_SETCURSOR: return OnSetCursor(chart, *record, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(*record, lParam);
    case WM_LBUTTONDOWN: return OnButtonDown(*record, lParam);
    case WM_KEYDOWN: return OnKeyDown(*record, wParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocus(chart);
    case WM_DESTROY: return OnDestroy(*record);
    }
    return DefWindowProcA(chart, message, wParam, lParam);
}

}  // namespace

void RegisterHistoryChart(HINSTANCE instance)
{
    WNDCLASSEXA chartClass = {};
    chartClass.cbSize = sizeof chartClass;
    chartClass.lpfnWndProc = HistoryChartProc;
    chartClass.hInstance = instance;
    chartClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    chartClass.lpszClassName = HISTORY_CHART_CLASS;
    RegisterClassExA(&chartClass);
}

void ShowReadout(HistoryWindowRecord& record)
{
    char summary[ui::CHART_SUMMARY_CAPACITY];
    ui::ComposeChartSummary(record.view, summary);
    SetWindowTextA(record.chart, summary);
    InvalidateRect(record.chart, nullptr, FALSE);
}

void ShowChart(HistoryWindowRecord& record)
{
    record.imageDrawn = false;
    record.plot.drawn = false;
    ShowReadout(record);
}
