// Drawing tables: the cells of the rows a line of their story shows, with
// their fills, edges and composed text.
#include "OutputRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Styles.h"
#include "Tables.h"
#include "TextModel.h"

namespace output {

namespace {

// Draws a run of table rows with cairo, cell by cell. DrawTableRows first works out the column
// edges and the row tops it needs, then visits the cells that start in those rows and paints the
// fill, the text through DrawStoryText and last the edges. Fill and edge settings come from the
// merged attributes of the cell's style, with defaults where an attribute is absent. The context's
// source colour and line width are left changed.
constexpr double kDefaultStroke = 0.5;
constexpr double kLargestWidth = 1e6;
constexpr double kLargestStroke = 1000;
// Cell-style attributes the drawing reads: fill colour and tint, and per
// edge (left, top, right, bottom) the stroke weight, colour and tint.
constexpr uint32 kFillColor = 0xB63D;
constexpr uint32 kFillTint = 0xB63E;
// Indexed like `ends` in DrawEdges. The IDs are not in ascending order; sorting them would swap
// the top and right edges.
constexpr uint32 kEdgeWeight[4] = {0xB645, 0xB647, 0xB646, 0xB648};
constexpr uint32 kEdgeColor[4] = {0xB649, 0xB64A, 0xB64B, 0xB64C};
constexpr uint32 kEdgeTint[4] = {0xB6A8, 0xB6AA, 0xB6A9, 0xB6AB};

// Falls back for NaN and infinite values too, which keeps them out of the coordinates and widths
// given to cairo.
PMReal RealOr(const AttributeBossList& a, uint32 cls, PMReal otherwise) {
    const AttrValue* v = a.FindValue(ClassID(cls));
    return v && std::isfinite(v->GetReal()) ? v->GetReal() : otherwise;
}

// The cell's edges: each in its own weight, colour and tint, else a thin
// black line.
void DrawEdges(cairo_t* cr, IDataBase* db, const AttributeBossList& a, double x, double y, double w, double h,
               PMReal alpha) {
    const double ends[4][4] = {{x, y, x, y + h}, {x, y, x + w, y}, {x + w, y, x + w, y + h}, {x, y + h, x + w, y + h}};
    for (int e = 0; e < 4; ++e) {
        const double weight = std::clamp<double>(RealOr(a, kEdgeWeight[e], kDefaultStroke), 0, kLargestStroke);
        const AttrValue* color = a.FindValue(ClassID(kEdgeColor[e]));
        double rgb[3] = {0, 0, 0};
        // A zero weight or a valid colour that cannot be resolved skips the edge; a missing or
        // invalid colour leaves it black.
        if (weight <= 0 || (color && color->GetUID().IsValid() &&
                            !ResolveColor(db, color->GetUID(), RealOr(a, kEdgeTint[e], 100), rgb)))
            continue;
        cairo_move_to(cr, ends[e][0], ends[e][1]);
        cairo_line_to(cr, ends[e][2], ends[e][3]);
        cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
        cairo_set_line_width(cr, weight);
        cairo_stroke(cr);
    }
}

}  // namespace

void DrawTableRows(cairo_t* cr, const UIDRef& table, int32 firstRow, int32 endRow, double x, double y, PMReal alpha) {
    const int32 rows = HostTables::GetRowCount(table), columns = HostTables::GetColumnCount(table);
    // The range is half-open and cut to the table, so a negative start or an end past the last row
    // is accepted.
    firstRow = std::max<int32>(firstRow, 0);
    endRow = std::min(endRow, rows);
    if (firstRow >= endRow || columns <= 0) return;
    IDataBase* db = table.GetDataBase();
    // Ends up with columns + 1 entries: widths 50 and 60 from x = 10 give 10, 60, 120, so a cell
    // spanning both columns is 120 - 10 = 110 wide.
    std::vector<double> left{x};
    for (int32 c = 0; c < columns; ++c)
        left.push_back(left.back() + std::min<double>(HostTables::GetColumnWidth(table, c), kLargestWidth));
    // Row tops from the first row drawn down to the last row a cell that
    // starts in them spans.
    int32 lowest = endRow;
    for (int32 r = firstRow; r < endRow; ++r)
        for (int32 c = 0; c < columns; ++c) {
            TableArea area;
            // The bottom is one past the cell's last row: when rows 2 and 3 are drawn, a cell that
            // starts in row 3 and spans three rows has bottom 6, so the tops must be known up to
            // index 6.
            if (HostTables::IsCellAnchor(table, r, c) && HostTables::GetCellArea(table, r, c, &area))
                lowest = std::max(lowest, area.bottom);
        }
    std::vector<double> top(static_cast<size_t>(rows) + 1, y);
    for (int32 r = firstRow; r < lowest; ++r)
        top[static_cast<size_t>(r) + 1] = top[static_cast<size_t>(r)] + HostTables::GetRowHeight(table, r);
    for (int32 r = firstRow; r < endRow; ++r)
        for (int32 c = 0; c < columns; ++c) {
            TableArea area;
            // Positions covered by another cell's span are skipped, and a cell that starts above
            // firstRow is not drawn in this run.
            if (!HostTables::IsCellAnchor(table, r, c) || !HostTables::GetCellArea(table, r, c, &area)) continue;
            const double cx = left[static_cast<size_t>(area.left)], cy = top[static_cast<size_t>(area.top)];
            const double cw = left[static_cast<size_t>(area.right)] - cx,
                         ch = top[static_cast<size_t>(area.bottom)] - cy;
            const UID style = HostTables::GetCellStyle(table, r, c);
            const AttributeBossList a =
                style.IsValid() ? HostTextStyles::GetMergedAttributes(UIDRef(db, style)) : AttributeBossList();
            const AttrValue* fill = a.FindValue(ClassID(kFillColor));
            double rgb[3];
            if (fill && ResolveColor(db, fill->GetUID(), RealOr(a, kFillTint, 100), rgb) && cw > 0 && ch > 0) {
                cairo_rectangle(cr, cx, cy, cw, ch);
                cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
                cairo_fill(cr);
            }
            // The text, set in the cell less its insets, clipped to the cell.
            const TableTextRange text = HostTables::GetCellText(table, r, c);
            if (text.story.GetDataBase() && text.length > 0 && cw > 0 && ch > 0) {
                PMReal insets[4];
                HostTables::GetCellInsets(table, r, c, insets);
                textsetter::ColumnGeometry g;
                g.left = cx + insets[0];
                g.top = cy + insets[1];
                // Insets larger than the cell leave a width of zero: 6 less 4 and 4 gives 0, not
                // -2.
                g.width = std::max<double>(0, cw - insets[0] - insets[2]);
                g.height = std::max<double>(0, ch - insets[1] - insets[3]);
                // Saving and restoring confines the clip to the text. Edges are stroked centred on
                // the cell's border, so a clip still in force would cut off their outer half.
                cairo_save(cr);
                cairo_rectangle(cr, cx, cy, cw, ch);
                cairo_clip(cr);
                cairo_new_path(cr);
                DrawStoryText(cr, text.story, kInvalidUID, g, alpha);
                cairo_restore(cr);
            }
            // Comes after the fill and the text so that neither covers the cell's own lines.
            DrawEdges(cr, db, a, cx, cy, cw, ch, alpha);
        }
}

}  // namespace output
