#include "headless/headless.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace kalmiro {

namespace {
constexpr double kTick = 1.0 / 18.2;
constexpr unsigned char kPalette[4][3] = {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};

std::string WritePpm(const Screen& screen, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return "cannot write " + file;
    out << "P6\n" << Screen::kWidth << ' ' << Screen::kHeight << "\n255\n";
    for (int i = 0; i < Screen::kWidth * Screen::kHeight; ++i)
        out.write(reinterpret_cast<const char*>(kPalette[screen.Pixels()[i] & 3]), 3);
    return out ? "" : "cannot write " + file;
}

std::string WritePng(const Screen& screen, const std::string& file) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return "cannot write " + file + ": " + std::strerror(errno);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return "cannot write " + file;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, Screen::kWidth, Screen::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(Screen::kWidth * 3);
    for (int y = 0; y < Screen::kHeight; ++y) {
        for (int x = 0; x < Screen::kWidth; ++x)
            std::memcpy(&row[x * 3], kPalette[screen.Pixels()[y * Screen::kWidth + x] & 3], 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0 ? "" : "cannot write " + file;
}
}  // namespace

std::string WriteScreenshot(const Screen& screen, const std::string& file) {
    const bool ppm = file.size() >= 4 && file.compare(file.size() - 4, 4, ".ppm") == 0;
    return ppm ? WritePpm(screen, file) : WritePng(screen, file);
}

HeadlessPlatform::HeadlessPlatform(std::vector<ScriptCommand> script, std::function<void(const std::string&)> onState)
    : script_(std::move(script)), onState_(std::move(onState)) {
    SetKeyLocks(false, false);
}

Key HeadlessPlatform::Resolve(const ScriptKey& key) const {
    return key.keypadDigit >= 0 ? keys::Keypad(key.keypadDigit, NumLock()) : key.text;
}

Key HeadlessPlatform::PollKey() {
    if (!ahead_.empty()) {
        const ScriptKey key = ahead_.front();
        ahead_.pop_front();
        return Resolve(key);
    }
    for (;;) {
        if (waitUntil_ >= 0) {
            // The last empty poll lands exactly on the end of the wait, so the game sees it.
            if (now_ < waitUntil_) {
                now_ = std::min(waitUntil_, now_ + Micro(kPollSeconds));
                return "";
            }
            waitUntil_ = -1;
        }
        if (!pending_.empty()) {
            const ScriptKey key = pending_.front();
            pending_.pop_front();
            return Resolve(key);
        }
        if (next_ >= script_.size()) throw StopRun{0};
        const ScriptCommand& command = script_[next_++];
        switch (command.kind) {
            case ScriptCommand::Kind::Keys: pending_.assign(command.keys.begin(), command.keys.end()); break;
            case ScriptCommand::Kind::Ahead: ahead_.insert(ahead_.end(), command.keys.begin(), command.keys.end()); break;
            case ScriptCommand::Kind::Wait: waitUntil_ = now_ + Micro(command.seconds); break;
            case ScriptCommand::Kind::Shot:
                if (auto error = WriteScreenshot(screen(), command.file); !error.empty())
                    throw ScriptError(command.line, error);
                break;
            case ScriptCommand::Kind::State:
                if (onState_) onState_(command.file);
                break;
        }
        if (!ahead_.empty()) {
            const ScriptKey key = ahead_.front();
            ahead_.pop_front();
            return Resolve(key);
        }
    }
}

void HeadlessPlatform::FlushKeys() { ahead_.clear(); }

void HeadlessPlatform::Wait(double seconds) {
    if (seconds > 0) now_ += Micro(seconds);
}

void HeadlessPlatform::Log(const std::string& what) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", Now());
    soundLog_.push_back(stamp + what);
}

// Like the speaker: a new sound first waits for the one still sounding.
void HeadlessPlatform::StartSound(double seconds) {
    if (now_ < soundEnds_) now_ = soundEnds_;
    soundEnds_ = now_ + Micro(seconds);
}

void HeadlessPlatform::PlayTone(int hertz, double ticks) {
    if (now_ < soundEnds_) now_ = soundEnds_;
    Log("tone " + std::to_string(hertz) + " " + std::to_string(static_cast<long>(std::lround(ticks))));
    StartSound(ticks * kTick);
}

void HeadlessPlatform::Beep() {
    if (now_ < soundEnds_) now_ = soundEnds_;
    Log("beep");
    StartSound(0.25);
}

void HeadlessPlatform::PlayNotes(std::string_view notes) {
    if (now_ < soundEnds_) now_ = soundEnds_;
    Log("notes " + std::string(notes));
    double length = 0;
    for (const Note& note : ParseNotes(notes)) length += note.seconds;
    now_ += Micro(length);
    soundEnds_ = now_;
}

std::string HeadlessPlatform::SoundLogText() const {
    std::string text;
    for (const auto& line : soundLog_) text += line + "\n";
    return text;
}

}  // namespace kalmiro
