#pragma once
// What the board and the rules are made of: the two sides, the code each point holds, the
// points with their rows, columns and edges, and the cell a point is drawn in.

#include <array>
#include <cstdint>

namespace kalmiro {

enum Side : int { kBlack = 0, kWhite = 1 };
constexpr Side Opponent(Side side) { return side == kBlack ? kWhite : kBlack; }
// A side as words say it: "Black", "White".
inline constexpr const char* kSideName[2] = {"Black", "White"};

// The code a point holds.
namespace code {
constexpr int kEmpty = 0;
constexpr int kEmptied = 7;  // stone just captured; playable, and a take-back puts it back
constexpr int kBlack = 10;
constexpr int kWhite = 20;
constexpr int kKo = 44;
constexpr int kCounted = 88;
// Walk marks, added to a point's base code while groups and houses are explored by whole rows
// and columns: its column walked, its row walked, both.
constexpr int kColumnWalked = 1;
constexpr int kRowWalked = 2;
constexpr int kBothWalked = 4;
constexpr int StoneOf(Side side) { return side == Side::kWhite ? kWhite : kBlack; }
}  // namespace code

// A cell's top-left pixel.
struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};

constexpr int kPoints = 361;
// The code of every point; entry 0 is never read.
using BoardCodes = std::array<std::int16_t, kPoints + 1>;

// Point p = (row - 1) * 19 + column, rows from the top, columns from the left.
constexpr int RowOf(int p) { return (p - 1) / 19 + 1; }
constexpr int ColumnOf(int p) { return p - 19 * ((p - 1) / 19); }
constexpr int PointAt(int row, int column) { return (row - 1) * 19 + column; }

// The edge tests of the old program, by the point's number alone.
constexpr bool InRow1(int p) { return p < 20; }
constexpr bool InRow19(int p) { return p > 342; }
constexpr bool InColumn1(int p) { return p == 19 * (p / 19) + 1; }
constexpr bool InColumn19(int p) { return p == 19 * (p / 19); }

constexpr Cell CellOrigin(int p) { return {10 * ColumnOf(p) + 56, 10 * ((p - 1) / 19) + 11}; }

}  // namespace kalmiro
