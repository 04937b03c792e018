/*
 * Passes each event to the observers in turn, before returning.
 */
#include "game/events.h"

namespace kalmiro {

void Observers::Tell(const Event& event) const {
    for (Observer* observer : list_) observer->Told(event);
}

}  // namespace kalmiro
