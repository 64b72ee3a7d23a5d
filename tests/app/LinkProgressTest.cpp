// The link's progress dialog runs the work on a thread of its own: whatever
// ends the dialog, the work is stopped and joined and the window given back.

#include <gtest/gtest.h>

#include <QWidget>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "AppTestSupport.h"
#include "LinkProgress.h"

namespace {

class LinkProgressTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    QWidget window;
    QWidget busy{&window};
};

// The work waits for Cancel, as a receive waits for the instrument.
void WaitForCancel(const std::atomic<bool>& cancel) {
    while (!cancel) std::this_thread::yield();
}

TEST_F(LinkProgressTest, AThrowOutOfTheDialogStopsAndJoinsTheWork) {
    LinkProgress progress(&window, &busy);
    std::atomic<bool> cancel{false};
    std::atomic<bool> workEnded{false};
    EXPECT_THROW(progress.Run(
                     [&] {
                         WaitForCancel(cancel);
                         workEnded = true;
                     },
                     [] { return QString("working"); }, cancel,
                     [] { throw std::runtime_error("no room for the received lines"); }),
                 std::runtime_error);
    EXPECT_TRUE(workEnded);
    EXPECT_TRUE(busy.isEnabled());
    progress.Cancel();  // no work runs: nothing to reach
}

TEST_F(LinkProgressTest, TheWorksFailureIsRethrownOnceItHasEnded) {
    LinkProgress progress(&window, &busy);
    std::atomic<bool> cancel{false};
    int drains = 0;
    EXPECT_THROW(progress.Run([] { throw std::invalid_argument("port gone"); },
                              [] { return QString("working"); }, cancel, [&] { ++drains; }),
                 std::invalid_argument);
    EXPECT_GE(drains, 1);  // what came before the failure is shown
    EXPECT_TRUE(busy.isEnabled());
    EXPECT_FALSE(progress.Interrupted());
}

}  // namespace
