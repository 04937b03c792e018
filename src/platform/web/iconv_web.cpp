// The page's character sets: the browser's own decoders (TextDecoder) in place of the C
// library's iconv, whose tables of every set it knows would be half the page's program. The
// readers of records from elsewhere (src/sgf/) call iconv to make text UTF-8 and nothing else;
// this gives them the same calls, linked in place of the C library's on the web build alone
// (src/platform/web/CMakeLists.txt), so every reader stays as it is.
//
// As iconv does, a call reads what it can and stops at the first sequence the set cannot read
// (EILSEQ), at one cut short by the end of the input (EINVAL), or where the output is full
// (E2BIG), with the input and output advanced past what was converted.

#include <emscripten.h>
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The decoder's name for a set as the readers name it: the browsers know Windows' Japanese and
// Korean sets by the older names they widen (Shift_JIS, EUC-KR).
std::string LabelOf(const char* set) {
    std::string folded;
    for (const char* c = set; *c; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
            folded += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    if (folded == "CP932" || folded == "WINDOWS31J") return "shift_jis";
    if (folded == "CP949" || folded == "UHC") return "euc-kr";
    if (folded == "UTF16") return "utf-16";
    return set;
}

struct Decoder {
    int id;  // the page's TextDecoder for the set
};

}  // namespace

// Whether the browser decodes `label`: its decoder's number, or 0.
EM_JS(int, kalmiro_decoder_open, (const char* label), {
    var name = UTF8ToString(label);
    try {
        new TextDecoder(name);
    } catch (e) {
        return 0;
    }
    var decoders = Module.kalmiroDecoders || (Module.kalmiroDecoders = [null]);
    decoders.push(name);
    return decoders.length - 1;
});

EM_JS(void, kalmiro_decoder_close, (int id), { Module.kalmiroDecoders[id] = null; });

// Decodes the bytes at `from` (`size` of them) into UTF-8 at `into` (room for `room`), as far as
// they read and fit: the bytes read and written go to counts[0] and counts[1]; the result is 0
// when all were read, else what stopped it: 1 a sequence the set cannot read, 2 one cut short
// by the end, 3 no room.
EM_JS(int, kalmiro_decoder_run, (int id, const std::uint8_t* from, int size, std::uint8_t* into, int room, int* counts), {
    var name = Module.kalmiroDecoders[id];
    // A byte order mark is a character of its own where the set names its order.
    var options = { fatal: true, ignoreBOM: name.toLowerCase() !== 'utf-16' };
    var bytes = HEAPU8.subarray(from, from + size);
    var encoder = new TextEncoder();
    var written = 0;
    var put = function (text) {
        var utf8 = encoder.encode(text);
        if (written + utf8.length > room) return false;
        HEAPU8.set(utf8, into + written);
        written += utf8.length;
        return true;
    };
    var done = function (read, error) {
        HEAP32[counts >> 2] = read;
        HEAP32[(counts >> 2) + 1] = written;
        return error;
    };
    // Mostly all of it reads: at once.
    try {
        var whole = new TextDecoder(name, options).decode(bytes);
        if (put(whole)) return done(size, 0);
    } catch (e) { /* a sequence it cannot read: found below */ }
    // Otherwise byte by byte, to the end of the last character read whole.
    var decoder = new TextDecoder(name, options);
    var read = 0;
    for (var i = 0; i < size; ++i) {
        var text;
        try {
            text = decoder.decode(bytes.subarray(i, i + 1), { stream: true });
        } catch (e) {
            return done(read, 1);
        }
        if (text) {
            if (!put(text)) return done(read, 3);
            read = i + 1;
        }
    }
    var rest;
    try {
        rest = decoder.decode();
    } catch (e) {
        return done(read, 2);
    }
    if (rest && !put(rest)) return done(read, 3);
    return done(size, 0);
});

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    const int id = std::strcmp(to, "UTF-8") == 0 ? kalmiro_decoder_open(LabelOf(from).c_str()) : 0;
    if (id == 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return reinterpret_cast<iconv_t>(new Decoder{id});
}

std::size_t iconv(iconv_t cd, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
    // A reset, or the end of the input: nothing is held between calls.
    if (!in || !*in || !inLeft) return 0;
    int counts[2] = {0, 0};
    const int error = kalmiro_decoder_run(reinterpret_cast<Decoder*>(cd)->id, reinterpret_cast<std::uint8_t*>(*in),
                                          static_cast<int>(*inLeft), reinterpret_cast<std::uint8_t*>(*out),
                                          static_cast<int>(*outLeft), counts);
    *in += counts[0];
    *inLeft -= static_cast<std::size_t>(counts[0]);
    *out += counts[1];
    *outLeft -= static_cast<std::size_t>(counts[1]);
    if (error == 0) return 0;
    errno = error == 1 ? EILSEQ : error == 2 ? EINVAL : E2BIG;
    return static_cast<std::size_t>(-1);
}

int iconv_close(iconv_t cd) {
    auto* decoder = reinterpret_cast<Decoder*>(cd);
    kalmiro_decoder_close(decoder->id);
    delete decoder;
    return 0;
}

}  // extern "C"
