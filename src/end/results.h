#pragma once
// How a game can end, as the game writes it on the message row and into the record: the result
// codes and messages, and White's komi. The SGF converter reads and writes the same.

namespace kalmiro {

// White's komi, counted, and as the screen, an SGF file and an engine are told it.
inline constexpr float kKomi = 5.5f;
inline constexpr char kKomiText[] = "5.5";

struct ResultForm {
    const char* code;
    const char* message;
};
// Indexed by the winner.
inline constexpr ResultForm kResigned[2] = {{"BB", "BLACK's Bool-Gye Seung !!!....          "},
                                            {"WB", "WHITE's Bool-Gye Seung !!!....          "}};
// Indexed by the winner: Black wins when White's time ran out.
inline constexpr ResultForm kOnTime[2] = {{"WT", "WHITE's Time-Over Pae !!!....           "},
                                          {"BT", "BLACK's Time-Over Pae !!!....           "}};
// A count's message is the winner, the margin as a number is written, and the tail.
struct CountForm {
    const char* code;
    const char* winner;
    const char* tail;
};
inline constexpr CountForm kCounted[2] = {{"BC", "BLACK's ", " Jib SEUNG !!!...."},
                                          {"WC", "WHITE's ", " JIB SEUNG !!!...."}};

}  // namespace kalmiro
