#include "platform/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/utf8.h"

namespace kalmiro {

namespace {
void PutColour(std::uint8_t colour, unsigned char* rgb) {
    const std::uint32_t value = kPalette[colour & 3];
    rgb[0] = static_cast<unsigned char>(value >> 16);
    rgb[1] = static_cast<unsigned char>(value >> 8);
    rgb[2] = static_cast<unsigned char>(value);
}

// "cannot write FILE: why", the file's name as every message prints it.
std::string Unwritten(const std::string& file, const std::string& why) {
    return "cannot write " + utf8::Printable(file) + ": " + why;
}

std::string PpmOf(const Screen& screen) {
    std::string ppm = "P6\n" + std::to_string(Screen::kWidth) + " " + std::to_string(Screen::kHeight) + "\n255\n";
    for (int i = 0; i < Screen::kWidth * Screen::kHeight; ++i) {
        unsigned char rgb[3];
        PutColour(screen.Pixels()[i], rgb);
        ppm.append(reinterpret_cast<const char*>(rgb), 3);
    }
    return ppm;
}

// libpng reports a failure by a long jump back to its setjmp, past every destructor on the way:
// so between the two nothing may own anything. The row is the caller's, and the way out frees
// only libpng's own state. The caller says why it failed, so libpng says nothing itself.
void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void SilentWarning(png_structp, png_const_charp) {}

bool WritePngRows(const Screen& screen, std::FILE* out, png_byte* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, Screen::kWidth, Screen::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < Screen::kHeight; ++y) {
        for (int x = 0; x < Screen::kWidth; ++x) PutColour(screen.Pixels()[y * Screen::kWidth + x], &row[x * 3]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the picture to `out` and closes it: 0, or the errno of the failure.
int WritePngTo(const Screen& screen, std::FILE* out) {
    std::vector<png_byte> row(Screen::kWidth * 3);
    errno = 0;
    const bool written = WritePngRows(screen, out, row.data());
    int code = written ? 0 : errno != 0 ? errno : EIO;
    // A full disk may show only when the last bytes leave the buffer.
    if (std::fclose(out) != 0 && code == 0) code = errno != 0 ? errno : EIO;
    return code;
}

// Into the descriptor of a file being replaced, which stays open for its owner.
int WritePngInto(const Screen& screen, int fd) {
    const int own = ::dup(fd);
    if (own < 0) return errno;
    std::FILE* out = ::fdopen(own, "wb");
    if (!out) {
        const int code = errno;
        ::close(own);
        return code;
    }
    return WritePngTo(screen, out);
}
}  // namespace

std::string WriteScreenshot(const Screen& screen, const std::string& file) {
    const bool ppm = file.size() >= 4 && file.compare(file.size() - 4, 4, ".ppm") == 0;
    // Written as a save is, so a picture that fails leaves an earlier one of that name whole.
    const std::string failure = ppm ? WriteOutput(file, PpmOf(screen))
                                    : WriteOutputWith(file, [&](int fd) { return WritePngInto(screen, fd); });
    return failure.empty() ? "" : Unwritten(file, failure);
}

std::string WriteNextScreenshot(const Screen& screen, std::string* name, const std::string& folder) {
    for (int n = 1; n <= 9999; ++n) {
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, "kalmiro-%04d.png", n);
        const std::string path = (std::filesystem::path(folder) / numbered).string();
        // Made new in one step, so nothing can take the name between a look and the writing;
        // any name already there, even a link to nothing, is passed over for the next.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Unwritten(path, std::strerror(errno));
        std::FILE* out = ::fdopen(fd, "wb");
        if (!out) {
            const int code = errno;
            ::close(fd);
            return Unwritten(path, std::strerror(code));
        }
        *name = path;
        const int code = WritePngTo(screen, out);
        return code == 0 ? "" : Unwritten(path, std::strerror(code));
    }
    return "every kalmiro-NNNN.png is taken";
}

}  // namespace kalmiro
