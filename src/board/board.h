#pragma once
// The board on the screen: the point under a cell, the star points, the grid of an empty point,
// the players' cursor keys and the cursor's steps over the points. It knows the cells and the
// platform's drawing, nothing of a game: the game's own screen is game/screen.h.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/types.h"
#include "platform/platform.h"

namespace kalmiro {

// The point under a cell origin, rounded to the nearest whole number.
int BoardIndex(int x, int y);
inline int BoardIndex(Cell cell) { return BoardIndex(cell.x, cell.y); }

constexpr int kStarPoints[9] = {61, 67, 73, 175, 181, 187, 289, 295, 301};
bool IsStarPoint(int p);

constexpr Cell kCentreCell{156, 101};

// The grid of an emptied cell (all colour 0), clipped at the board's border lines, with the
// star dots on a star point.
void EmptyPointDrawing(Platform& platform, Cell cell);

// Each player's cursor keys, for play and for the counting alike.
struct CursorKeys {
    const char* up;
    const char* left;
    const char* right;
    const char* down;
};
constexpr CursorKeys kCursorKeys[2] = {{"W", "A", "S", "Z"}, {"8", "4", "6", "2"}};
// `side`'s cursor keys in the order up, left, right, down.
constexpr std::array<const char*, 4> CursorKeyOrder(Side side) {
    const CursorKeys& k = kCursorKeys[side];
    return {k.up, k.left, k.right, k.down};
}
// The index of `key` among `side`'s cursor keys in that order; -1 for none.
int CursorKeyIndex(Side side, const Key& key);

// One step of the cursor cell (x, y) when `key` is one of `side`'s cursor keys; past an edge it
// comes in again at the opposite edge of the same row or column. False, and the cell unmoved,
// for any other key. Nothing is drawn.
bool StepCursor(int& x, int& y, Side side, const Key& key);

// The shortest signed way from `from` to `to` on a line of 19 that wraps at its ends, as the
// cursor does.
int WrappedSteps(int from, int to);

// The keys that take the cursor from point `from` to point `to` the shortest way, across first
// and then down, with `side`'s own keys: how the engine opponent and a tap on the page steer.
std::vector<Key> CursorKeysToward(Side side, int from, int to);

// The point whose crossing is nearest to pixel (x, y) of the screen, a half rounded up; 0 off
// the board. A tap on the page takes this point.
int PointNearest(double x, double y);

// A point as Go players and GTP write it: the column's letter (A to T, no I), the row counted
// from the bottom: "D4", "Q16".
inline constexpr std::string_view kVertexColumns = "ABCDEFGHJKLMNOPQRST";
std::string VertexName(int point);

// Writes a text at a row and column.
void WriteAt(Platform& platform, int row, int column, std::string_view text, bool lineEnd = false);

}  // namespace kalmiro
