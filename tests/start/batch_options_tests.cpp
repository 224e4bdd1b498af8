// The options of a run without a window, split from the target's options and refused when they make no
// sense together.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/start/batch_options.h"

namespace regtweak::testing {
namespace {

using Args = std::vector<std::string>;

BatchOptions Parsed(const Args& args) {
    const auto parsed = ParseBatchOptions(args);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) ADD_FAILURE() << error->message;
    return std::get_if<BatchOptions>(&parsed) ? std::get<BatchOptions>(parsed) : BatchOptions{};
}

TEST(BatchOptions, TakesTheActionAndLogAndLeavesTheTargetOptions) {
    const BatchOptions apply = Parsed({"/policy:nonadmins", "/APPLY:C:\\класс.reg", "-log:C:\\logs\\rt.log"});
    EXPECT_EQ(apply.action, BatchOptions::Action::Apply);
    EXPECT_EQ(apply.path, "C:\\класс.reg");
    EXPECT_EQ(apply.log, std::optional<std::string>("C:\\logs\\rt.log"));
    EXPECT_EQ(apply.targetArgs, Args{"/policy:nonadmins"});

    const BatchOptions save = Parsed({"-Save:D:\\backup"});
    EXPECT_EQ(save.action, BatchOptions::Action::Save);
    EXPECT_EQ(save.path, "D:\\backup");
    EXPECT_FALSE(save.log.has_value());

    // Without an action the window starts, and its own options are left for it to judge.
    const BatchOptions window = Parsed({"/user:pupil", "whatever"});
    EXPECT_EQ(window.action, BatchOptions::Action::None);
    EXPECT_EQ(window.targetArgs, (Args{"/user:pupil", "whatever"}));
}

struct RefusedCase {
    const char* name;
    Args args;
    const char* says;
};

class BatchOptionsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BatchOptionsRefused, SaysWhy) {
    const auto parsed = ParseBatchOptions(GetParam().args);
    const auto* error = std::get_if<CommandLineError>(&parsed);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->message.find(GetParam().says), std::string::npos) << error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, BatchOptionsRefused,
    ::testing::Values(RefusedCase{"TwoActions", {"/apply:a.reg", "/save:b.reg"}, "только одно действие"},
                      RefusedCase{"ApplyWithoutFile", {"/apply:"}, "Не указан файл"},
                      RefusedCase{"SaveWithoutColon", {"/save"}, "Не указан файл"},
                      RefusedCase{"LogTwice", {"/apply:a.reg", "/log:a", "/log:b"}, "дважды"},
                      RefusedCase{"LogAlone", {"/log:a.log"}, "только вместе с /apply или /save"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak::testing
