// The rate history chart's drawing (Windows only): the image of the chart
// (everything but the readout) and the readout drawn over it, onto a canvas.
#ifndef KELVIX_UI_HISTORY_DRAWING_WIN32_H
#define KELVIX_UI_HISTORY_DRAWING_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ui/history/chart_raster.h"
#include "ui/history/history_record_win32.h"

// The drawing surface of one drawing and what it is drawn with; its pixels
// when it is the image (a DIB section), for the line.
struct Canvas {
    HDC dc;
    RECT area;  // inside the padding
    int32_t lineHeight;
    COLORREF text, background, highlight;
    HistoryWindowRecord& record;
    ui::Raster raster;
};

// The canvas of a device context the size of client; pixels: its pixels
// when it is a 32-bit DIB section of that size, rows from the top.
Canvas CanvasOf(HDC dc, const RECT& client, HistoryWindowRecord& record, uint32_t* pixels = nullptr);

// The chart without the readout: the heading, then the series or the line
// that says why there is none. Notes in record.plot where the series went.
void DrawImage(const Canvas& canvas, const RECT& client, HistoryWindowRecord& record);

// The marked day: a line across the plot, its point, and its readout beside
// it, never over the point and inside the plot.
void DrawReadout(const Canvas& canvas, const HistoryWindowRecord& record);

#endif
