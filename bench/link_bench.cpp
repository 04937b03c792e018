// What the link between two machines costs: two headless sessions in one process, each with its
// own person's keys, joined over TCP on the loopback exactly as `--host` and `--join` join
// them. For each stone, the time from the Space that places it at its player's machine to the
// other machine's screen showing it (the stone drawn there), both ways; the link's own time
// beside it (a line sent and answered over the same loopback, halved); and the bytes each
// machine sent over the whole game.
// Usage: link_bench BLACK_SCRIPT WHITE_SCRIPT [ROUNDS]   (bench/long_game.py --side makes them)
//        link_bench --test-game [ROUNDS]                 (the game of tests/net's two machines)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless/session.h"
#include "net/machines.h"
#include "platform/link.h"
#include "two_machines_game.h"

namespace kalmiro {
namespace {

using Clock = std::chrono::steady_clock;

// The moments the stones of each colour were placed at their player's machine and shown at
// the other, in order: the n-th stone shown is the n-th placed.
struct Moments {
    std::mutex mutex;
    std::array<std::deque<Clock::time_point>, 2> placed;
    std::array<std::vector<double>, 2> late;  // seconds, by the colour of the stone
};

// Watches one machine: the Space its own person presses in their turn, the stones it draws of
// the other's.
class Watch : public Observer {
public:
    Watch(Game& game, Side here, Moments& moments) : game_(game), here_(here), moments_(moments) {}
    void Told(const Event& event) override {
        const auto now = Clock::now();
        if (const auto* key = std::get_if<told::KeyTaken>(&event)) {
            if (!key->bySeat && key->key == " " && game_.Scene == (here_ == kBlack ? Scene::BlackTurn : Scene::WhiteTurn))
                pressed_ = now;
        } else if (const auto* placed = std::get_if<told::StonePlaced>(&event)) {
            std::lock_guard lock(moments_.mutex);
            if (placed->colour == here_) {
                moments_.placed[here_].push_back(pressed_);
            } else if (!moments_.placed[placed->colour].empty()) {
                moments_.late[placed->colour].push_back(
                    std::chrono::duration<double>(now - moments_.placed[placed->colour].front()).count());
                moments_.placed[placed->colour].pop_front();
            }
        }
    }

private:
    Game& game_;
    Side here_;
    Moments& moments_;
    Clock::time_point pressed_;
};

struct Cost {
    long hostSent = 0, joinerSent = 0;
    int hostExit = -1, joinerExit = -1;
};

// One game between two machines over the loopback.
Cost PlayOnce(const std::string& blackScript, const std::string& whiteScript, Moments& moments) {
    HeadlessSession host(blackScript), joiner(whiteScript);
    std::ostringstream hostLog, joinerLog;
    std::string error;
    net::MachineOptions hosting;
    hosting.host = "127.0.0.1:0";
    hosting.secret = "4711";
    auto hostMachines = net::TwoMachines::Start(hosting, host.game, host.platform, hostLog, &error);
    if (!hostMachines) throw std::runtime_error("cannot host: " + error);
    // The host says its port, as it says it to a person.
    std::smatch port;
    const std::string said = hostLog.str();
    if (!std::regex_search(said, port, std::regex("on 127\\.0\\.0\\.1:([0-9]+)")))
        throw std::runtime_error("the host said no port: " + said);
    Watch hostWatch(host.game, kBlack, moments), joinerWatch(joiner.game, kWhite, moments);
    host.game.Observers.Add(hostWatch);
    joiner.game.Observers.Add(joinerWatch);
    Cost cost;
    std::thread hostRun([&] { cost.hostExit = host.Run(); });
    net::MachineOptions joining;
    joining.join = "127.0.0.1:" + port[1].str();
    joining.secret = "4711";
    auto joinerMachines = net::TwoMachines::Start(joining, joiner.game, joiner.platform, joinerLog, &error);
    if (joinerMachines) cost.joinerExit = joiner.Run();
    hostRun.join();
    if (!joinerMachines) throw std::runtime_error("cannot join: " + error);
    cost.hostSent = hostMachines->Remote().BytesSent();
    cost.joinerSent = joinerMachines->Remote().BytesSent();
    host.game.Observers.Remove(hostWatch);
    joiner.game.Observers.Remove(joinerWatch);
    if (cost.hostExit != 0 || cost.joinerExit != 0)
        std::cerr << "host:\n" << hostLog.str() << "joiner:\n" << joinerLog.str();
    return cost;
}

// The loopback's own time for a line: sent and answered, halved; the median of `count`.
std::vector<double> LinkOneWay(int count) {
    std::string error;
    auto listener = net::Listener::Open({"127.0.0.1", "0"}, &error);
    if (!listener) throw std::runtime_error("cannot listen: " + error);
    std::unique_ptr<net::LineLink> far;
    std::thread accept([&] { far = listener->Accept(5); });
    auto near = net::LineLink::Connect({"127.0.0.1", std::to_string(listener->Port())}, 5, &error);
    accept.join();
    if (!near || !far) throw std::runtime_error("cannot connect: " + error);
    std::thread echo([&] {
        std::string line;
        for (int i = 0; i < count; ++i) {
            if (far->Receive(line, 5) != net::LineLink::Status::Line) return;
            far->Send("=" + line);
        }
    });
    std::vector<double> oneWay;
    std::string line;
    for (int i = 0; i < count; ++i) {
        const auto sent = Clock::now();
        near->Send(std::to_string(i) + " play B D4");
        if (near->Receive(line, 5) != net::LineLink::Status::Line) break;
        oneWay.push_back(std::chrono::duration<double>(Clock::now() - sent).count() / 2);
    }
    echo.join();
    return oneWay;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

std::string ReadAll(const char* file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(std::string("cannot read ") + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Main(int argc, char** argv) {
    std::string black, white, what;
    int rounds = 1;
    if (argc >= 2 && std::string(argv[1]) == "--test-game") {
        // Its saves go to a folder of its own.
        black = test::Script(kBlack, "host");
        white = test::Script(kWhite, "join");
        what = "the game of tests/net/two_machines_test.cpp";
        if (argc >= 3) rounds = std::stoi(argv[2]);
    } else if (argc >= 3) {
        black = ReadAll(argv[1]);
        white = ReadAll(argv[2]);
        what = std::string("the game of ") + argv[1] + " and " + argv[2];
        if (argc >= 4) rounds = std::stoi(argv[3]);
    } else {
        std::cerr << "usage: link_bench BLACK_SCRIPT WHITE_SCRIPT [ROUNDS] | link_bench --test-game [ROUNDS]\n";
        return 2;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("link_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    Moments moments;
    Cost cost;
    for (int round = 0; round < rounds; ++round) {
        cost = PlayOnce(black, white, moments);
        if (cost.hostExit != 0 || cost.joinerExit != 0) {
            std::cerr << "the game did not end well: host " << cost.hostExit << ", joiner " << cost.joinerExit << "\n";
            return 1;
        }
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    const std::vector<double> link = LinkOneWay(2000);
    std::printf("%s, %d round%s over TCP on the loopback\n", what.c_str(), rounds, rounds == 1 ? "" : "s");
    for (Side side : {kBlack, kWhite}) {
        const auto& late = moments.late[side];
        std::printf("%s's Space to the stone on the other screen: median %.3f ms, 99th percentile %.3f ms, "
                    "most %.3f ms (%zu stones)\n",
                    side == kBlack ? "Black" : "White", Quantile(late, 0.5) * 1e3, Quantile(late, 0.99) * 1e3,
                    Quantile(late, 1) * 1e3, late.size());
    }
    std::printf("the loopback's own time for a line: median %.3f ms, 99th percentile %.3f ms\n",
                Quantile(link, 0.5) * 1e3, Quantile(link, 0.99) * 1e3);
    std::printf("bytes sent in one game: host (Black) %ld, joining machine (White) %ld\n", cost.hostSent,
                cost.joinerSent);
    return 0;
}

}  // namespace
}  // namespace kalmiro

int main(int argc, char** argv) {
    try {
        return kalmiro::Main(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "link_bench: " << e.what() << "\n";
        return 1;
    }
}
