// What reading and converting the largest SGF files costs in memory: a few times the file,
// however it is made. Every allocation of this test program is counted, so the most held at
// once while a file is read can be compared with the file's size.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "sgf/convert.h"
#include "sgf/sgf.h"
#include "sgf/tygem.h"

namespace {

std::atomic<std::size_t> held = 0;
std::atomic<std::size_t> most = 0;

void* Take(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    const std::size_t now = held += malloc_usable_size(block);
    if (now > most) most = now;
    return block;
}

void Give(void* block) noexcept {
    if (!block) return;
    held -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }

namespace kalmiro::sgf {
namespace {

// The most held at once while `work` runs, beyond what was held before it.
template <typename Work>
std::size_t MostHeldBy(Work work) {
    const std::size_t before = held;
    most = held.load();
    work();
    return most - before;
}

// Files just under the 4 MiB the game reads, each as dense in what the reader keeps as a file
// can be: every byte a node, a pass in every four, a value in every two, many properties in
// every node (a move of each colour among them, refused), and rectangles of the whole board
// that would each name 361 stones (refused at the second), and a bracket to mend in every two.
TEST(SgfMemory, ALargeFileCostsAFewTimesItsSize) {
    constexpr std::size_t kLargest = (4 << 20) - 16;
    constexpr std::size_t kBytesPerByte = 64;
    auto filled = [&](const std::string& head, const std::string& each) {
        std::string text = head;
        while (text.size() + each.size() < kLargest) text += each;
        return text + ")";
    };
    // The same as an editor saves it in UTF-16: read as the UTF-8 of its text.
    auto utf16 = [](const std::string& ascii) {
        std::string text = "\xFF\xFE";
        for (char c : ascii) text += std::string{c, '\0'};
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        bool refused;
    };
    const Case kCases[] = {
        {"nodes without properties", filled("(;", ";"), false},
        {"passes", filled("(;RE[B+R]", ";B[];W[]"), false},
        {"empty values", filled("(;C", "[]"), false},
        {"nodes of 26 properties",
         filled("(;", "A[]B[]C[]D[]E[]F[]G[]H[]I[]J[]K[]L[]M[]N[]O[]P[]Q[]R[]S[]T[]U[]V[]W[]X[]Y[]Z[];"), true},
        {"variations", filled("(;B[aa]", "(;W[bb])"), false},
        {"rectangles of the whole board", filled("(;AB", "[aa:ss]"), true},
        // Read twice, the second time taking each ']' as text.
        {"brackets without their backslash",
         [&] {
             std::string text = filled("(;C[", "]:");
             return text.insert(text.size() - 1, "]");
         }(),
         false},
        {"nodes without properties in UTF-16", utf16(filled("(;", ";").substr(0, kLargest / 2 - 2) + ")"), false},
        // Each unit of Hangul three bytes of UTF-8.
        {"Hangul in UTF-16",
         [&] {
             std::string text = utf16("(;C[");
             while (text.size() + 8 < kLargest) text += "\x5C\xD5";
             return text + utf16("])").substr(2);
         }(),
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::size_t reading = MostHeldBy([&] { Parse(c.text); });
        EXPECT_LE(reading, kBytesPerByte * c.text.size());
        const std::size_t converting = MostHeldBy([&] {
            try {
                SgfToGibo(c.text, nullptr);
                EXPECT_FALSE(c.refused);
            } catch (const Error& e) {
                EXPECT_TRUE(c.refused) << e.what();
            }
        });
        EXPECT_LE(converting, kBytesPerByte * c.text.size());
        std::cout << c.what << ": " << reading / c.text.size() << " bytes a byte read, "
                  << converting / c.text.size() << " converted\n";
    }
}

// Tygem's records of the same size, as dense as their lines can be: empty lines, lines of no
// move, passes of three letters, header fields.
TEST(TygemMemory, ALargeRecordCostsAFewTimesItsSize) {
    constexpr std::size_t kLargest = (4 << 20) - 16;
    constexpr std::size_t kBytesPerByte = 64;
    auto filled = [&](const std::string& head, const std::string& each, const std::string& tail) {
        std::string text = head;
        while (text.size() + each.size() + tail.size() < kLargest) text += each;
        return text + tail;
    };
    std::string fields = "\\HS\n";
    for (int key = 0; fields.size() + 32 < kLargest; ++key) fields += "\\[K" + std::to_string(key) + "=\\]\n";
    const std::pair<const char*, std::string> kCases[] = {
        {"empty lines", filled("\\GS\n", "\n", "\\GE\n")},
        {"lines of no move", filled("\\GS\n", "x\n", "\\GE\n")},
        {"passes", filled("\\GS\n", "SKI\n", "\\GE\n")},
        {"header fields", fields + "\\HE\n\\GS\n\\GE\n"},
    };
    for (const auto& [what, text] : kCases) {
        SCOPED_TRACE(what);
        const std::size_t reading = MostHeldBy([&] { ReadTygem(text, nullptr); });
        EXPECT_LE(reading, kBytesPerByte * text.size());
        const std::size_t converting = MostHeldBy([&] { TygemToGibo(text, nullptr); });
        EXPECT_LE(converting, kBytesPerByte * text.size());
        std::cout << what << ": " << reading / text.size() << " bytes a byte read, " << converting / text.size()
                  << " converted\n";
    }
}

}  // namespace
}  // namespace kalmiro::sgf
