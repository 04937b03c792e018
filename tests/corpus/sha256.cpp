/*
 * Computes SHA-256 through OpenSSL's EVP interface: the constructor readies a context, Add feeds
 * it bytes piece by piece, Finish closes it, and Of runs that sequence for a single text.
 */
#include "corpus/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace kalmiro::corpus {

Sha256::Sha256() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

void Sha256::Add(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }

std::array<std::uint8_t, 32> Sha256::Finish() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_.get(), digest.data(), &size);
    return digest;
}

std::string Sha256::Hex(const std::array<std::uint8_t, 32>& digest, std::size_t digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // The high four bits come first, so byte 0x3A gives "3a".
    for (std::uint8_t byte : digest) text += {kDigits[byte >> 4], kDigits[byte & 15]};
    // Counts hex characters, not bytes: 16 keeps the first 8 bytes, and anything above 64 still
    // gives 64.
    return text.substr(0, digits);
}

std::string Sha256::Of(std::string_view bytes, std::size_t digits) {
    Sha256 sha;
    sha.Add(bytes);
    return Hex(sha.Finish(), digits);
}

}  // namespace kalmiro::corpus
