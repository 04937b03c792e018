#pragma once
// SHA-256 (OpenSSL's), for the corpus's fingerprints of screens, sounds, dumps and files.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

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
    std::unique_ptr<::evp_md_ctx_st, void (*)(::evp_md_ctx_st*)> context_;
};

}  // namespace kalmiro::corpus
