// One request at a time, the newest only.
#include "ui/history/request_sequence.h"

namespace ui {

bool AskRequest(RequestSequence& sequence)
{
    // Every ask, even one that waits, takes a new number, so older answers stop matching newest.
    ++sequence.newest;
    if (sequence.out) {
        sequence.waiting = true;
        return false;
    }
    sequence.out = true;
    return true;
}

void DropRequests(RequestSequence& sequence)
{
    ++sequence.newest;
    sequence.waiting = false;
}

RequestEnd EndRequest(RequestSequence& sequence, uint32_t number)
{
    const RequestEnd end{number == sequence.newest, sequence.waiting};
    // The caller sends a waiting request now, so out stays true; without one, none is out.
    sequence.out = sequence.waiting;
    sequence.waiting = false;
    return end;
}

}  // namespace ui
