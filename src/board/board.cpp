/*
 * Converts between board points, the ten-pixel cells they are drawn in and the keys that move a
 * cursor over them. StepCursor and WrappedSteps both treat a row or column as a ring of 19, so the
 * keys from CursorKeysToward, fed to StepCursor in turn, end on the wanted point. No state is kept
 * here; the caller holds the cursor.
 */
#include "board/board.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kalmiro {

// A row adds 19 and a column 1: the centre cell (156, 101) gives 171 + 10 = 181.
int BoardIndex(int x, int y) {
    return static_cast<int>(std::lround((y - 11) * 19 / 10.0 + (x - 56) / 10.0));
}

bool IsStarPoint(int p) { return std::find(std::begin(kStarPoints), std::end(kStarPoints), p) != std::end(kStarPoints); }

void EmptyPointDrawing(Platform& platform, Cell cell) {
    const int x = cell.x, y = cell.y;
    // The lines cross at (x + 4, y + 4); edge cells draw only the inward half, so nothing sticks
    // out past the border.
    platform.DrawLine(x == 66 ? 70 : x, y + 4, x == 246 ? 250 : x + 8, y + 4, 3);
    platform.DrawLine(x + 4, y == 11 ? 15 : y, x + 4, y == 191 ? 195 : y + 8, 3);
    const bool starColumn = x == 96 || x == 156 || x == 216;
    const bool starRow = y == 41 || y == 101 || y == 161;
    if (starColumn && starRow) {
        platform.SetPixel(x + 3, y + 3, 3);
        platform.SetPixel(x + 3, y + 5, 3);
        platform.SetPixel(x + 5, y + 3, 3);
        platform.SetPixel(x + 5, y + 5, 3);
    }
}

bool StepCursor(int& x, int& y, Side side, const Key& key) {
    const CursorKeys& keys = kCursorKeys[side];
    if (key == keys.up) {
        y -= 10;
        if (y == 1) y = 191;
    } else if (key == keys.left) {
        x -= 10;
        if (x == 56) x = 246;
    } else if (key == keys.right) {
        x += 10;
        if (x == 256) x = 66;
    } else if (key == keys.down) {
        y += 10;
        if (y == 201) y = 11;
    } else {
        return false;
    }
    return true;
}

int CursorKeyIndex(Side side, const Key& key) {
    const auto order = CursorKeyOrder(side);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (key == order[i]) return static_cast<int>(i);
    return -1;
}

int WrappedSteps(int from, int to) {
    int d = to - from;
    // Nineteen is odd, so two ways never tie: from 2 to 18 is 16, and 16 - 19 = -3 is shorter.
    if (d > 9) d -= 19;
    if (d < -9) d += 19;
    return d;
}

std::vector<Key> CursorKeysToward(Side side, int from, int to) {
    const CursorKeys& k = kCursorKeys[side];
    const int across = WrappedSteps(ColumnOf(from), ColumnOf(to));
    const int down = WrappedSteps(RowOf(from), RowOf(to));
    std::vector<Key> keys;
    for (int i = 0; i < std::abs(across); ++i) keys.emplace_back(across > 0 ? k.right : k.left);
    for (int i = 0; i < std::abs(down); ++i) keys.emplace_back(down > 0 ? k.down : k.up);
    return keys;
}

int PointNearest(double x, double y) {
    // The crossings lie ten pixels apart from point 1's at (70, 15), four in from its cell.
    const Cell first = CellOrigin(1);
    // The floor keeps out pixels left of the board: x = 60 gives -0.5, floored to -1 and so column
    // 0, where truncation would give column 1.
    const int column = static_cast<int>(std::floor((x - (first.x + 4)) / 10 + 0.5)) + 1;
    const int row = static_cast<int>(std::floor((y - (first.y + 4)) / 10 + 0.5)) + 1;
    if (column < 1 || column > 19 || row < 1 || row > 19) return 0;
    return PointAt(row, column);
}

void WriteAt(Platform& platform, int row, int column, std::string_view text, bool lineEnd) {
    platform.SetTextPosition(row, column);
    platform.WriteText(text, lineEnd);
}

std::string VertexName(int point) {
    // Point 61, row 4 and column 4, becomes "D16".
    return std::string(1, kVertexColumns[ColumnOf(point) - 1]) + std::to_string(20 - RowOf(point));
}

}  // namespace kalmiro
