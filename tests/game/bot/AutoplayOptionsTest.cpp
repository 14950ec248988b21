/*
 * Checks how AutoplayOptions::Extract takes the autoplay flags out of an argument list, through
 * two tables of cases. The accepted cases pin the mode, the limit and the arguments left over; the
 * refused ones pin part of the error text and that the list stays whole. Extract edits the vector
 * in place, so both tests hand it a copy of their case's arguments.
 */
#include "game/bot/AutoplayOptions.h"

#include <gtest/gtest.h>

namespace hh {
namespace {

struct FlagCase {
    const char* name;
    std::vector<std::string> args;
    AutoplayOptions::Mode mode;
    // Compared with Limit(), so a case without --autoplay-limit holds the mode's default: 600 for
    // Off and Play, 300 for Idle.
    double limit;
    std::vector<std::string> rest;  // what the runner is left to read
};

class AutoplayOptionsFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(AutoplayOptionsFlags, TakesItsFlagsOutAndLeavesTheRest) {
    const FlagCase& c = GetParam();
    std::vector<std::string> args = c.args;
    std::string error;
    const auto o = AutoplayOptions::Extract(args, &error);
    // Fatal on failure, because the lines below dereference the result, which is empty on a
    // refusal.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->mode, c.mode);
    EXPECT_DOUBLE_EQ(o->Limit(), c.limit);
    EXPECT_EQ(args, c.rest);
}

using Mode = AutoplayOptions::Mode;
// A limit's value leaves with its flag: PlayWithLimit loses "42.5" too and keeps only "--seed",
// "1". The limit may come before the mode, and repeating the same mode is no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoplayOptionsFlags,
    ::testing::Values(
        FlagCase{"NoFlags", {"--headless", "--scene", "3"}, Mode::Off, 600.0, {"--headless", "--scene", "3"}},
        FlagCase{"Play",
                 {"--headless", "--autoplay", "--scene", "3"},
                 Mode::Play,
                 600.0,
                 {"--headless", "--scene", "3"}},
        FlagCase{"Idle", {"--autoplay-idle", "--headless"}, Mode::Idle, 300.0, {"--headless"}},
        FlagCase{"PlayWithLimit",
                 {"--autoplay", "--autoplay-limit", "42.5", "--seed", "1"},
                 Mode::Play,
                 42.5,
                 {"--seed", "1"}},
        FlagCase{"LimitFirst", {"--autoplay-limit", "10", "--autoplay-idle"}, Mode::Idle, 10.0, {}},
        FlagCase{"Twice", {"--autoplay", "--autoplay"}, Mode::Play, 600.0, {}}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* expected;  // part of the message
};

class AutoplayOptionsRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(AutoplayOptionsRefused, SaysWhy) {
    std::vector<std::string> args = GetParam().args;
    const std::vector<std::string> before = args;
    std::string error;
    EXPECT_FALSE(AutoplayOptions::Extract(args, &error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(args, before);  // left as it was
}

// The limit must be a number from end to end, so "12s" is refused rather than read as 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoplayOptionsRefused,
    ::testing::Values(BadCase{"BothModes", {"--autoplay", "--autoplay-idle"}, "cannot go together"},
                      BadCase{"LimitWithoutValue", {"--autoplay", "--autoplay-limit"}, "needs game seconds"},
                      BadCase{"ZeroLimit", {"--autoplay", "--autoplay-limit", "0"}, "above 0"},
                      BadCase{"NegativeLimit", {"--autoplay", "--autoplay-limit", "-5"}, "above 0"},
                      BadCase{"LimitWithUnit", {"--autoplay", "--autoplay-limit", "12s"}, "above 0"},
                      BadCase{"NotANumber", {"--autoplay", "--autoplay-limit", "nan"}, "above 0"},
                      BadCase{"LimitAlone", {"--autoplay-limit", "10"}, "goes with"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hh
