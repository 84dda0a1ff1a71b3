// The history window's requests, one at a time (portable): a request asked
// for while another is out waits for it and then goes out alone, for the
// newest pair and range only, so quick changes never pile up requests; and
// only the newest request's answer is shown.
#ifndef KELVIX_UI_REQUEST_SEQUENCE_H
#define KELVIX_UI_REQUEST_SEQUENCE_H

#include <cstdint>

namespace ui {

struct RequestSequence {
    uint32_t newest = 0;   // the number of the newest request asked for
    bool out = false;      // a request has been sent and has not ended
    bool waiting = false;  // the newest waits for the one out to end
};

// A new request is asked for (number sequence.newest). True when it is to be
// sent now; false when it waits for the one out.
bool AskRequest(RequestSequence& sequence);

// Nothing is to be asked any more: no answer out is shown, none waits.
void DropRequests(RequestSequence& sequence);

// A request ended: answered, or it could not be sent. show: its answer is
// the newest asked for; sendNewest: the newest waited and is to be sent now.
struct RequestEnd {
    bool show;
    bool sendNewest;
};
RequestEnd EndRequest(RequestSequence& sequence, uint32_t number);

}  // namespace ui

#endif
