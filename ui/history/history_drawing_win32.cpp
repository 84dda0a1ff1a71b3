// The rate history chart's drawing with GDI: the heading and notices, the
// axes, the series' line (into the image's own pixels when it has them),
// its labels, and the readout of the marked day. Colours are the system's:
// the window's background and text, the selection colour for the line and
// its marked points, and grid lines mixed from the first two. Every size
// follows the window's DPI.
#include "ui/history/history_drawing_win32.h"

#include <initializer_list>

#include "ui/history/chart_raster.h"
#include "ui/history/chart_texts.h"
#include "ui/history/history_placement.h"
#include "ui/layout.h"

namespace {

// At 96 DPI.
constexpr int32_t PADDING = 8;
constexpr int32_t GAP = 4;
constexpr int32_t LINE_WIDTH = 2;
constexpr int32_t MARK_RADIUS = 3;
constexpr int32_t READOUT_RADIUS = 4;
// A grid line at most every this many tenths of a text line.
constexpr int32_t TENTHS_PER_GRID_LINE = 25;
// The widest time label the ticks must leave room for.
constexpr char WIDEST_TIME_LABEL[] = "28 May";

int32_t Scaled(const HistoryWindowRecord& record, int32_t value)
{
    return ui::ScaleForDpi(value, record.dpi);
}

COLORREF Mix(COLORREF background, COLORREF ink, int inkQuarters)
{
    auto part = [&](int shift) {
        const int b = (background >> shift) & 0xFF;
        const int i = (ink >> shift) & 0xFF;
        return static_cast<COLORREF>((b * (4 - inkQuarters) + i * inkQuarters) / 4) << shift;
    };
    return part(0) | part(8) | part(16);
}

// A colour as a pixel of a 32-bit DIB: blue in the low byte.
uint32_t PixelOf(COLORREF colour)
{
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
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

// A label whose left edge is at x (kept between left and right), its top at
// y, on the window's background so the line does not cross it.
void Label(const Canvas& canvas, const char* text, int32_t x, int32_t y, int32_t left, int32_t right)
{
    const int32_t width = TextWidth(canvas, text);
    if (x + width > right)
        x = right - width;
    if (x < left)
        x = left;
    SetBkMode(canvas.dc, OPAQUE);
    Text(canvas, text, RECT{x, y, x + width, y + canvas.lineHeight}, DT_LEFT);
    SetBkMode(canvas.dc, TRANSPARENT);
}

void Dot(const Canvas& canvas, POINT at, int32_t radius)
{
    Ellipse(canvas.dc, at.x - radius, at.y - radius, at.x + radius + 1, at.y + radius + 1);
}

// A wide pen with flat ends and bevelled joins: round ones are drawn as
// polygons of their own at every point, which costs most of a long line.
HPEN MakePen(int width, COLORREF colour)
{
    if (width <= 1)
        return CreatePen(PS_SOLID, width, colour);
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, width, &brush, 0, nullptr);
}

// A pen and a brush selected for a while.
struct Ink {
    HDC dc;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ previousPen, previousBrush;

    Ink(HDC into, int width, COLORREF colour, bool fill)
        : dc(into), pen(MakePen(width, colour)), brush(fill ? CreateSolidBrush(colour) : nullptr)
    {
        previousPen = SelectObject(dc, pen);
        previousBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    }
    ~Ink()
    {
        SelectObject(dc, previousBrush);
        SelectObject(dc, previousPen);
        DeleteObject(pen);
        if (brush)
            DeleteObject(brush);
    }
};

// The grid lines with their rates at the left; returns the plot's left edge.
int32_t DrawRateAxis(const Canvas& canvas, const ui::RateAxis& axis, int32_t top, int32_t bottom)
{
    int32_t widest = 0;
    for (uint32_t i = 0; i < axis.count; ++i) {
        const int32_t width = TextWidth(canvas, axis.labels[i]);
        widest = width > widest ? width : widest;
    }
    const int32_t gap = Scaled(canvas.record, GAP);
    const int32_t left = canvas.area.left + widest + gap;
    Ink grid(canvas.dc, 1, Mix(canvas.background, canvas.text, 1), false);
    for (uint32_t i = 0; i < axis.count; ++i) {
        const int32_t y = ui::RateToY(axis.values[i], axis, top, bottom);
        MoveToEx(canvas.dc, left, y, nullptr);
        LineTo(canvas.dc, canvas.area.right, y);
        const int32_t labelTop = y - canvas.lineHeight / 2;
        Text(canvas, axis.labels[i], RECT{canvas.area.left, labelTop, left - gap, labelTop + canvas.lineHeight},
             DT_RIGHT);
    }
    return left;
}

// The time axis: a line under the plot, ticks with their labels below it.
void DrawTimeAxis(const Canvas& canvas, const PlotPlace& plot, int32_t firstDay, int32_t lastDay)
{
    const int32_t gap = Scaled(canvas.record, GAP);
    const int32_t spacing = TextWidth(canvas, WIDEST_TIME_LABEL) + 3 * gap;
    const ui::TimeAxis axis = ui::ChooseTimeAxis(firstDay, lastDay, plot.right - plot.left, spacing);
    Ink line(canvas.dc, 1, Mix(canvas.background, canvas.text, 2), false);
    MoveToEx(canvas.dc, plot.left, plot.bottom, nullptr);
    LineTo(canvas.dc, plot.right + 1, plot.bottom);
    for (uint32_t i = 0; i < axis.count; ++i) {
        const int32_t x = ui::DayToX(axis.days[i], firstDay, lastDay, plot.left, plot.right);
        MoveToEx(canvas.dc, x, plot.bottom, nullptr);
        LineTo(canvas.dc, x, plot.bottom + gap);
        const int32_t width = TextWidth(canvas, axis.labels[i]);
        Label(canvas, axis.labels[i], x - width / 2, plot.bottom + gap, canvas.area.left, canvas.area.right);
    }
}

// The title, the latest rate at its right when both fit, and the notices;
// returns the y below them.
int32_t DrawHeading(const Canvas& canvas, const ui::HistoryView& view)
{
    ui::ChartLine title;
    ui::ComposeChartTitle(view, title);
    Text(canvas, title, canvas.area, DT_LEFT | DT_TOP);
    int32_t y = canvas.area.top + canvas.lineHeight;
    if (ui::ContentOf(view) != ui::ChartContent::SERIES)
        return y;
    const ui::ChartLabels labels = ui::ComposeChartLabels(view);
    const int32_t room = canvas.area.right - canvas.area.left - 3 * Scaled(canvas.record, GAP);
    if (TextWidth(canvas, title) + TextWidth(canvas, labels.latest) <= room)
        Text(canvas, labels.latest, canvas.area, DT_RIGHT | DT_TOP);
    const ui::Notices notices = ui::ComposeNotices(view);
    for (uint32_t i = 0; i < notices.count; ++i, y += canvas.lineHeight)
        Text(canvas, notices.lines[i], RECT{canvas.area.left, y, canvas.area.right, y + canvas.lineHeight}, DT_LEFT);
    return y;
}

void DrawSeries(const Canvas& canvas, const ui::HistoryView& view, int32_t headingBottom, PlotPlace& plot)
{
    const ui::ChartLabels labels = ui::ComposeChartLabels(view);
    const int32_t gap = Scaled(canvas.record, GAP);
    // Below the heading (and the top grid line's label, which stands half a
    // line above it), above the time axis's labels, with room inside for the
    // highest point's label above it and the lowest point's below it.
    plot.top = headingBottom + canvas.lineHeight / 2 + gap;
    plot.bottom = canvas.area.bottom - canvas.lineHeight - gap;
    const int32_t height = plot.bottom - plot.top;
    const int32_t room = canvas.lineHeight + Scaled(canvas.record, MARK_RADIUS) + gap;
    const uint32_t lines = static_cast<uint32_t>(height * 10 / (TENTHS_PER_GRID_LINE * canvas.lineHeight));
    plot.axis =
        ui::ChooseRateAxis(view.points[labels.lowest].rate, view.points[labels.highest].rate, height, room, lines);
    plot.left = DrawRateAxis(canvas, plot.axis, plot.top, plot.bottom);
    plot.right = canvas.area.right;
    plot.drawn = true;
    const int32_t firstDay = view.points[0].day;
    const int32_t lastDay = view.points[view.count - 1].day;
    DrawTimeAxis(canvas, plot, firstDay, lastDay);

    auto place = [&](uint32_t i) {
        return POINT{ui::DayToX(view.points[i].day, firstDay, lastDay, plot.left, plot.right),
                     ui::RateToY(view.points[i].rate, plot.axis, plot.top, plot.bottom)};
    };
    {
        // The line, as few points as draw it: into the image's pixels, or
        // with GDI where there are none (a wide pen costs far more).
        Ink line(canvas.dc, 1, canvas.highlight, true);
        ui::PlotPoint* drawn = canvas.record.line;
        const ui::PlotArea area = {plot.left, plot.top, plot.right, plot.bottom};
        const uint32_t length = ui::PlotLine(view.points, view.count, plot.axis, area, drawn);
        if (canvas.raster.pixels) {
            GdiFlush();  // what GDI drew is in the pixels before they are written
            const ui::PlotArea clip = {canvas.area.left, canvas.area.top, canvas.area.right, canvas.area.bottom};
            ui::DrawPolyline(canvas.raster, drawn, length, Scaled(canvas.record, LINE_WIDTH), PixelOf(canvas.highlight),
                             clip);
        } else {
            constexpr uint32_t PIECE = 512;
            POINT piece[PIECE];
            for (uint32_t start = 0; start + 1 < length; start += PIECE - 1) {
                const uint32_t count = length - start < PIECE ? length - start : PIECE;
                for (uint32_t i = 0; i < count; ++i)
                    piece[i] = POINT{drawn[start + i].x, drawn[start + i].y};
                Polyline(canvas.dc, piece, static_cast<int>(count));
            }
        }
        for (uint32_t i : {labels.lowest, labels.highest, view.count - 1})
            Dot(canvas, place(i), Scaled(canvas.record, MARK_RADIUS));
    }
    const POINT highest = place(labels.highest);
    const POINT lowest = place(labels.lowest);
    const int32_t offset = Scaled(canvas.record, MARK_RADIUS) + gap;
    Label(canvas, labels.high, highest.x - TextWidth(canvas, labels.high) / 2, highest.y - offset - canvas.lineHeight,
          plot.left, plot.right);
    Label(canvas, labels.low, lowest.x - TextWidth(canvas, labels.low) / 2, lowest.y + offset, plot.left, plot.right);
}

}  // namespace

Canvas CanvasOf(HDC dc, const RECT& client, HistoryWindowRecord& record, uint32_t* pixels)
{
    const int32_t padding = Scaled(record, PADDING);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    return Canvas{dc,
                  RECT{client.left + padding, client.top + padding, client.right - padding, client.bottom - padding},
                  metrics.tmHeight,
                  GetSysColor(COLOR_WINDOWTEXT),
                  GetSysColor(COLOR_WINDOW),
                  GetSysColor(COLOR_HIGHLIGHT),
                  record,
                  ui::Raster{pixels, client.right, client.bottom}};
}

// The chart without the readout: the heading, then the series or the line
// that says why there is none.
void DrawImage(const Canvas& canvas, const RECT& client, HistoryWindowRecord& record)
{
    FillRect(canvas.dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(canvas.dc, canvas.text);
    SetBkColor(canvas.dc, canvas.background);
    SetBkMode(canvas.dc, TRANSPARENT);
    record.plot.drawn = false;
    const int32_t headingBottom = DrawHeading(canvas, record.view);
    if (ui::ContentOf(record.view) == ui::ChartContent::SERIES) {
        DrawSeries(canvas, record.view, headingBottom, record.plot);
        return;
    }
    ui::ChartLine line;
    ui::ComposeStatusLine(record.view, line);
    Text(canvas, line, canvas.area, DT_CENTER | DT_VCENTER);
}

// The marked day: a line across the plot, its point, and its readout beside
// it, never over the point and inside the plot.
void DrawReadout(const Canvas& canvas, const HistoryWindowRecord& record)
{
    const ui::HistoryView& view = record.view;
    const PlotPlace& plot = record.plot;
    const ui::Readout readout = ui::ComposeReadout(view);
    if (!plot.drawn || readout.count == 0)
        return;
    const HistoryPoint& point = view.points[view.marked];
    const POINT at = {ui::DayToX(point.day, view.points[0].day, view.points[view.count - 1].day, plot.left, plot.right),
                      ui::RateToY(point.rate, plot.axis, plot.top, plot.bottom)};
    const int32_t radius = Scaled(record, READOUT_RADIUS);
    const int32_t gap = Scaled(record, GAP);
    {
        Ink line(canvas.dc, 1, Mix(canvas.background, canvas.text, 3), false);
        MoveToEx(canvas.dc, at.x, plot.top, nullptr);
        LineTo(canvas.dc, at.x, plot.bottom);
    }
    {
        Ink ring(canvas.dc, Scaled(record, LINE_WIDTH), canvas.text, false);
        Dot(canvas, at, radius);
    }
    int32_t width = 0;
    for (uint32_t i = 0; i < readout.count; ++i) {
        const int32_t line = TextWidth(canvas, readout.lines[i]);
        width = line > width ? line : width;
    }
    width += 2 * gap;
    const int32_t height = static_cast<int32_t>(readout.count) * canvas.lineHeight + 2 * gap;
    const ui::Box box = ui::PlaceReadout(at.x, at.y, radius + gap, width, height,
                                         ui::Box{plot.left, plot.top, plot.right, plot.bottom});
    {
        Ink frame(canvas.dc, 1, Mix(canvas.background, canvas.text, 2), false);
        HGDIOBJ previous = SelectObject(canvas.dc, GetSysColorBrush(COLOR_INFOBK));
        Rectangle(canvas.dc, box.left, box.top, box.right, box.bottom);
        SelectObject(canvas.dc, previous);
    }
    SetTextColor(canvas.dc, GetSysColor(COLOR_INFOTEXT));
    for (uint32_t i = 0; i < readout.count; ++i) {
        const int32_t y = box.top + gap + static_cast<int32_t>(i) * canvas.lineHeight;
        Text(canvas, readout.lines[i], RECT{box.left + gap, y, box.right - gap, y + canvas.lineHeight}, DT_LEFT);
    }
    SetTextColor(canvas.dc, canvas.text);
}
