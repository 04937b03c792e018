#include "net/remote.h"

#include <algorithm>
#include <ostream>

#include "board/board.h"
#include "platform/process.h"

namespace kalmiro::net {

namespace {

constexpr double kJoinAnswerSeconds = 5;
constexpr double kCandidateSeconds = 3;
constexpr double kRedialEvery = 1;
constexpr double kGoodbyeSeconds = 3;
// The host answers a join at once: a game that waits on it longer would stand unanswered.
constexpr double kRejoinAnswerSeconds = 2;
// How long a dial waits for the host to take the connection: a round trip, which across the
// world on a bad link can be most of a second.
constexpr double kDialSeconds = 2;
constexpr int kLinesAPoll = 512;
// Row 1 and the pixel line under it, as the quit question takes them.
constexpr int kRowBottom = 8;


bool TurnOf(Scene scene, Side side) { return scene == (side == kBlack ? Scene::BlackTurn : Scene::WhiteTurn); }
bool CountingOf(Scene scene, Side side) {
    return scene == (side == kBlack ? Scene::BlackCounting : Scene::WhiteCounting);
}
bool IsTurn(Scene scene) { return scene == Scene::BlackTurn || scene == Scene::WhiteTurn; }
Side TurnSide(Scene scene) { return scene == Scene::WhiteTurn || scene == Scene::WhiteCounting ? kWhite : kBlack; }

Act MoveAct(Act::Kind kind, Side side, int point) {
    Act act;
    act.kind = kind;
    act.side = side;
    act.point = point;
    return act;
}

bool CursorKey(Side side, const Key& key) { return CursorKeyIndex(side, key) >= 0; }

}  // namespace

RemotePlayer::RemotePlayer(Game& game, Platform& platform, RemoteOptions options)
    : game_(game), platform_(platform), options_(std::move(options)) {
    game_.Observers.Add(*this);
}

RemotePlayer::~RemotePlayer() { game_.Observers.Remove(*this); }

void RemotePlayer::Note(const std::string& line) {
    notes_.push_back(line);
    if (options_.log) *options_.log << "kalmiro: " << line << "\n" << std::flush;
}

bool RemotePlayer::Send(const std::string& line) {
    if (!wire_) return false;
    bytesSent_ += static_cast<long>(line.size()) + 1;
    lastSent_ = RealSeconds();
    if (wire_->Send(line)) return true;
    Broken("the other machine stopped reading");
    return false;
}

std::string RemotePlayer::JoinFirst(double seconds) {
    const double until = RealSeconds() + seconds;
    std::string why = "nobody answered";
    while (RealSeconds() < until && !RunEnding()) {
        std::unique_ptr<Wire> wire = options_.dial(std::min(kDialSeconds, until - RealSeconds()));
        if (!wire) continue;
        wire->Send(JoinLine(options_.code, 0));
        wire->Flush(1);
        std::string line;
        const double answerBy = RealSeconds() + kJoinAnswerSeconds;
        while (RealSeconds() < answerBy) {
            const Wire::Status status = wire->Receive(line, answerBy - RealSeconds());
            if (status != Wire::Status::Line) break;
            std::string bad;
            const auto message = ParseMessage(line, &bad);
            if (!message) return "the host said something else: " + bad;
            if (message->kind == Message::Kind::Refusal) return "the host refused: " + message->text;
            if (message->kind != Message::Kind::Answer || message->id != 0) continue;
            const auto answer = ReadJoinAnswer(message->text);
            if (!answer) return "the host's answer is not understood";
            options_.side = Opponent(answer->side);
            base_ = answer->start - 1;
            catchUpTo_ = answer->has;
            played_ = base_;
            wire_ = std::move(wire);
            everJoined_ = true;
            lastHeard_ = lastSent_ = RealSeconds();
            Note("joined " + wire_->Peer() + " as " + kSideName[Here()]);
            return "";
        }
        why = "the host did not answer the join";
    }
    return why;
}

bool RemotePlayer::GameOn() const {
    const Scene scene = game_.Scene;
    return IsTurn(scene) || scene == Scene::EndOfGameDialogue || scene == Scene::BlackCounting ||
           scene == Scene::WhiteCounting;
}

bool RemotePlayer::Holds() const { return !wire_ && !left_ && GameOn(); }

bool RemotePlayer::AnswersAll() const { return played_ < catchUpTo_ || (left_ && GameOn()); }

std::optional<double> RemotePlayer::ClockReading(Side mover) {
    if (Holds()) return game_.PlayerClock[mover].Seconds();
    if (mover != options_.side && played_ >= catchUpTo_) return std::nullopt;
    const Reading& told = told_[mover];
    if (!told.given) return std::nullopt;
    const bool overtimeHere = game_.OvertimeFlag[mover] == 1;
    if (told.overtime == overtimeHere) return static_cast<double>(told.seconds);
    // The limit was reached there: it is reached here at the same reading.
    if (told.overtime) return Clock::Of(game_.TimeLimit).value_or(kZeroClock).Seconds();
    return 0.0;
}

void RemotePlayer::ShowRow(const std::string& text) {
    if (shown_ == text) return;
    if (!savedRow_) savedRow_ = platform_.CaptureImage(0, 0, Screen::kWidth - 1, kRowBottom);
    const int row = platform_.TextRow(), column = platform_.TextColumn();
    platform_.FillBox(0, 0, Screen::kWidth - 1, kRowBottom, 0);
    std::string line = text.substr(0, 40);
    line.resize(40, ' ');
    WriteAt(platform_, 1, 1, line);
    platform_.SetTextPosition(row, column);
    shown_ = text;
}

void RemotePlayer::HideRow() {
    if (!savedRow_) return;
    // Exclusive-or with what is there clears the row; with the copy, it is as before.
    platform_.PutImageXor(0, 0, platform_.CaptureImage(0, 0, Screen::kWidth - 1, kRowBottom));
    platform_.PutImageXor(0, 0, *savedRow_);
    savedRow_.reset();
    shown_.clear();
}

void RemotePlayer::Broken(const std::string& why) {
    if (!wire_) return;
    wire_->Close();
    wire_.reset();
    // Both programs end: the other closing first is their goodbye, no break.
    if (leaving_) return;
    Note("the link to " + std::string(kSideName[options_.side]) + " is broken: " + why);
    Tell(game_, told::LinkTold{told::LinkAct::Broken, options_.side});
}

void RemotePlayer::Accepted(std::unique_ptr<Wire> wire, int peerHas) {
    wire_ = std::move(wire);
    everJoined_ = true;
    lastHeard_ = lastSent_ = RealSeconds();
    Note(std::string(kSideName[options_.side]) + " joined from " + wire_->Peer());
    Tell(game_, told::LinkTold{told::LinkAct::Joined, options_.side});
    // What was typed here while the game stood still was no one's: it is not played now.
    if (GameOn()) platform_.FlushKeys();
    // The acts the other machine has not had; a machine that joins afresh has the game from
    // its first act.
    const int has = base_ + static_cast<int>(log_.size());
    int from = peerHas + 1;
    if (options_.hosting && from < gameStart_) from = gameStart_;
    for (int id = std::max(from, base_ + 1); id <= has; ++id) Send(log_[id - base_ - 1]);
}

void RemotePlayer::TurnAway(std::unique_ptr<Wire> wire) {
    Note("a connection from " + wire->Peer() + " was closed: the game has its player");
    wire->Send(RefusalLine(0, "the game has its player"));
    wire->Flush(0.2);
    wire->Close();
}

void RemotePlayer::TryDial(double seconds) {
    const double now = RealSeconds();
    if (options_.hosting) {
        // One player: a second connection is closed at once.
        while (auto wire = options_.dial(candidate_ ? 0 : seconds)) {
            if (wire_ || candidate_) {
                TurnAway(std::move(wire));
                continue;
            }
            candidate_ = std::move(wire);
            candidateSince_ = now;
        }
        if (!candidate_) return;
        std::string line;
        const Wire::Status status = candidate_->Receive(line, seconds);
        if (status == Wire::Status::Nothing) {
            if (now - candidateSince_ > kCandidateSeconds) {
                Note("a connection from " + candidate_->Peer() + " said nothing: closed");
                candidate_->Close();
                candidate_.reset();
            }
            return;
        }
        std::unique_ptr<Wire> wire = std::move(candidate_);
        if (status != Wire::Status::Line) return;
        std::string bad;
        const auto message = ParseMessage(line, &bad);
        if (!message || message->kind != Message::Kind::Join || message->text != options_.code) {
            Note("a connection from " + wire->Peer() + " without the game's code was closed");
            wire->Send(RefusalLine(0, "wrong code"));
            wire->Flush(0.2);
            wire->Close();
            return;
        }
        const int has = base_ + static_cast<int>(log_.size());
        wire->Send(JoinAnswerLine({options_.side, has, gameStart_}));
        Accepted(std::move(wire), message->have);
        return;
    }
    if (wire_) return;
    if (now - lastDial_ < kRedialEvery) {
        WaitRealSeconds(std::min(seconds, kRedialEvery - (now - lastDial_)));
        return;
    }
    lastDial_ = now;
    std::unique_ptr<Wire> wire = options_.dial(kDialSeconds);
    if (!wire) return;
    const int has = base_ + static_cast<int>(log_.size());
    wire->Send(JoinLine(options_.code, has));
    std::string line;
    if (wire->Receive(line, kRejoinAnswerSeconds) != Wire::Status::Line) return;
    const auto message = ParseMessage(line, nullptr);
    if (!message || message->kind != Message::Kind::Answer) {
        Note("the host did not take the link again" + (message ? ": " + message->text : std::string()));
        return;
    }
    const auto answer = ReadJoinAnswer(message->text);
    if (!answer) return;
    Accepted(std::move(wire), answer->has);
}

void RemotePlayer::Refuse(int id, const std::string& why) {
    Note("refused " + std::string(kSideName[options_.side]) + "'s act " + std::to_string(id) + ": " + why);
    if (wire_) Send(RefusalLine(id, why));
}

void RemotePlayer::TakeAct(const Message& message) {
    if (message.id == 0) {
        // A setting, checked in its place among the acts still to play, at the first move.
        if (message.act.kind != Act::Kind::Setting || options_.hosting) {
            Refuse(0, "a setting of the game from the machine that joined it");
            return;
        }
        pending_.push_back({0, message.act});
        Send(AnswerLine(0));
        return;
    }
    const int expected = base_ + static_cast<int>(log_.size()) + 1;
    if (message.id < expected) {
        // Sent again after a link was joined again: already here.
        Send(AnswerLine(message.id));
        return;
    }
    if (message.id > expected) {
        Broken("act " + std::to_string(message.id) + " came before act " + std::to_string(expected));
        return;
    }
    log_.push_back(ActLine(message.id, message.act));
    const Act& act = message.act;
    const bool catchingUp = message.id <= catchUpTo_;
    // What the other side may do: its own moves and clock, the set-up when it hosts, the keys
    // of its own turns and counting; the end-of-game question is checked when it stands.
    std::string why;
    if (!catchingUp) {
        switch (act.kind) {
            case Act::Kind::Cursor:
            case Act::Kind::Play:
            case Act::Kind::Clock:
                if (act.side != options_.side) why = std::string("a move of ") + kSideName[act.side] + ", played here";
                break;
            case Act::Kind::Key:
                if (SetUpScene(act.scene) ? options_.hosting
                                          : act.scene != Scene::EndOfGameDialogue && TurnSide(act.scene) != options_.side)
                    why = "a key of a question asked here";
                break;
            case Act::Kind::Setting:
                if (options_.hosting) why = "a setting of the game from the machine that joined it";
                break;
            case Act::Kind::Undo:
                if (next_ >= pending_.size() && TurnOf(game_.Scene, options_.side) && game_.CancelBlocked == 1)
                    why = "nothing to take back";
                break;
        }
        // A move comes in its player's turn, the cursor in their counting too: once every act
        // before it is played, this game is there before the other machine can be.
        const bool turnAct = act.kind == Act::Kind::Play || act.kind == Act::Kind::Undo ||
                             act.kind == Act::Kind::Clock || act.kind == Act::Kind::Cursor;
        const bool allPlayed = next_ >= pending_.size() && nextKey_ >= keys_.size();
        if (why.empty() && turnAct && allPlayed && !TurnOf(game_.Scene, options_.side) &&
            !(act.kind == Act::Kind::Cursor && CountingOf(game_.Scene, options_.side)))
            why = std::string("out of turn: ") + SceneName(game_.Scene);
    }
    if (!why.empty()) {
        Refuse(message.id, why);
        return;
    }
    pending_.push_back({message.id, act});
    Send(AnswerLine(message.id));
}

void RemotePlayer::Take(const Message& message) {
    switch (message.kind) {
        case Message::Kind::Act: TakeAct(message); break;
        case Message::Kind::Left:
            if (GameOn()) {
                left_ = true;
                leaver_ = options_.side;
            }
            Note(std::string(kSideName[options_.side]) + " left the game");
            Tell(game_, told::LinkTold{told::LinkAct::Left, options_.side});
            if (wire_) {
                wire_->Close();
                wire_.reset();
            }
            break;
        case Message::Kind::Answer:
            lastAnswered_ = std::max(lastAnswered_, message.id);
            break;
        case Message::Kind::Refusal:
            Note(std::string(kSideName[options_.side]) + "'s machine refused act " + std::to_string(message.id) + ": " +
                 message.text);
            break;
        case Message::Kind::Join:
        case Message::Kind::Alive: break;
    }
}

void RemotePlayer::Pump(double seconds) {
    for (int i = 0; wire_ && i < kLinesAPoll; ++i) {
        std::string line;
        const Wire::Status status = wire_->Receive(line, i == 0 ? seconds : 0);
        if (status == Wire::Status::Nothing) return;
        if (status != Wire::Status::Line) {
            Broken(status == Wire::Status::TooLong ? "a line past 64 KiB" : "the other machine closed it");
            return;
        }
        lastHeard_ = RealSeconds();
        std::string why;
        if (const auto message = ParseMessage(line, &why)) {
            Take(*message);
        } else {
            Note("refused a line of " + std::string(kSideName[options_.side]) + "'s machine: " + why);
            Send(RefusalLine(0, why));
        }
    }
}

void RemotePlayer::Polled(bool /*asked*/) {
    // Asked to end (a signal): at once, as a game with an engine ends. The other machine finds
    // the link closed and waits for this one to come back.
    if (RunEnding()) throw StopRun{0};
    Pump(0);
    const double now = RealSeconds();
    // A game busy past a second without a poll (the winner banner, a long capture) heard and
    // said nothing meanwhile, and neither did the other machine busy with the same: its
    // silence counts from now.
    if (now - lastPolled_ > options_.aliveEvery) lastHeard_ = std::max(lastHeard_, now);
    lastPolled_ = now;
    if (wire_) {
        if (now - lastSent_ >= options_.aliveEvery) Send(AliveLine());
        if (wire_ && now - lastHeard_ > options_.silence) Broken("nothing heard for " + std::to_string(static_cast<int>(options_.silence)) + " s");
        if (wire_) wire_->Flush(0);
    }
    if (!wire_ && !left_) TryDial();
    // While the game has its player, whoever else comes to the port is told so and closed:
    // left waiting unanswered, they would be taken as the player once this link broke.
    if (wire_ && options_.hosting)
        while (auto wire = options_.dial(0)) TurnAway(std::move(wire));
    if (Holds()) {
        if (!everJoined_ && shown_.empty()) Tell(game_, told::LinkTold{told::LinkAct::Waiting, options_.side});
        ShowRow(everJoined_ ? std::string("Link to ") + kSideName[options_.side] + " broken: waiting"
                            : std::string("Waiting for ") + kSideName[options_.side] + " to join" +
                                  (options_.hosting ? ": code " + options_.code.substr(0, 8) : std::string()));
    } else {
        HideRow();
    }
}

Key RemotePlayer::WindDownKey() {
    const Scene scene = game_.Scene;
    if (IsTurn(scene) || scene == Scene::BlackCounting || scene == Scene::WhiteCounting) return std::string(1, keys::kEscape);
    if (scene == Scene::EndOfGameDialogue) return game_.AskedPlayer == leaver_ ? "Y" : "N";
    return "";
}

Key RemotePlayer::Step() {
    if (nextKey_ < keys_.size()) return keys_[nextKey_++];
    if (next_ >= pending_.size()) return "";
    const Pending& front = pending_[next_];
    const Act& act = front.act;
    const Scene scene = game_.Scene;
    auto done = [&] {
        if (front.id > 0) played_ = front.id;
        ++next_;
        if (next_ == pending_.size()) {
            pending_.clear();
            next_ = 0;
        }
    };
    auto press = [&](std::vector<Key> keys) -> Key {
        keys_ = std::move(keys);
        nextKey_ = 0;
        done();
        return nextKey_ < keys_.size() ? keys_[nextKey_++] : Key();
    };
    switch (act.kind) {
        case Act::Kind::Clock:
            told_[act.side] = {true, SecondsRun(act, game_.TimeLimit), act.stones == 1};
            done();
            // A poll passes, so the clock takes the reading before the next key.
            return "";
        case Act::Kind::Key:
            if (scene != act.scene) return "";
            return press({act.key});
        case Act::Kind::Cursor:
            if (!TurnOf(scene, act.side) && !CountingOf(scene, act.side)) return "";
            return press(CursorKeysToward(act.side, BoardIndex(game_.CursorX, game_.CursorY), act.point));
        case Act::Kind::Play: {
            if (!TurnOf(scene, act.side)) return "";
            if (!game_.Free(act.point)) {
                Refuse(front.id, game_.Board[act.point] == code::kKo ? "the ko ban stands on " + VertexName(act.point)
                                                                     : "a stone stands on " + VertexName(act.point));
                done();
                return "";
            }
            std::vector<Key> keys = CursorKeysToward(act.side, BoardIndex(game_.CursorX, game_.CursorY), act.point);
            keys.emplace_back(" ");
            return press(std::move(keys));
        }
        case Act::Kind::Setting: {
            if (!IsTurn(scene)) return "";
            const std::vector<std::string> here = SettingWords(game_);
            if (std::find(here.begin(), here.end(), act.words) == here.end())
                Refuse(front.id, "this game is set up otherwise than " + act.words.substr(0, 60));
            done();
            return "";
        }
        case Act::Kind::Undo:
            if (!IsTurn(scene)) return "";
            if (game_.CancelBlocked == 1) {
                Refuse(front.id, "nothing to take back");
                done();
                return "";
            }
            return press({"C"});
    }
    return "";
}

Key RemotePlayer::NextKey(Side /*side*/, double /*now*/, double wait) {
    if (left_ && played_ >= catchUpTo_ && next_ >= pending_.size() && nextKey_ >= keys_.size()) return WindDownKey();
    if (Holds()) {
        // Nothing to play until the other machine is back: wait for it, not round and round.
        TryDial(wait);
        platform_.Wait(0);
        return "";
    }
    const std::size_t before = next_ + (pending_.empty() ? 0 : 0);
    Key key = Step();
    if (!key.empty() || next_ != before) return key;
    Pump(wait);
    return Step();
}

// The program ends: its last acts (the menu's "4" that ends the other machine too) are waited
// for until the other machine has answered them, a few seconds at most. A socket closed with
// what came still unread is reset, and what it had not yet delivered is lost with it.
void RemotePlayer::Goodbye() {
    leaving_ = true;
    const double until = RealSeconds() + kGoodbyeSeconds;
    while (wire_ && lastAnswered_ < lastAuthored_ && RealSeconds() < until) {
        wire_->Flush(0.05);
        Pump(0.05);
    }
}

void RemotePlayer::Author(const Act& act) {
    if (played_ < catchUpTo_) return;
    const int id = base_ + static_cast<int>(log_.size()) + 1;
    if (options_.hosting && markGame_) {
        gameStart_ = id;
        markGame_ = false;
    }
    log_.push_back(ActLine(id, act));
    played_ = lastAuthored_ = id;
    Send(log_.back());
}

void RemotePlayer::Told(const Event& event) {
    const Side here = Here();
    if (const auto* entered = std::get_if<told::SceneEntered>(&event)) {
        if (entered->scene == Scene::ExitProgram) Goodbye();
        if (entered->scene == Scene::MainMenu) markGame_ = settingsDue_ = true;
        // The game as set up, in GTP's words, before its first move.
        if (IsTurn(entered->scene) && settingsDue_ && options_.hosting) {
            settingsDue_ = false;
            // Unnumbered: the other machine may already be playing the first move.
            if (played_ >= catchUpTo_)
                for (const std::string& words : SettingWords(game_)) Send(words);
        }
        if (IsTurn(entered->scene)) {
            const Side mover = TurnSide(entered->scene);
            told_[mover] = {true, game_.PlayerClock[mover].WholeSeconds(), game_.OvertimeFlag[mover] == 1};
        }
        if (!GameOn()) left_ = left_ && entered->scene == Scene::QuitQuestion;
    } else if (const auto* key = std::get_if<told::KeyTaken>(&event)) {
        if (key->bySeat) return;
        const Scene scene = game_.Scene;
        if (WordOfScene(scene).empty()) return;
        const bool mine = SetUpScene(scene) ? options_.hosting
                          : scene == Scene::EndOfGameDialogue ? game_.AskedPlayer == here
                                                               : TurnSide(scene) == here;
        if (!mine) return;
        // Steps come as the cursor's points, stones and take-backs as GTP's moves; the local
        // replay is not the other machine's.
        if ((IsTurn(scene) || CountingOf(scene, here)) && CursorKey(here, key->key)) return;
        if (IsTurn(scene) && (key->key == " " || key->key == "C")) return;
        if (scene == Scene::MainMenu && key->key == "3") return;
        Act act;
        act.kind = Act::Kind::Key;
        act.scene = scene;
        act.key = key->key;
        Author(act);
    } else if (const auto* moved = std::get_if<told::CursorMoved>(&event)) {
        if (moved->side == here) Author(MoveAct(Act::Kind::Cursor, here, moved->point));
    } else if (const auto* placed = std::get_if<told::StonePlaced>(&event)) {
        if (placed->colour == here) Author(MoveAct(Act::Kind::Play, here, placed->point));
    } else if (const auto* back = std::get_if<told::TakenBack>(&event)) {
        if (back->canceller == here) Author(MoveAct(Act::Kind::Undo, here, 0));
    } else if (const auto* second = std::get_if<told::ClockSecond>(&event)) {
        if (second->side == here) Author(ClockAct(here, second->seconds, second->overtime, game_.TimeLimit));
    } else if (const auto* answered = std::get_if<told::QuestionAnswered>(&event)) {
        if (answered->question == told::Question::Quit && answered->yes && wire_) {
            Send(LeftLine());
            wire_->Flush(1);
        }
    }
}

}  // namespace kalmiro::net
