// The stall log's lines for turns of an event loop given by hand: which gaps count, when the
// final picture came and when an action is settled.
#include "app/stall_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelto {
namespace {

struct Turn {
    double at_ms;
    int frames;
};

// Feeds the turns after begin("act", start, frames 0) and gives every line that came out,
// then the one finish() adds.
std::vector<std::string> run(double start_ms, const std::vector<Turn>& turns, StallLog log = StallLog(100.0, 50.0)) {
    std::vector<std::string> lines;
    log.begin("act", start_ms, 0);
    for (const Turn& t : turns)
        if (const auto line = log.turn(t.at_ms, t.frames)) lines.push_back(*line);
    if (const auto line = log.finish()) lines.push_back("finish " + *line);
    return lines;
}

TEST(StallLog, LongestGapFinalPictureAndSettling) {
    struct Case {
        const char* what;
        double start_ms;
        std::vector<Turn> turns;
        std::vector<std::string> lines;
    };
    // Settled after 100 ms without a frame or a gap of 50 ms or more.
    const std::vector<Case> cases = {
        {"a 300 ms stall, the frame at its end, then free turns settle 100 ms later",
         1000, {{1005, 0}, {1305, 1}, {1310, 1}, {1340, 1}, {1370, 1}, {1400, 1}, {1410, 1}}, {"act 300 305"}},
        {"no frame at all: the picture time is a dash; the long gap holds it open",
         0, {{5, 0}, {60, 0}, {100, 0}, {140, 0}, {165, 0}}, {"act 55 -"}},
        {"each new frame holds the action open; the last one is the final picture",
         0, {{10, 1}, {50, 1}, {90, 2}, {130, 2}, {170, 3}, {210, 3}, {250, 3}, {280, 3}}, {"act 40 170"}},
        {"a stall after the last frame is still the action's",
         0, {{5, 1}, {40, 1}, {200, 1}, {240, 1}, {280, 1}, {305, 1}}, {"act 160 5"}},
        {"not settled by the last turn: finish writes it",
         0, {{5, 0}, {400, 1}}, {"finish act 395 400"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.start_ms, c.turns), c.lines) << c.what;
}

// A script notes the time before its input and the meter learns of it a turn later: only the
// part of the gap after the noted start is the action's, and an earlier turn bounds nothing.
TEST(StallLog, GapStraddlingTheStartCountsFromTheStart) {
    StallLog log(100.0, 50.0);
    log.begin("first", 0, 0);
    EXPECT_EQ(log.turn(5, 0), std::nullopt);
    log.begin("second", 900, 0);          // learnt at the turn of 1000 below
    EXPECT_EQ(log.turn(1000, 0), std::nullopt);  // 995 ms since the last turn, 100 of them the action's
    EXPECT_EQ(log.turn(1040, 0), std::nullopt);
    EXPECT_EQ(log.turn(1080, 0), std::nullopt);
    EXPECT_EQ(log.turn(1110, 0), std::optional<std::string>("second 100 -"));
    EXPECT_FALSE(log.action_under_way());
    EXPECT_EQ(log.turn(5000, 4), std::nullopt);  // settled: no action, no line
    EXPECT_EQ(log.finish(), std::nullopt);
}

}  // namespace
}  // namespace kelto
