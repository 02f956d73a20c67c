#include <gtest/gtest.h>

#include "close_flow.h"

#include <optional>
#include <utility>

namespace {

using shell::CloseFlow;
using Step = CloseFlow::Step;

TEST(CloseFlow, ClosesAtOnceWhenNoPageListens) {
  CloseFlow flow;
  EXPECT_EQ(flow.request(), Step::AskPage);
  EXPECT_EQ(flow.asked(), Step::TryClose);
  EXPECT_FALSE(flow.waiting());
}

TEST(CloseFlow, WaitsForThePageThenClosesOnce) {
  CloseFlow flow;
  ASSERT_EQ(flow.request(), Step::AskPage);
  flow.page_will_answer();
  EXPECT_EQ(flow.asked(), Step::Wait);
  EXPECT_TRUE(flow.waiting());
  // A second close while the page writes starts nothing.
  EXPECT_EQ(flow.request(), Step::Nothing);
  EXPECT_EQ(flow.answered(), Step::TryClose);
  // The timeout (or a late answer) after the close was asked for is too late.
  EXPECT_EQ(flow.answered(), Step::Nothing);
  EXPECT_EQ(flow.request(), Step::Nothing);
}

TEST(CloseFlow, AfterThePageKeptTheWindowTheNextCloseAsksAfresh) {
  CloseFlow flow;
  ASSERT_EQ(flow.request(), Step::AskPage);
  flow.page_will_answer();
  ASSERT_EQ(flow.asked(), Step::Wait);
  ASSERT_EQ(flow.answered(), Step::TryClose);
  flow.kept_open();
  // The page stayed (its before-unload asked): the next close asks afresh.
  ASSERT_EQ(flow.request(), Step::AskPage);
  EXPECT_EQ(flow.asked(), Step::TryClose);
}

TEST(CloseFlow, WaitsOnlyWhileThePageMayHoldWrites) {
  CloseFlow flow;
  // Said nothing yet (a page that never reports is waited for, as is a new
  // document), then holding, then holding nothing.
  for (auto [holds, expected] : {std::pair{std::optional<bool>{}, Step::Wait},
                                 std::pair{std::optional<bool>{true}, Step::Wait},
                                 std::pair{std::optional<bool>{false}, Step::TryClose}}) {
    if (holds)
      flow.page_holds_writes(*holds);
    ASSERT_EQ(flow.request(), Step::AskPage);
    flow.page_will_answer();
    EXPECT_EQ(flow.asked(), expected);
    if (expected == Step::Wait)
      ASSERT_EQ(flow.answered(), Step::TryClose);
    // Its late answer is for nobody.
    EXPECT_EQ(flow.answered(), Step::Nothing);
    flow.kept_open();
  }
  // The next document has said nothing yet.
  flow.new_page();
  ASSERT_EQ(flow.request(), Step::AskPage);
  flow.page_will_answer();
  EXPECT_EQ(flow.asked(), Step::Wait);
}

TEST(CloseFlow, IgnoresAnswersNobodyWaitsFor) {
  CloseFlow flow;
  EXPECT_EQ(flow.answered(), Step::Nothing);
  EXPECT_EQ(flow.asked(), Step::Nothing);
  flow.page_will_answer();
  flow.kept_open();
  EXPECT_EQ(flow.request(), Step::AskPage);
  EXPECT_EQ(flow.asked(), Step::TryClose);
}

} // namespace
