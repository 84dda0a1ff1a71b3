// The chart of the rate history window, drawn with GDI into a bitmap the size
// of the control and copied in one piece, so resizing or uncovering it never
// flickers. Colours are the system's: the window's background and text, the
// selection colour for the line and its marked points, and grid lines mixed
// from the first two. Every size follows the window's DPI.
#include <initializer_list>

#include "ui/history/chart_axis.h"
#include "ui/history/chart_texts.h"
#include "ui/history/history_chart_win32.h"
#include "ui/history/history_record_win32.h"
#include "ui/layout.h"

namespace {

// At 96 DPI.
constexpr int32_t PADDING = 8;
constexpr int32_t GAP = 4;
constexpr int32_t LINE_WIDTH = 2;
constexpr int32_t MARK_RADIUS = 3;
// A grid line at most every this many text lines.
constexpr int32_t LINES_PER_INTERVAL = 3;

COLORREF Mix(COLORREF background, COLORREF ink, int inkQuarters)
{
    auto part = [&](int shift) {
        const int b = (background >> shift) & 0xFF;
        const int i = (ink >> shift) & 0xFF;
        return static_cast<COLORREF>((b * (4 - inkQuarters) + i * inkQuarters) / 4) << shift;
    };
    return part(0) | part(8) | part(16);
}

// The drawing surface of one paint and what it is drawn with.
struct Canvas {
    HDC dc;
    RECT area;  // inside the padding
    int32_t lineHeight;
    COLORREF text, background, highlight;
    UINT dpi;
};

int32_t Scaled(const Canvas& canvas, int32_t value)
{
    return ui::ScaleForDpi(value, canvas.dpi);
}

void Text(const Canvas& canvas, const char* text, RECT box, UINT format)
{
    DrawTextA(canvas.dc, text, -1, &box, format | DT_SINGLELINE | DT_NOPREFIX);
}

int32_t TextWidth(const Canvas& canvas, const char* text)
{
    SIZE size = {};
    GetTextExtentPoint32A(canvas.dc, text, lstrlenA(text), &size);
    return size.cx;
}

// A marked point's label, centred over x but kept between left and right,
// its top at y, on the window's background so the line does not cross it.
void MarkLabel(const Canvas& canvas, const char* text, int32_t x, int32_t y, int32_t left, int32_t right)
{
    const int32_t width = TextWidth(canvas, text);
    int32_t start = x - width / 2;
    if (start + width > right)
        start = right - width;
    if (start < left)
        start = left;
    SetBkMode(canvas.dc, OPAQUE);
    Text(canvas, text, RECT{start, y, start + width, y + canvas.lineHeight}, DT_LEFT);
    SetBkMode(canvas.dc, TRANSPARENT);
}

void Mark(const Canvas& canvas, POINT at)
{
    const int32_t radius = Scaled(canvas, MARK_RADIUS);
    Ellipse(canvas.dc, at.x - radius, at.y - radius, at.x + radius + 1, at.y + radius + 1);
}

// The grid lines with their rates at the left; returns the plot's left edge.
int32_t DrawGrid(const Canvas& canvas, const ui::RateAxis& axis, int32_t top, int32_t bottom)
{
    int32_t widest = 0;
    for (uint32_t i = 0; i < axis.count; ++i) {
        const int32_t width = TextWidth(canvas, axis.labels[i]);
        widest = width > widest ? width : widest;
    }
    const int32_t left = canvas.area.left + widest + Scaled(canvas, GAP);
    HPEN pen = CreatePen(PS_SOLID, 1, Mix(canvas.background, canvas.text, 1));
    HGDIOBJ previous = SelectObject(canvas.dc, pen);
    for (uint32_t i = 0; i < axis.count; ++i) {
        const int32_t y = ui::RateToY(axis.values[i], axis, top, bottom);
        MoveToEx(canvas.dc, left, y, nullptr);
        LineTo(canvas.dc, canvas.area.right, y);
        const int32_t labelTop = y - canvas.lineHeight / 2;
        Text(canvas, axis.labels[i],
             RECT{canvas.area.left, labelTop, left - Scaled(canvas, GAP), labelTop + canvas.lineHeight}, DT_RIGHT);
    }
    SelectObject(canvas.dc, previous);
    DeleteObject(pen);
    return left;
}

void DrawSeries(const Canvas& canvas, const ui::HistoryView& view)
{
    const ui::ChartLabels labels = ui::ComposeChartLabels(view);
    const RECT& area = canvas.area;
    Text(canvas, labels.latest, area, DT_RIGHT | DT_TOP);

    // The plot: below the title line (and the top grid line's label, which
    // stands half a line above it), above the dates, with room for the
    // highest point's label above it and the lowest point's below it.
    const int32_t top = area.top + canvas.lineHeight * 3 / 2 + Scaled(canvas, GAP);
    const int32_t bottom = area.bottom - canvas.lineHeight - Scaled(canvas, GAP);
    const int32_t room = canvas.lineHeight + Scaled(canvas, MARK_RADIUS + GAP);
    double low = view.points[labels.lowest].rate;
    double high = view.points[labels.highest].rate;
    ui::WidenForLabels(&low, &high, bottom - top, room);
    const uint32_t intervals = static_cast<uint32_t>((bottom - top) / (LINES_PER_INTERVAL * canvas.lineHeight));
    const ui::RateAxis axis = ui::ChooseRateAxis(low, high, intervals);
    const int32_t left = DrawGrid(canvas, axis, top, bottom);
    const int32_t right = area.right;

    POINT points[ui::HISTORY_POINT_CAPACITY];
    const int32_t firstDay = view.points[0].day;
    const int32_t lastDay = view.points[view.count - 1].day;
    for (uint32_t i = 0; i < view.count; ++i)
        points[i] = POINT{ui::DayToX(view.points[i].day, firstDay, lastDay, left, right),
                          ui::RateToY(view.points[i].rate, axis, top, bottom)};
    HPEN pen = CreatePen(PS_SOLID, Scaled(canvas, LINE_WIDTH), canvas.highlight);
    HBRUSH brush = CreateSolidBrush(canvas.highlight);
    HGDIOBJ previousPen = SelectObject(canvas.dc, pen);
    HGDIOBJ previousBrush = SelectObject(canvas.dc, brush);
    if (view.count > 1)
        Polyline(canvas.dc, points, static_cast<int>(view.count));
    for (uint32_t i : {labels.lowest, labels.highest, view.count - 1})
        Mark(canvas, points[i]);
    SelectObject(canvas.dc, previousBrush);
    SelectObject(canvas.dc, previousPen);
    DeleteObject(brush);
    DeleteObject(pen);

    const POINT highest = points[labels.highest];
    const POINT lowest = points[labels.lowest];
    const int32_t offset = Scaled(canvas, MARK_RADIUS + GAP);
    MarkLabel(canvas, labels.high, highest.x, highest.y - offset - canvas.lineHeight, left, right);
    MarkLabel(canvas, labels.low, lowest.x, lowest.y + offset, left, right);
    const RECT dates = {left, bottom + Scaled(canvas, GAP), right, area.bottom};
    Text(canvas, labels.firstDate, dates, DT_LEFT);
    Text(canvas, labels.lastDate, dates, DT_RIGHT);
}

void Draw(HDC dc, const RECT& client, const HistoryWindowRecord& record)
{
    const int32_t padding = ui::ScaleForDpi(PADDING, record.dpi);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    const Canvas canvas = {
        dc,
        RECT{client.left + padding, client.top + padding, client.right - padding, client.bottom - padding},
        metrics.tmHeight,
        GetSysColor(COLOR_WINDOWTEXT),
        GetSysColor(COLOR_WINDOW),
        GetSysColor(COLOR_HIGHLIGHT),
        record.dpi};
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, canvas.text);
    SetBkColor(dc, canvas.background);
    SetBkMode(dc, TRANSPARENT);

    const ui::HistoryView& view = record.view;
    char title[ui::CHART_LINE_CAPACITY];
    ui::ComposeChartTitle(view, title);
    Text(canvas, title, canvas.area, DT_LEFT | DT_TOP);
    if (ui::ContentOf(view) == ui::ChartContent::SERIES) {
        DrawSeries(canvas, view);
        return;
    }
    char line[ui::CHART_LINE_CAPACITY];
    ui::ComposeStatusLine(view, line);
    Text(canvas, line, canvas.area, DT_CENTER | DT_VCENTER);
}

// The whole control drawn off screen, then copied; without memory for the
// bitmap, drawn straight onto the screen instead.
LRESULT OnPaint(HWND chart, const HistoryWindowRecord& record)
{
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(chart, &paint);
    RECT client;
    GetClientRect(chart, &client);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, client.right, client.bottom) : nullptr;
    HDC target = bitmap ? memory : screen;
    HGDIOBJ previousBitmap = bitmap ? SelectObject(memory, bitmap) : nullptr;
    HGDIOBJ previousFont = SelectObject(target, record.font);
    Draw(target, client, record);
    SelectObject(target, previousFont);
    if (bitmap) {
        BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previousBitmap);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    EndPaint(chart, &paint);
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

// The record comes with WM_NCCREATE; nothing before it needs one.
LRESULT OnNcCreate(HWND chart, WPARAM wParam, LPARAM lParam)
{
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(chart, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    return DefWindowProcA(chart, WM_NCCREATE, wParam, lParam);
}

LRESULT CALLBACK HistoryChartProc(HWND chart, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const HistoryWindowRecord*>(GetWindowLongPtrA(chart, GWLP_USERDATA));
    if (message == WM_NCCREATE)
        return OnNcCreate(chart, wParam, lParam);
    if (!record)
        return DefWindowProcA(chart, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: return OnPaint(chart, *record);
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_SETCURSOR: return OnSetCursor(chart, *record, wParam, lParam);
    }
    return DefWindowProcA(chart, message, wParam, lParam);
}

}  // namespace

void RegisterHistoryChart(HINSTANCE instance)
{
    WNDCLASSEXA chartClass = {};
    chartClass.cbSize = sizeof chartClass;
    chartClass.style = CS_HREDRAW | CS_VREDRAW;
    chartClass.lpfnWndProc = HistoryChartProc;
    chartClass.hInstance = instance;
    chartClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    chartClass.lpszClassName = HISTORY_CHART_CLASS;
    RegisterClassExA(&chartClass);
}
