/*
 * Covers the main-thread task queue: actions queued with RunOnMainThread, run by passes over the
 * queue, and jobs started with RunOnBackground. The fixture adds a fresh component to the scene
 * for each test, which then drives passes directly through RunActions or through scene frames.
 * Actions write into test locals or the fixture's list by reference, so tests with background jobs
 * join those threads before they read the final results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "persistence/TaskController.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "support/SceneFixture.h"

using oreworks::TaskController;
using testing_support::SceneFixture;

namespace {

class TaskControllerTest : public SceneFixture {
 protected:
  void SetUp() override {
    scene->Build([&](platform::Scene& s) { tasks = s.CreateGameObject("Tasks")->AddComponent<TaskController>(); });
  }
  TaskController* tasks = nullptr;
  std::vector<std::string> ran;
};

}  // namespace

TEST_F(TaskControllerTest, FramesSkipCountsPassesBeforeTheTaskRuns) {
  struct Case {
    int framesSkip;
    int runsInPass;
  };
  // A skip count of 2 lets passes 1 and 2 go by and runs in pass 3. Negative counts act like 0 and
  // run in pass 1.
  const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {-1, 1}, {-100, 1}};
  for (const auto& c : cases) {
    int pass = 0;
    int ranIn = 0;
    // The action reads pass by reference, so it records the number of the pass that runs it, not
    // the value at queueing time.
    tasks->RunOnMainThread([&] { ranIn = pass; }, c.framesSkip);
    // Going on to pass 5 also catches a second run, which would overwrite ranIn with a later
    // number.
    for (pass = 1; pass <= 5; ++pass) tasks->RunActions();
    EXPECT_EQ(ranIn, c.runsInPass) << "FramesSkip " << c.framesSkip;
    EXPECT_EQ(tasks->QueuedCount(), 0u);
  }
}

TEST_F(TaskControllerTest, PassesRunOncePerFrameWhileEnabled) {
  int runs = 0;
  tasks->RunOnMainThread([&] { ++runs; });
  tasks->RunOnMainThread([&] { ++runs; }, 1);
  Frames(1);
  EXPECT_EQ(runs, 1);
  tasks->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(runs, 1);  // queued tasks wait while the component is off
  tasks->SetEnabled(true);
  // The second task's single skip was used up by the very first frame, so the first enabled frame
  // runs it.
  Frames(1);
  EXPECT_EQ(runs, 2);
  Frames(1);  // an empty queue: a pass does nothing
  EXPECT_EQ(runs, 2);
}

TEST_F(TaskControllerTest, TasksQueuedDuringAPassAreVisitedInTheSamePass) {
  tasks->RunOnMainThread([&] {
    ran.push_back("A");
    tasks->RunOnMainThread([&] { ran.push_back("A0"); }, 0);
    tasks->RunOnMainThread([&] { ran.push_back("A1"); }, 1);
  });
  tasks->RunOnMainThread([&] { ran.push_back("B"); });
  tasks->RunActions();
  // A0 lands behind B with nothing to skip, so this pass still reaches it. A1 is visited too, but
  // that visit only uses up its skip.
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "A0"}));
  tasks->RunActions();
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "A0", "A1"}));
}

TEST_F(TaskControllerTest, ManyTasksAppendedFromInsideAnActionDoNotDisturbIt) {
  // Enough appends to make any contiguous storage move under the running action.
  std::string captured(64, 'x');
  int appended = 0;
  // The string is captured by value and so lives inside the stored action. If the appends moved or
  // freed that action while it runs, the read below would touch dead storage.
  tasks->RunOnMainThread([&, captured] {
    for (int i = 0; i < 5000; ++i) tasks->RunOnMainThread([&] { ++appended; }, 0);
    ran.push_back(captured);  // reads its own capture after the appends
  });
  tasks->RunActions();
  EXPECT_EQ(ran, std::vector<std::string>{captured});
  EXPECT_EQ(appended, 5000);
}

TEST_F(TaskControllerTest, AThrowingTaskStaysAndIsRetriedWhileTheOthersRun) {
  int bAttempts = 0;
  tasks->RunOnMainThread([&] { ran.push_back("A"); });
  tasks->RunOnMainThread([&] {
    ++bAttempts;
    // Attempts 1 and 2 throw and attempt 3 succeeds. With one attempt per pass, B needs three
    // passes.
    if (bAttempts < 3) throw std::runtime_error("store failed");
    ran.push_back("B");
  });
  tasks->RunOnMainThread([&] { ran.push_back("C"); });
  platform::LogCapture log;
  tasks->RunActions();
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(tasks->QueuedCount(), 1u);
  tasks->RunOnMainThread([&] { ran.push_back("D"); });
  tasks->RunActions();  // B first (still at its place), throws again; D runs
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "C", "D"}));
  tasks->RunActions();
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "C", "D", "B"}));
  EXPECT_EQ(bAttempts, 3);
  EXPECT_EQ(tasks->QueuedCount(), 0u);
  EXPECT_TRUE(log.Lines().empty());  // swallowed without a line
}

TEST_F(TaskControllerTest, ABackgroundAppendWaitsUntilThePassHasEnded) {
  std::atomic<bool> trying{false};
  std::atomic<bool> appended{false};
  // Starts as true so that the check fails if the action never gets as far as storing its reading.
  bool appendedDuringPass = true;
  tasks->RunOnMainThread([&] {
    tasks->RunOnBackground([&] {
      trying = true;
      tasks->RunOnMainThread([&] { ran.push_back("late"); });
      appended = true;
    });
    while (!trying) std::this_thread::yield();
    // Ample time for an append that does not wait for the lock to go through.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Copied while the action is still running, so it tells whether the append got through during
    // the pass.
    appendedDuringPass = appended;
  });
  tasks->RunActions();
  EXPECT_FALSE(appendedDuringPass) << "the pass holds the lock while its actions run";
  platform::Threads::JoinAll();
  // The join guarantees the append is done, yet its task came after the pass and has to wait for
  // the next one.
  EXPECT_TRUE(ran.empty());
  tasks->RunActions();
  EXPECT_EQ(ran, std::vector<std::string>{"late"});
}

TEST_F(TaskControllerTest, BackgroundThreadsQueueConcurrentlyWithoutLosingTasks) {
  constexpr int kPerThread = 2000;
  std::atomic<int> started{0};
  // A plain int is enough because the actions run only on the main thread, which allOnMain
  // verifies.
  int ran = 0;
  bool allOnMain = true;
  for (int t = 0; t < 2; ++t)
    tasks->RunOnBackground([&] {
      started.fetch_add(1);
      while (started.load() < 2) std::this_thread::yield();  // both threads queue at the same time
      for (int i = 0; i < kPerThread; ++i)
        tasks->RunOnMainThread([&] {
          ++ran;
          allOnMain = allOnMain && platform::Threads::IsMainThread();
        });
    });
  // Passes run meanwhile, so appends race with the main thread's walks.
  while (platform::Threads::Running() > 0) tasks->RunActions();
  platform::Threads::JoinAll();
  // The last appends may come after the loop's final walk but before the threads are seen as
  // finished, so one more pass collects them.
  tasks->RunActions();
  EXPECT_EQ(ran, 2 * kPerThread);
  EXPECT_TRUE(allOnMain);
}

TEST_F(TaskControllerTest, AnExceptionInABackgroundJobEndsOnlyThatJob) {
  platform::LogCapture log;
  // Starts as true, so the false expected below also proves that the job ran.
  std::atomic<bool> onMain{true};
  tasks->RunOnBackground([&] {
    onMain = platform::Threads::IsMainThread();
    throw std::runtime_error("disk on fire");
  });
  platform::Threads::JoinAll();
  EXPECT_FALSE(onMain);
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "disk on fire"), 1);
}
