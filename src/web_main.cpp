// KALMIRO on a web page: the page's main program, over the page's backend (platform/web/).

#include <emscripten.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "board/board.h"
#include "dispatch/dispatch.h"
#include "game/seat.h"
#include "platform/web/web_platform.h"
#include "record/entry.h"
#include "record/gibo.h"
#include "record/progress.h"
#include "sgf/convert.h"
#include "sgf/tygem.h"
#include "speech/narration.h"

extern "C" {
// library.js: what the page shows beside the picture: the scene, the cursor's point, the text
// rows as the game wrote them (25 of 40 characters, one a line), the record's length and its
// last stone (point, 0 black or 1 white, and the stones it took), and whom the end's question
// asks.
void kalmiro_web_view(const char* scene, int cursor, const char* rows, int moves, int lastPoint, int lastSide,
                      int taken, int asked);
void kalmiro_web_refresh(const char* name);  // Asyncify: until what other tabs kept is read in
// store.js: whether a record may be kept as `name`: yes where no game is kept by that name, or
// the one kept holds these very bytes; otherwise the player is asked.
int kalmiro_web_may_replace(const char* name, const char* data, int size);
// library.js: a sentence of the game in words, for the page's live region (spoken.js).
void kalmiro_web_say(const char* text);
// library.js: the offer beside the screen of the game kept in file `name`, said as
// `description`; "" withdraws it.
void kalmiro_web_offer(const char* name, const char* description);
}

namespace {

using namespace kalmiro;

// The part of `name` after its last "/" or "\", and before its extension.
std::string_view BaseName(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.substr(0, name.rfind('.'));
}

bool IsSgf(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".sgf";
}

// The record an imported game becomes: its name with ".gib" for its extension, in the same case.
std::string GiboNameFor(std::string_view name) {
    const bool capitals = name.size() >= 3 && name.substr(name.size() - 3) == "SGF";
    return std::string(BaseName(name)) + (capitals ? ".GIB" : ".gib");
}

// An SGF game or a Tygem record (told by its content, as --import tells it: Tygem's are named
// .gib too) becomes a GIBO record by the converter; any other file is taken as a GIBO record,
// kept under its own name only where the game's own reader takes it.
WebImport Converted(const std::string& name, std::string_view text) {
    if (IsSgf(name) || KindOfRecord(text) != RecordKind::Gibo) {
        try {
            return {WriteGibo(sgf::ImportToGibo(text, nullptr)), GiboNameFor(name), ""};
        } catch (const sgf::Error& e) {
            const std::string where = e.located ? ":" + std::to_string(e.where.line) + ":" +
                                                      std::to_string(e.where.column)
                                                : "";
            return {"", "", name + where + ": " + e.what()};
        }
    }
    std::string failure;
    if (!ReadGibo(text, &failure)) return {"", "", name + " is not a game record KALMIRO can load: " + failure};
    return {std::string(text), name, ""};
}

// A file opened or dropped never takes the place of a kept game unasked (the game's own save
// asks its own question, and replaces as it always has).
WebImport Import(const std::string& name, std::string_view text) {
    WebImport imported = Converted(name, text);
    if (!imported.refusal.empty()) return imported;
    kalmiro_web_refresh(imported.name.c_str());
    if (!kalmiro_web_may_replace(imported.name.c_str(), imported.record.data(), static_cast<int>(imported.record.size())))
        return {"", "", imported.name + " is kept as it was: " + name + " was not put in its place."};
    return imported;
}

// Tells the page what the game shows, when it has changed: a tap steers from the cursor the game
// has and reads the menu's lines (touch.js).
class PageView {
public:
    // The game shown, or none between a game's end and its restart.
    void Watch(const Game* game) { game_ = game; }

    // What the game waits for, for a tap on the screen: 1 a typed line (a name, the time limit,
    // the number of handicap stones, a file name), 2 any key, 0 its own keys or nothing.
    int Asks() const {
        if (!game_) return 0;
        const Answering answering = WhoAnswers(*game_);
        if (answering.who == Answerer::Nobody) return 0;
        switch (answering.answer) {
            case Answer::Line: return 1;
            case Answer::AnyKey: return 2;
            case Answer::Keys: return 0;
        }
        return 0;
    }

    void Tell(const Screen& screen) {
        if (!game_) return;
        const Game& game = *game_;
        const int cursor = BoardIndex(game.CursorX, game.CursorY);
        if (told_ && screen.Generation() == toldGeneration_ && game.Scene == toldScene_ && cursor == toldCursor_ &&
            game.MoveCount == toldMoves_ && game.AskedPlayer == toldAsked_)
            return;
        std::string rows;
        for (int row = 1; row <= Screen::kRows; ++row) {
            // The font's arrows and its box for what it cannot show are no words: blanks.
            for (char c : screen.WrittenRow(row)) rows += c >= 32 && c < 127 ? c : ' ';
            rows += '\n';
        }
        // The last stone placed: the removals after it are the stones it took.
        int point = 0, taken = 0;
        Side side = kBlack;
        for (int i = std::min<int>(game.MoveCount, static_cast<int>(game.MoveRecord.size()) - 1); i >= 1; --i) {
            const float entry = game.MoveRecord[i];
            if (entry == kEndMarker) continue;
            if (IsRemoval(entry)) {
                ++taken;
                continue;
            }
            point = PointOfEntry(entry);
            side = PlacedColour(entry);
            break;
        }
        kalmiro_web_view(SceneName(game.Scene).c_str(), cursor, rows.c_str(), game.MoveCount, point, side, point ? taken : 0,
                         game.AskedPlayer);
        told_ = true;
        toldGeneration_ = screen.Generation();
        toldScene_ = game.Scene;
        toldCursor_ = cursor;
        toldMoves_ = game.MoveCount;
        toldAsked_ = game.AskedPlayer;
    }

private:
    const Game* game_ = nullptr;
    bool told_ = false;
    std::uint64_t toldGeneration_ = 0;
    Scene toldScene_ = Scene::Start;
    int toldCursor_ = 0;
    int toldMoves_ = 0;
    Side toldAsked_ = kBlack;
};

PageView thePage;

// The game in words for a screen reader: each sentence the narration makes of what the game
// tells goes to the page as it comes, and the keys that ask (F1 to F5) are answered there. The
// save is said by the line under the screen (the page keeps the file and offers its download
// there), so the narration's own "Saved as" is left out: a screen reader hears it once.
class PageSpeech : public Observer {
public:
    explicit PageSpeech(Game& game)
        : game_(game), narration_(game, [](const std::string& text, bool /*passing*/) {
              kalmiro_web_say(text.c_str());
              return true;
          }) {
        game_.Observers.Add(*this);
        game_.TakesKeys = &narration_;
    }
    ~PageSpeech() override {
        game_.Observers.Remove(*this);
        game_.TakesKeys = nullptr;
    }
    PageSpeech(const PageSpeech&) = delete;
    PageSpeech& operator=(const PageSpeech&) = delete;
    void Told(const Event& event) override {
        if (const auto* file = std::get_if<told::FileTold>(&event); file && file->act == told::FileAct::Saved) return;
        narration_.Told(event);
    }

private:
    Game& game_;
    Narration narration_;
};

// The game in progress, kept in the page's store as play goes: a file of the page's own, never
// listed among the games (store.js).
constexpr const char* kKeptGame = ".kalmiro-game-in-progress.json";

// Thrown at the menu when the player takes the offer of the kept game.
struct ResumeWanted {};

// A game cut off on an earlier visit (a reload, the Back button, a closed tab), offered beside
// the screen while the first menu stands: gone once anything else begins.
class KeptOffer : public Observer {
public:
    void Make() {
        std::string why;
        auto text = ReadWholeFile(kKeptGame, &why);
        const auto kept = text ? ReadKeptGame(*text, &why) : std::nullopt;
        if (!kept) return;
        snapshot_ = std::move(*text);
        kalmiro_web_offer(kKeptGame, Describe(*kept).c_str());
    }
    // The snapshot offered, once the player took it at the menu; the offer is then gone.
    std::optional<std::string> Taken(Platform& platform) {
        if (!snapshot_ || !TakeResumeAsked(platform)) return std::nullopt;
        auto taken = std::move(snapshot_);
        Withdraw();
        return taken;
    }
    void Told(const Event& event) override {
        if (const auto* entered = std::get_if<told::SceneEntered>(&event); entered && entered->scene != Scene::MainMenu)
            Withdraw();
    }

private:
    void Withdraw() {
        if (!shown_) return;
        shown_ = false;
        snapshot_.reset();
        kalmiro_web_offer(kKeptGame, "");
    }

    std::optional<std::string> snapshot_;
    bool shown_ = true;
};

KeptOffer theOffer;
Platform* thePlatform = nullptr;
std::optional<std::string> theResumed;

// What the page is told at each wait for a key; at the menu, the offer taken ends the run for it.
void Viewed(const Screen& screen) {
    thePage.Tell(screen);
    if (thePlatform && (theResumed = theOffer.Taken(*thePlatform))) throw ResumeWanted{};
}

}  // namespace

extern "C" {
// touch.js: what the game waits for now (PageView::Asks), so a tap on the screen types or presses.
EMSCRIPTEN_KEEPALIVE int kalmiro_asks() { return thePage.Asks(); }
// touch.js: a tap steers by the board's own geometry and cursor keys, as the engine opponent does.
// The point whose crossing is nearest to screen pixel (x, y), 0 off the board.
EMSCRIPTEN_KEEPALIVE int kalmiro_point_at(double x, double y) { return PointNearest(x, y); }
// The first of the side's cursor keys from point `from` toward point `to`, as an index (0 up,
// 1 left, 2 right, 3 down); -1 when the cursor stands there.
EMSCRIPTEN_KEEPALIVE int kalmiro_steer(int side, int from, int to) {
    const Side s = side == kWhite ? kWhite : kBlack;
    if (from < 1 || from > kPoints || to < 1 || to > kPoints) return -1;
    const std::vector<Key> keys = CursorKeysToward(s, from, to);
    return keys.empty() ? -1 : CursorKeyIndex(s, keys.front());
}
}

int main() {
    // The page mounted its storage here before the program started.
    if (::chdir(kFilesFolder) != 0) std::perror(kFilesFolder);
    const std::unique_ptr<Platform> platform = StartWebPlatform(Import, Viewed);
    thePlatform = platform.get();
    theOffer.Make();
    // A page has no system to exit to: menu "4" ends the game until the player starts it again.
    for (;;) {
        bool resuming = false;
        {
            Game game;
            const PageSpeech speech(game);
            const GameKeeper keeper(game, *platform, kKeptGame);
            game.Observers.Add(theOffer);
            thePage.Watch(&game);
            try {
                if (const auto snapshot = std::exchange(theResumed, std::nullopt)) {
                    platform->OpenGraphicsScreen();
                    std::string why;
                    const auto turn = ResumeGame(game, *platform, *snapshot, &why);
                    RunFrom(turn.value_or(Procedure::MainMenu), game, *platform);
                } else {
                    RunGame(game, *platform);
                }
            } catch (const ResumeWanted&) {
                resuming = true;
            } catch (const StopRun&) {
            }
            game.Observers.Remove(theOffer);
            thePage.Watch(nullptr);
        }
        if (!resuming) AwaitRestart(*platform);
    }
}
