// The recorded-game corpus played again: every run in RUNS/ (a script of the headless driver)
// through the driver's own classes, in a fresh folder of its own, and what it showed, sounded,
// dumped and saved compared with what it did when it was recorded (EXPECTED/NAME.txt).
//
//   corpus_check CORPUS [--files DIR]... [--shard I/N] [--update] [RUN...]
//
// CORPUS holds runs/ and expected/; the files of each DIR (a later one's over an earlier one's)
// are copied into every run's folder, beside an empty folder "sub", before the run. Without RUN names every run of the shard is played. A run is
// compared at each of its checkpoints (each "shot" and "state" command, and its end), one line
// a checkpoint:
//   NAME frames N H sound N H screen H state H     then   NAME file PATH SIZE H   or   NAME gone PATH
// frames: every picture the game handed to the backend since the last checkpoint (at each poll,
// wait, pause and sound: what a window or a page presents), a picture counted when it differs
// from the one before; sound: the sound log's lines since then; screen: the picture now; state:
// the state dump now, as the driver writes it; file: a file made or changed in the run's folder
// since then. H is the start of a SHA-256. The end adds "end exit CODE". --update writes the
// expected files instead: only in a commit that means to change what a player sees, hears or
// saves, saying why; it also counts what the corpus plays (games, results, scenes).

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/sha256.h"
#include "dispatch/dispatch.h"
#include "headless/session.h"

namespace kalmiro::corpus {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDigits = 16;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A chain of fingerprints: how many were added since the last checkpoint, and their digest.
class Chain {
public:
    void Add(std::string_view item) {
        sha_.Add(item);
        ++count_;
    }
    std::string Take() {
        std::string text = std::to_string(count_) + " " + Sha256::Hex(sha_.Finish(), kDigits);
        sha_ = Sha256();
        count_ = 0;
        return text;
    }

private:
    Sha256 sha_;
    long count_ = 0;
};

// The screen as its colour numbers, four pixels a byte.
std::string Picture(const Screen& screen) {
    std::string packed(Screen::kWidth * Screen::kHeight / 4, '\0');
    const std::uint8_t* pixels = screen.Pixels();
    for (std::size_t i = 0; i < packed.size(); ++i)
        packed[i] = static_cast<char>(pixels[4 * i] | pixels[4 * i + 1] << 2 | pixels[4 * i + 2] << 4 | pixels[4 * i + 3] << 6);
    return packed;
}

// The headless backend, watched: each picture handed over, each checkpoint.
class WatchedPlatform : public HeadlessPlatform {
public:
    WatchedPlatform(const Script& script, std::function<void(const std::string&)> checkpoint)
        : HeadlessPlatform(script, checkpoint), checkpoint_(std::move(checkpoint)) {}

    Key PollKey() override {
        Frame();
        Key key = HeadlessPlatform::PollKey();
        if (onKey && !key.empty()) onKey();
        return key;
    }
    void Wait(double seconds) override {
        Frame();
        HeadlessPlatform::Wait(seconds);
    }
    void PlayTone(int hertz, double ticks) override {
        Frame();
        HeadlessPlatform::PlayTone(hertz, ticks);
    }
    void Beep() override {
        Frame();
        HeadlessPlatform::Beep();
    }
    void PlayNotes(std::string_view notes) override {
        Frame();
        HeadlessPlatform::PlayNotes(notes);
    }
    // Told of every key the game takes, when `onKey` is set.
    std::function<void()> onKey;

    // The picture now, added to the frames when it is new.
    void Frame() {
        if (screen().Generation() == generation_) return;
        generation_ = screen().Generation();
        std::string digest = Sha256::Of(Picture(screen()));
        if (digest == lastFrame_) return;
        frames.Add(digest);
        lastFrame_ = std::move(digest);
    }
    // The sound log's lines since the last call.
    std::string Sounds() {
        Chain sounds;
        for (; soundsTaken_ < SoundLog().size(); ++soundsTaken_) sounds.Add(SoundLog()[soundsTaken_] + "\n");
        return sounds.Take();
    }

    Chain frames;

protected:
    std::string WritePicture(const std::string& file) override {
        checkpoint_(file);
        return "";
    }

private:
    std::function<void(const std::string&)> checkpoint_;
    std::uint64_t generation_ = ~std::uint64_t{0};
    std::string lastFrame_;
    std::size_t soundsTaken_ = 0;
};

// What the corpus plays, counted at every key: the scenes, the games played to a result.
struct Coverage {
    std::map<std::string, long> scenes, results;
    long games = 0, keys = 0;
    void Print(std::ostream& out) const {
        out << games << " games played to a result, " << keys << " keys; results:";
        for (const auto& [code, count] : results) out << " " << code << " " << count;
        out << "; scenes:";
        for (const auto& [scene, count] : scenes) out << " " << scene << " " << count;
        out << "\n";
    }
};

// One run in a folder of its own: its checkpoint lines.
class Run {
public:
    Run(const std::vector<fs::path>& files, const std::string& scriptText, Coverage* coverage)
        : platform_(Script(scriptText), [this](const std::string& name) { Checkpoint(name); }) {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / "kalmiro-corpus-XXXXXX").string();
        if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder in " + base.string());
        folder_ = name;
        for (const fs::path& dir : files)
            fs::copy(dir, folder_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directory(folder_ / "sub");
        files_ = Files();
        if (coverage) platform_.onKey = [this, coverage] { Count(*coverage); };
    }
    ~Run() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::vector<std::string> Play() {
        const fs::path previous = fs::current_path();
        fs::current_path(folder_);
        std::string exit;
        try {
            RunGame(game_, platform_);
            exit = "0 ended";
        } catch (const StopRun& stop) {
            exit = std::to_string(stop.exitCode);
        } catch (const ScriptError& error) {
            exit = std::string("2 ") + error.what();
        }
        Checkpoint("end");
        lines_.push_back("end exit " + exit);
        fs::current_path(previous);
        return lines_;
    }

private:
    // A game has a result once the save question comes after play.
    void Count(Coverage& coverage) {
        const nlohmann::json state = StateDump(game_, platform_.Now());
        const std::string scene = state["Scene"];
        ++coverage.keys;
        ++coverage.scenes[scene];
        if (scene == "SavePrompt" && lastScene_ != "SavePrompt" && lastScene_ != "SaveRecord" &&
            lastScene_ != "FileFailure" && lastScene_ != "QuitQuestion") {
            ++coverage.games;
            ++coverage.results[state["ResultCode"].get<std::string>() + (state["GameMode"] == 2 ? "/handicap" : "")];
        }
        lastScene_ = scene;
    }

    void Checkpoint(const std::string& name) {
        platform_.Frame();
        const std::string state = StateDump(game_, platform_.Now()).dump(2) + "\n";
        lines_.push_back(name + " frames " + platform_.frames.Take() + " sound " + platform_.Sounds() + " screen " +
                         Sha256::Of(Picture(platform_.screen()), kDigits) + " state " + Sha256::Of(state, kDigits));
        std::map<std::string, std::string> now = Files();
        for (const auto& [path, print] : now)
            if (files_[path] != print) lines_.push_back(name + " file " + path + " " + print);
        for (const auto& [path, print] : files_)
            if (!print.empty() && !now.contains(path)) lines_.push_back(name + " gone " + path);
        files_ = std::move(now);
    }

    // Every plain file in the run's folder: its size and fingerprint.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = ReadText(entry.path());
            files[fs::relative(entry.path(), folder_).string()] = std::to_string(text.size()) + " " + Sha256::Of(text, kDigits);
        }
        return files;
    }

    Game game_;
    WatchedPlatform platform_;
    fs::path folder_;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> files_;
    std::string lastScene_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first token of `actual` that differs from `expected`, with what each says from there.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::vector<std::string> want, got;
    for (std::string word; e >> word;) want.push_back(word);
    for (std::string word; a >> word;) got.push_back(word);
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    // Name the artefact: the word before a count or a hash says what it is.
    std::string what = "the line";
    static const std::vector<std::string> kArtefacts = {"frames", "sound", "screen", "state", "file", "gone", "exit"};
    for (std::size_t j = std::min(i, want.size()); j-- > 0;)
        if (std::find(kArtefacts.begin(), kArtefacts.end(), want[j]) != kArtefacts.end()) {
            what = want[j];
            if (what == "file" && j + 1 < want.size()) what += " " + want[j + 1];
            break;
        }
    return what;
}

int Main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: corpus_check CORPUS [--files DIR]... [--shard I/N] [--update] [RUN...]\n";
        return 2;
    }
    const fs::path corpus = argv[1];
    bool update = false;
    int shard = 0, shards = 1;
    std::vector<std::string> names;
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--update") update = true;
        else if (arg == "--files" && i + 1 < argc) files.emplace_back(argv[++i]);
        else if (arg == "--shard" && i + 1 < argc) std::sscanf(argv[++i], "%d/%d", &shard, &shards);
        else names.push_back(arg);
    }
    if (names.empty()) {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(corpus / "runs"))
            if (entry.path().extension() == ".txt") all.push_back(entry.path().stem().string());
        std::sort(all.begin(), all.end());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (static_cast<int>(i % shards) == shard) names.push_back(all[i]);
    }
    int failures = 0;
    Coverage coverage;
    for (const std::string& name : names) {
        const fs::path script = corpus / "runs" / (name + ".txt");
        const fs::path expectedFile = corpus / "expected" / (name + ".txt");
        if (!fs::exists(script)) {
            std::cerr << name << ": no such run (" << script.string() << ")\n";
            ++failures;
            continue;
        }
        std::vector<std::string> actual;
        try {
            actual = Run(files, ReadText(script), update ? &coverage : nullptr).Play();
        } catch (const std::exception& e) {
            actual = {std::string("error ") + e.what()};
        }
        if (update) {
            if (actual.front().rfind("error ", 0) == 0) {
                std::cerr << name << ": " << actual.front() << "\n";
                ++failures;
            }
            std::ofstream out(expectedFile, std::ios::binary);
            for (const auto& line : actual) out << line << "\n";
            continue;
        }
        if (!fs::exists(expectedFile)) {
            std::cerr << name << ": nothing recorded (" << expectedFile.string() << ")\n";
            ++failures;
            continue;
        }
        const std::vector<std::string> expected = Lines(ReadText(expectedFile));
        std::size_t at = 0;
        while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
        if (at == expected.size() && at == actual.size()) continue;
        ++failures;
        const std::string want = at < expected.size() ? expected[at] : "(nothing more)";
        const std::string got = at < actual.size() ? actual[at] : "(nothing more)";
        const std::string checkpoint = want.substr(0, want.find(' '));
        std::cerr << "run " << name << " differs at checkpoint " << checkpoint << " (line " << at + 1 << " of "
                  << expectedFile.string() << "): " << FirstDifference(want, got) << "\n"
                  << "  expected: " << want << "\n"
                  << "  got:      " << got << "\n"
                  << "  replay it in an empty folder with a folder sub and the files of";
        for (const fs::path& dir : files) std::cerr << " " << dir.string();
        std::cerr << ": kalmiro --headless --script " << script.string() << "\n";
    }
    if (update) coverage.Print(std::cout);
    std::cout << names.size() - failures << " of " << names.size() << " runs " << (update ? "recorded" : "match") << "\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kalmiro::corpus

int main(int argc, char** argv) { return kalmiro::corpus::Main(argc, argv); }
