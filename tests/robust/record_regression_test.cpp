// Files that once made the game lose a later game, found by the record fuzzer.

#include <gtest/gtest.h>

#include "record/gibo.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro {
namespace {

// A finished even game with no moves whose last entry, long after the end marker, holds `stale`.
std::string RecordWithStaleEntry(const std::string& stale) {
    Gibo gibo;
    gibo.Name = {"OLD", "FILE"};
    gibo.ResultCode = "WB";
    gibo.ResultMessage = "WHITE's Bool-Gye Seung !!!....          ";
    gibo.Entries.assign(kRecordLines - 1, 0.0f);
    gibo.Entries[0] = kEndMarker;
    return WriteGibo(gibo) + stale + "\r\n";
}

// Entries after the end marker are never replayed but stay in the record, so the next game's
// file holds them again: whatever the reader takes, the writer must write readably.
TEST(RecordRegression, AnyNumberTheReaderTakesWritesBackReadably) {
    for (const std::string stale : {" 123456789 ", " 10000000 ", " 9999999.9 ", " 0.00001 ", " 0.0000001 ",
                                    " 9999999 ", " 0.0001 ", " 361.2 ", " 000000000000000000000000012 "}) {
        SCOPED_TRACE(stale);
        std::string error;
        const auto loaded = ReadGibo(RecordWithStaleEntry(stale), &error);
        if (!loaded) {
            EXPECT_NE(error, "");
            continue;
        }
        const auto again = ReadGibo(WriteGibo(*loaded), &error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(WriteGibo(*again), WriteGibo(*loaded));
    }
}

using StaleRecord = test::InTempFolder;

// The whole way through the game: a record offered for replay with a stale entry of nine digits,
// then a new game saved; the new game's file must load.
TEST_F(StaleRecord, AGameSavedAfterAStrangeRecordWasOfferedStillLoads) {
    test::WriteFile("old.gib", RecordWithStaleEntry(" 123456789 "));
    const auto session = test::Play("keys 3\nline \"old.gib\"\nkeys SPACE\nkeys SPACE\n" + test::EvenGame() +
                                    test::MovesScript({181, 182}) +
                                    "keys ESC N Y Y\nline \"new.gib\"\nkeys SPACE 3\nline \"new.gib\"\n");
    std::string error;
    EXPECT_TRUE(ReadGibo(test::ReadFile("new.gib"), &error)) << error;
    EXPECT_EQ(SceneName(session->game.Scene), "LoadAndReplay");
    EXPECT_EQ(test::TextRow(session->platform.screen(), 1), "Put:[Space]   Auto:[A]   Goto-Menu:[ESC]");
}

}  // namespace
}  // namespace kalmiro
