// KALMIRO: Go for two players at one keyboard.

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "engine/player.h"
#include "dispatch/dispatch.h"
#include "game/line_entry.h"
#include "headless/session.h"
#include "net/machines.h"
#include "platform/utf8.h"
#include "record/progress.h"
#include "sgf/command.h"
#include "speech/narration.h"
#ifdef KALMIRO_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

using namespace kalmiro;

struct Options {
    bool headless = false;
    std::string script, screenshot, dumpState, soundLog, speechLog;
    std::optional<std::uint32_t> seed;  // of the banner's tones; fixed unless given
    std::vector<std::string> toSgf, fromSgf;  // the input file, then the output if given
    std::string black, white;                  // the engines' command lines, "" for a person
    std::string save;
    std::string keep;     // the headless run's game in progress, "" for none
    bool resume = false;  // play on from the game in progress kept
    double engineTimeOut = 60;
    std::array<bool, 2> engineGiven{};
    engine::PlayerOptions engines;
    net::MachineOptions machines;
    std::string hostSide = "black";
};


// The engines' settings from the command line: "" when they are sound, else what is wrong.
std::string EngineSettings(Options& options) {
    options.engines.timeOut = options.engineTimeOut;
    options.engines.saveFile = options.save;
    options.engines.log = &std::cerr;
    // Only a game of two engines is saved by itself; with a person at the keyboard the person
    // answers the save question, and a name given here would be silently of no use.
    if (!options.save.empty() && !(options.engineGiven[kBlack] && options.engineGiven[kWhite]))
        return "--save: only a game of two engines saves itself (give both --black and --white); "
               "a person saves at the game's own question";
    // The name is typed into the game's own file-name prompt: it must be one the prompt takes.
    if (!options.save.empty())
        if (std::string why = EntryRefusal(options.save, nullptr, EntryKind::FileName); !why.empty())
            return "--save: the name cannot be typed as a file name: " + why;
    const std::pair<const char*, const std::string*> lines[2] = {{"--black", &options.black},
                                                                 {"--white", &options.white}};
    for (Side side : {kBlack, kWhite}) {
        if (!options.engineGiven[side]) continue;
        std::string error;
        // An engine that connects to this machine: the option's text names it in the notes.
        constexpr std::string_view kListen = "listen:";
        if (std::string_view text = *lines[side].second; text.starts_with(kListen)) {
            options.engines.listen[side] = net::ParseEndpoint(text.substr(kListen.size()), false, &error);
            if (!options.engines.listen[side]) return std::string(lines[side].first) + ": " + std::string(text) + ": " + error;
            options.engines.commands[side] = {std::string(text)};
            continue;
        }
        auto words = SplitCommandWords(*lines[side].second, &error);
        if (!words) return std::string(lines[side].first) + ": " + error;
        if (words->empty()) return std::string(lines[side].first) + ": no command given";
        options.engines.commands[side] = *words;
    }
    return "";
}

// A program that cannot be started is a mistake on the command line, like a bad option.
struct EngineStartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The engines the options name, started, or nothing when none does.
std::unique_ptr<engine::EnginePlayer> StartEngines(const engine::PlayerOptions& options, Game& game,
                                                   Platform& platform) {
    if (options.commands[kBlack].empty() && options.commands[kWhite].empty()) return nullptr;
    auto engines = std::make_unique<engine::EnginePlayer>(game, platform, options);
    if (std::string error = engines->Start(); !error.empty()) throw EngineStartError(error);
    return engines;
}

// Where each machine of a game between two keeps the record so far: beside the saves, in the
// folder it was started in, under its part's name.
std::string LinkedRecordFile(const Options& options) {
    return options.machines.host.empty() ? "kalmiro-joined.gib" : "kalmiro-hosted.gib";
}

// The other machine's player in this game's chair, when the options ask for a game between
// two machines; null for a game at this keyboard. A port that cannot be had, or a host that
// cannot be joined, is a mistake on the command line as an engine that cannot start is.
std::unique_ptr<net::TwoMachines> StartMachines(const Options& options, Game& game, Platform& platform) {
    if (options.machines.host.empty() && options.machines.join.empty()) return nullptr;
    std::string error;
    auto machines = net::TwoMachines::Start(options.machines, game, platform, std::cerr, &error);
    if (!machines)
        throw EngineStartError(options.machines.host.empty() ? error : "--host " + options.machines.host + ": " + error);
    std::cerr << "kalmiro: this machine keeps the game so far in " << LinkedRecordFile(options)
              << " as play goes (menu 3 replays it)\n";
    return machines;
}

// A game of two engines asked to be saved that ended unsaved (the reason is already said)
// ends the program with status 1.
int UnlessUnsaved(const engine::EnginePlayer* engines, int code) {
    return code == 0 && engines && engines->SaveMissed() ? 1 : code;
}

// A standard stream started closed (a desktop launcher's `2>&-`) is given /dev/null, before
// anything else is opened: the next file opened would take its number, and the program's
// messages would be written into it (the X connection, an engine's input). Opened for reading
// only, so a write to it still fails as it would have.
void FillClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The game in words, said through the platform, while speech is on: told what happens, and
// taking the keys that ask.
struct Speech {
    Speech(Game& game, Platform& platform)
        : game(game), narration(game, [&platform](const std::string& text, bool passing) {
              return platform.Say(text, passing);
          }, [&platform] { return platform.Now(); }) {
        game.Observers.Add(narration);
        game.TakesKeys = &narration;
    }
    ~Speech() {
        game.Observers.Remove(narration);
        game.TakesKeys = nullptr;
    }
    Game& game;
    Narration narration;
};

#ifdef KALMIRO_WITH_SDL
// Where the window keeps its game in progress: $XDG_STATE_HOME/kalmiro, ~/.local/state/kalmiro
// where it is not set; "" with no home at all.
std::string WindowKeptFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path folder;
    if (state && *state == '/') folder = state;
    else if (const char* home = std::getenv("HOME"); home && *home) folder = std::filesystem::path(home) / ".local" / "state";
    else return "";
    return (folder / "kalmiro" / "game-in-progress.json").string();
}
#endif

// The kept game's text when it is one to resume, else nothing with `why` ("no game in
// progress" where none stands).
std::optional<std::string> KeptSnapshot(const std::string& file, std::string* why) {
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error)) {
        *why = "no game in progress";
        return std::nullopt;
    }
    auto text = ReadWholeFile(file, why);
    if (!text || !ReadKeptGame(*text, why)) return std::nullopt;
    return text;
}

int RunHeadless(const Options& options) {
    // A game of two engines needs no keys of a person.
    const bool noScript = options.script.empty() && !options.black.empty() && !options.white.empty();
    if (!noScript && options.script.empty()) {
        std::cerr << "kalmiro: cannot read the script (none given)\n";
        return 2;
    }
    std::string text;
    if (!noScript) {
        std::string error;
        auto read = ReadScriptFile(options.script, &error);
        if (!read) {
            std::cerr << "kalmiro: " << utf8::Printable(options.script) << ": " << error << "\n";
            return 2;
        }
        text = std::move(*read);
    }
    try {
        HeadlessSession session{Script(std::move(text))};
        if (options.seed) session.platform.SeedRandom(*options.seed);
        // A log that nothing will write is not kept.
        session.platform.KeepSoundLog(!options.soundLog.empty());
        // Speech is on only for a log: the keys that ask are the game's own keys otherwise.
        std::optional<Speech> speech;
        if (!options.speechLog.empty()) {
            session.platform.KeepSpeechLog(true);
            speech.emplace(session.game, session.platform);
        }
        // SIGINT, SIGTERM, SIGHUP and SIGQUIT end a headless game with engines as they end the
        // window: at once, status 0, the engines stopped with everything they started.
        const auto& commands = options.engines.commands;
        const bool linked = !options.machines.host.empty() || !options.machines.join.empty();
        if (!commands[kBlack].empty() || !commands[kWhite].empty() || linked) EndRunOnSignals();
        std::unique_ptr<engine::EnginePlayer> engines;
        std::unique_ptr<net::TwoMachines> machines;
        try {
            engines = StartEngines(options.engines, session.game, session.platform);
            machines = StartMachines(options, session.game, session.platform);
        } catch (const StopRun& stop) {
            return stop.exitCode;  // asked to end while an engine was still starting
        }
        std::optional<GameKeeper> keeping;
        if (machines) keeping.emplace(session.game, session.platform, LinkedRecordFile(options), GameKeeper::Keeps::Record);
        else if (!options.keep.empty()) keeping.emplace(session.game, session.platform, options.keep);
        int result = 0;
        if (options.resume) {
            std::string why = "--resume with --headless resumes the game --keep FILE holds";
            const auto text = options.keep.empty() ? std::nullopt : KeptSnapshot(options.keep, &why);
            if (!text) {
                std::cerr << "kalmiro: cannot resume: " << why << "\n";
                return 2;
            }
            result = session.RunResumed(*text, &why);
        } else {
            result = UnlessUnsaved(engines.get(), session.Run());
        }
        auto check = [&](const std::string& error) {
            if (error.empty()) return;
            std::cerr << "kalmiro: " << error << "\n";
            result = 2;
        };
        if (!options.screenshot.empty()) check(WriteScreenshot(session.platform.screen(), options.screenshot));
        if (!options.dumpState.empty())
            check(WriteStateDump(session.game, session.platform.Now(), options.dumpState));
        // Written as the other outputs are: a full disk leaves an earlier log whole.
        if (!options.soundLog.empty()) {
            const std::string failure = WriteOutput(options.soundLog, session.platform.SoundLogText());
            check(failure.empty() ? "" : "cannot write " + utf8::Printable(options.soundLog) + ": " + failure);
        }
        if (!options.speechLog.empty()) {
            const std::string failure = WriteOutput(options.speechLog, session.platform.SpeechLogText());
            check(failure.empty() ? "" : "cannot write " + utf8::Printable(options.speechLog) + ": " + failure);
        }
        return result;
    } catch (const ScriptError& e) {
        std::cerr << "kalmiro: " << utf8::Printable(options.script) << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "kalmiro: " << e.what() << "\n";
        return 2;
    }
}

// A value that is not a number says so, before a range check would call it out of range.
const CLI::Validator kNumber(
    [](std::string& text) {
        double value = 0;
        std::istringstream in(text);
        return in >> value && in.peek() == std::char_traits<char>::eof() ? std::string()
                                                                           : text + " is not a number";
    },
    "", "NUMBER");

}  // namespace

// The help lists each option with its argument's name only: which options go together is said
// in the words, not in "Needs:" and "Excludes:" lists.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0) return "";
        const std::string name = option->get_type_name();
        return " " + name.substr(0, name.find(':'));  // without a check's own wording
    }
};

int main(int argc, char** argv) {
    FillClosedStandardStreams();
    CLI::App app{"KALMIRO: Go on a 19x19 board for two players sharing one keyboard.", "kalmiro"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(
        "Keys:\n"
        "  1 2 3 4      menu: even game, handicap game (JEOP), replay a GIBO record, exit\n"
        "  W A S Z      Black moves the cursor up, left, right, down\n"
        "  8 4 6 2      White moves the cursor (numeric keypad)\n"
        "  Space        place a stone; in the counting, claim the house under the cursor\n"
        "  C            take back the opponent's last move\n"
        "  ESC          end play; end a counting phase; leave a replay\n"
        "  Y N          answer the questions;  A  automatic replay, any key stops it\n"
        "  F11          full screen (so does Alt+Enter);  F9  sound on or off;  F12  screenshot kalmiro-NNNN.png\n"
        "  F8           speech on or off; while it speaks: F1 turn and clocks, F2 the cursor's row,\n"
        "               F3 the whole position, F4 the last move, F5 the captures");
    Options options;
    app.set_version_flag("--version", std::string("kalmiro ") + KALMIRO_VERSION + "\nCopyright 2026-2027 the KALMIRO developers; released under the MIT licence");
    auto* headless = app.add_flag("--headless", options.headless,
                                  "Run with no window and no sound, on virtual time, keys from --script");
    app.add_option("--script", options.script, "Script of keys and commands for --headless")
        ->type_name("FILE")
        ->needs(headless);
    app.add_option("--screenshot", options.screenshot, "With --headless: a screenshot (.png or .ppm) when the script ends")
        ->type_name("OUT")
        ->needs(headless);
    app.add_option("--dump-state", options.dumpState, "With --headless: the state dump (JSON) when the script ends")
        ->type_name("OUT")
        ->needs(headless);
    app.add_option("--sound-log", options.soundLog, "With --headless: a log of every sound when the script ends")
        ->type_name("OUT")
        ->needs(headless);
    app.add_option("--speech-log", options.speechLog,
                   "With --headless: a log of every text said, and F1 to F5 ask, when the script ends")
        ->type_name("OUT")
        ->needs(headless);
    app.add_option("--seed", options.seed, "With --headless: another seed of the winner banner's random tones (default: always the same)")
        ->type_name("N")
        ->needs(headless);
#ifdef KALMIRO_WITH_SDL
    SdlOptions window;
    app.add_option("--scale", window.scale, "Window pixels per screen pixel, 1 to 16 (default: the largest that fits)")
        ->type_name("N")
        ->check(kNumber)
        ->check(CLI::Range(1, 16))
        ->excludes(headless);
    app.add_flag("--fullscreen", window.fullscreen, "Start in full screen (default: a window; F11 or Alt+Enter toggles)")->excludes(headless);
    app.add_flag("--aspect", window.aspect, "Show the screen at 4:3, as the old monitors did (default: square pixels)")->excludes(headless);
    app.add_flag("--mute", window.mute, "Start with the sound off (default: on; F9 toggles)")->excludes(headless);
    app.add_flag("--speak", window.speak,
                 "Say everything that happens through the desktop's speech service (default: off; F8 toggles)")
        ->excludes(headless);
#endif
    auto* blackOption = app.add_option("--black", options.black,
                   "Black is played by the GTP engine this command starts (e.g. \"gnugo --mode gtp\"); "
                   "listen:[ADDRESS:]PORT: by the GTP engine that connects to this port (as gnugo --gtp-connect "
                   "does; no address: 127.0.0.1, this machine only; port 0: any free port, said at start)")
        ->type_name("COMMAND");
    auto* whiteOption = app.add_option("--white", options.white,
                                       "White is played by the GTP engine this command starts, or that connects to "
                                       "listen:[ADDRESS:]PORT")
        ->type_name("COMMAND");
    app.add_option("--save", options.save,
                   "Where a game of two engines saves its GIBO record; when it cannot, the program ends with status 1")
        ->type_name("FILE");
    app.add_option("--engine-time-out", options.engineTimeOut, "Seconds an engine may take for one answer (and to connect, for listen:)")
        ->check(kNumber)
        ->check(CLI::Range(0.1, 86400.0))
        ->capture_default_str();
    auto* hostOption = app.add_option("--host", options.machines.host,
                                      "Play with a person at another machine, who joins this one's PORT (no ADDRESS: this "
                                      "machine only; 0.0.0.0 for a home network); the game's code is shown")
                           ->type_name("[ADDRESS:]PORT");
    auto* joinOption = app.add_option("--join", options.machines.join,
                                      "Join the game a person hosts at HOST:PORT (give its code with --secret)")
                           ->type_name("HOST:PORT")
                           ->excludes(hostOption);
    app.add_option("--host-side", options.hostSide, "The side the host plays (default: black)")
        ->type_name("black|white")
        ->check(CLI::IsMember({"black", "white"}))
        ->needs(hostOption);
    app.add_option("--secret", options.machines.secret,
                   "The code both machines give: a connection without it is closed at once (the host makes one when "
                   "none is given)")
        ->type_name("CODE");
    for (auto* option : {hostOption, joinOption}) option->excludes(blackOption)->excludes(whiteOption);
    app.add_option("--keep", options.keep,
                   "With --headless: keep the game in progress in FILE as play goes (the window keeps it "
                   "in $XDG_STATE_HOME/kalmiro/game-in-progress.json)")
        ->type_name("FILE")
        ->needs(headless);
    app.add_flag("--resume", options.resume,
                 "Play on from the unfinished game the window kept, where it was cut off (with --headless: the one "
                 "--keep FILE holds); exits 2 when there is none")
        ->excludes(blackOption)
        ->excludes(whiteOption)
        ->excludes(hostOption)
        ->excludes(joinOption);
    auto* toSgf = app.add_option("--to-sgf", options.toSgf,
                                 "Convert a GIBO record to SGF, to standard output when OUT is missing")
                      ->expected(1, 2)
                      ->type_name("GAME [OUT]")
                      ->excludes(headless);
    app.add_option("--import,--from-sgf", options.fromSgf,
                   "Convert an SGF game or a Tygem record (told by its content) to a GIBO record the replay shows")
        ->expected(1, 2)
        ->type_name("GAME [OUT]")
        ->excludes(headless)
        ->excludes(toSgf);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version print as asked; a mistake is said as every other message is.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "kalmiro: " << e.what() << "\nRun with --help for more information.\n";
        return 2;
    }
    options.engineGiven = {blackOption->count() > 0, whiteOption->count() > 0};
    options.machines.hostSide = options.hostSide == "white" ? kWhite : kBlack;
    if (joinOption->count() > 0 && options.machines.secret.empty()) {
        std::cerr << "kalmiro: --join: give the host's code with --secret CODE\nRun with --help for more information.\n";
        return 2;
    }
    if (std::string error = EngineSettings(options); !error.empty()) {
        std::cerr << "kalmiro: " << error << "\n";
        return 2;
    }
    if (options.headless) return RunHeadless(options);
    if (!options.toSgf.empty()) return sgf::ToSgfCommand(options.toSgf, std::cout, std::cerr);
    if (!options.fromSgf.empty()) return sgf::FromSgfCommand(options.fromSgf, std::cout, std::cerr);
#ifdef KALMIRO_WITH_SDL
    // The game in progress is kept in the user's state folder, and one cut off is offered.
    const std::string keptFile = WindowKeptFile();
    std::optional<std::string> resumed;
    if (std::string why; options.resume) {
        resumed = KeptSnapshot(keptFile, &why);
        if (!resumed) {
            std::cerr << "kalmiro: no unfinished game to resume (" << why << ")\n";
            return 2;
        }
    } else if (const auto kept = KeptSnapshot(keptFile, &why)) {
        std::cerr << "kalmiro: an unfinished game, " << Describe(*ReadKeptGame(*kept, nullptr))
                  << ": run kalmiro --resume\n";
    }
    if (!keptFile.empty()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(keptFile).parent_path(), error);
    }
    // The signals end the window as its close does, the engines with it.
    EndRunOnSignals();
    try {
        auto platform = MakeSdlPlatform(window);
        // The banner's tones differ from run to run; the headless driver keeps a fixed seed.
        platform->SeedRandom(std::random_device{}());
        Game game;
        // The window speaks when asked, by --speak or F8: its narration listens all along.
        Speech speech(game, *platform);
        std::optional<GameKeeper> keeping;
        std::unique_ptr<engine::EnginePlayer> engines;
        std::unique_ptr<net::TwoMachines> machines;
        try {
            engines = StartEngines(options.engines, game, *platform);
            machines = StartMachines(options, game, *platform);
            // A game between two machines is kept as its record, each machine's its own: the
            // snapshot to resume is a game at one keyboard's.
            if (machines) keeping.emplace(game, *platform, LinkedRecordFile(options), GameKeeper::Keeps::Record);
            else if (!keptFile.empty()) keeping.emplace(game, *platform, keptFile);
            std::string why;
            if (resumed) {
                platform->OpenGraphicsScreen();
                const auto turn = ResumeGame(game, *platform, *resumed, &why);
                if (!turn) throw std::runtime_error("cannot resume the unfinished game: " + why);
                RunFrom(*turn, game, *platform);
            } else {
                RunGame(game, *platform);
            }
        } catch (const StopRun& stop) {
            return UnlessUnsaved(engines.get(), stop.exitCode);
        }
        return UnlessUnsaved(engines.get(), 0);
    } catch (const EngineStartError& e) {
        std::cerr << "kalmiro: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "kalmiro: " << e.what() << "\n";
        return 1;
    }
#else
    std::cerr << "kalmiro: built without a window; use --headless\n";
    return 2;
#endif
}
