// The history window's requests, one at a time and the newest only: each
// script is what the window does and what the sequence must answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/history/request_sequence.h"

namespace {

// "ask": a request is asked for (send: sent now); "drop": nothing is to be
// asked any more; "end N": request number N ended (show: its answer is
// shown; send: the newest is sent now).
struct Step {
    const char* action;
    uint32_t number;
    bool show, send;
};

struct Script {
    const char* what;
    std::vector<Step> steps;
};

TEST(RequestSequence, OneOutAtATimeAndOnlyTheNewestShown)
{
    const Script scripts[] = {
        {"one request and its answer", {{"ask", 1, false, true}, {"end", 1, true, false}}},
        {"asked twice while out: the newest waits and goes out alone",
         {{"ask", 1, false, true},
          {"ask", 2, false, false},
          {"ask", 3, false, false},
          {"end", 1, false, true},
          {"end", 3, true, false}}},
        {"dropped while out: its answer is not shown, nothing is sent",
         {{"ask", 1, false, true}, {"drop", 2, false, false}, {"end", 1, false, false}}},
        {"dropped, then asked again while the first is still out",
         {{"ask", 1, false, true},
          {"drop", 2, false, false},
          {"ask", 3, false, false},
          {"end", 1, false, true},
          {"end", 3, true, false}}},
        {"a second round after an answer",
         {{"ask", 1, false, true}, {"end", 1, true, false}, {"ask", 2, false, true}, {"end", 2, true, false}}},
    };
    for (const Script& script : scripts) {
        ui::RequestSequence sequence;
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE(std::string(script.what) + ", step " + std::to_string(i + 1) + " " + step.action);
            const std::string action = step.action;
            if (action == "ask") {
                EXPECT_EQ(ui::AskRequest(sequence), step.send);
                EXPECT_EQ(sequence.newest, step.number);
            } else if (action == "drop") {
                ui::DropRequests(sequence);
                EXPECT_EQ(sequence.newest, step.number);
            } else {
                const ui::RequestEnd end = ui::EndRequest(sequence, step.number);
                EXPECT_EQ(end.show, step.show);
                EXPECT_EQ(end.sendNewest, step.send);
            }
        }
        EXPECT_FALSE(sequence.out) << script.what << ": a request is left out";
    }
}

}  // namespace
