#pragma once
// Shared by the tests that watch what the game tells: an observer that keeps it all, and the
// record rebuilt from it.

#include <variant>
#include <vector>

#include "game/events.h"
#include "record/entry.h"

namespace kalmiro::test {

// Keeps everything it is told, in order.
class Recorder : public Observer {
public:
    void Told(const Event& event) override { events.push_back(event); }
    template <class T>
    std::vector<T> All() const {
        std::vector<T> found;
        for (const Event& e : events)
            if (const T* t = std::get_if<T>(&e)) found.push_back(*t);
        return found;
    }
    std::vector<Event> events;
};

// The record as what was told makes it: each stone with what it took, a take-back undoing the
// stone and what it took, the end of play, the dead stones of the counting.
inline std::vector<float> RecordTold(const std::vector<Event>& events) {
    std::vector<float> record;
    for (const Event& e : events) {
        if (const auto* handicap = std::get_if<told::HandicapPlaced>(&e)) {
            for (int p : handicap->points) record.push_back(PlacementEntry(p, kBlack));
        } else if (const auto* placed = std::get_if<told::StonePlaced>(&e)) {
            record.push_back(PlacementEntry(placed->point, placed->colour));
            for (int q : placed->taken) record.push_back(static_cast<float>(q));
        } else if (const auto* back = std::get_if<told::TakenBack>(&e)) {
            // The stone and what it took come off the end of the record.
            for (std::size_t i = 0; i < back->restored.size() + 1 && !record.empty(); ++i) record.pop_back();
        } else if (std::holds_alternative<told::PlayEnded>(e)) {
            record.push_back(kEndMarker);
        } else if (const auto* claim = std::get_if<told::HouseClaimed>(&e)) {
            for (int q : claim->dead) record.push_back(static_cast<float>(q));
        }
    }
    return record;
}

}  // namespace kalmiro::test
