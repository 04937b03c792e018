#pragma once
// SHA-256, for the corpus's fingerprints of screens, sounds, dumps and files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalmiro::corpus {

class Sha256 {
public:
    Sha256();
    void Add(std::string_view bytes);
    // The digest of everything added; the object is spent.
    std::array<std::uint8_t, 32> Finish();
    static std::string Hex(const std::array<std::uint8_t, 32>& digest, std::size_t digits = 64);
    static std::string Of(std::string_view bytes, std::size_t digits = 64);

private:
    void Block(const std::uint8_t* block);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace kalmiro::corpus
