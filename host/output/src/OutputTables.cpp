// Drawing tables: their cells as boxes with their text, in the room the
// composition gives them below the text of their line.
#include "OutputRender.h"

#include <algorithm>
#include <vector>

#include "Tables.h"
#include "TextModel.h"

namespace output {

namespace {

// Room between a cell's edges and its text (points).
constexpr double kCellInset = 4;
constexpr double kCellStroke = 0.5;
constexpr double kLargestWidth = 1e6;

// One line per paragraph, clipped to the cell.
void DrawCellText(cairo_t* cr, const TableTextRange& text, double size, double x, double y, double w, double h) {
    if (!text.story.GetDataBase() || text.length <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, 0, 0, 0);
    double baseline = y + kCellInset + size;
    int32 start = text.start;
    const int32 end = text.start + text.length;
    while (start <= end) {
        int32 stop = start;
        while (stop < end && HostText::GetChar(text.story, stop) != TextChars::kParagraphEnd) ++stop;
        std::string line;
        const WideString piece = HostText::GetText(text.story, start, stop - start);
        for (UTF32TextChar c : piece.GetText())
            if (c >= 0x20) line += WideString(std::u32string(1, c)).GetUTF8String();
        cairo_move_to(cr, x + kCellInset, baseline);
        cairo_show_text(cr, line.c_str());
        baseline += size * 1.2;
        start = stop + 1;
    }
    cairo_restore(cr);
}

}  // namespace

void DrawTable(cairo_t* cr, const UIDRef& table, double x, double y, PMReal alpha) {
    const int32 rows = HostTables::GetRowCount(table), columns = HostTables::GetColumnCount(table);
    if (rows <= 0 || columns <= 0) return;
    std::vector<double> left{x};
    for (int32 c = 0; c < columns; ++c)
        left.push_back(left.back() + std::min<double>(HostTables::GetColumnWidth(table, c), kLargestWidth));
    std::vector<double> top{y};
    for (PMReal h : HostTables::GetRowHeights(table)) top.push_back(top.back() + h);
    cairo_save(cr);
    cairo_push_group(cr);
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < columns; ++c) {
            TableArea area;
            if (!HostTables::IsCellAnchor(table, r, c) || !HostTables::GetCellArea(table, r, c, &area)) continue;
            const double cx = left[static_cast<size_t>(area.left)], cy = top[static_cast<size_t>(area.top)];
            const double cw = left[static_cast<size_t>(area.right)] - cx,
                         ch = top[static_cast<size_t>(area.bottom)] - cy;
            cairo_rectangle(cr, cx, cy, cw, ch);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, kCellStroke);
            cairo_stroke(cr);
            DrawCellText(cr, HostTables::GetCellText(table, r, c), HostTables::GetCellPointSize(table, r, c), cx, cy,
                         cw, ch);
        }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace output
