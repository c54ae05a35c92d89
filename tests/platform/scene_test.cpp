/*
 * Pins down the scene's hook order and object lifetimes: when Awake, Start, Update and teardown
 * run, how routines and fixed steps follow the frame clock, and how sleeping components rejoin a
 * pass. Small components append to the shared g_log from their hooks; most tests step the scene by
 * whole frames and then compare the log with an exact sequence. The log is global, so tests clear
 * it between phases to drop setup entries. Creation order is part of the setup too, because
 * components of equal execution order are expected to run in the order they were made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/routine_runner.h"
#include "platform/scene.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {
std::vector<std::string> g_log;

// Appends "name.Hook" to g_log from each hook it overrides. A derived class that overrides one of
// these hooks must call the Recorder version, or that hook disappears from the log.
class Recorder : public Component {
 public:
  explicit Recorder(std::string n) : name(std::move(n)) {}
  void Awake() override { g_log.push_back(name + ".Awake"); }
  void OnEnable() override { g_log.push_back(name + ".OnEnable"); }
  void Start() override { g_log.push_back(name + ".Start"); }
  void Update() override { g_log.push_back(name + ".Update"); }
  void OnDisable() override { g_log.push_back(name + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(name + ".OnDestroy"); }
  std::string name;
};

class Early : public Recorder {
 public:
  // Lower values run first: -1000 goes before Middle's -500, and both go before a plain Recorder,
  // which declares no order of its own.
  static constexpr int kExecutionOrder = -1000;
  using Recorder::Recorder;
};

class Middle : public Recorder {
 public:
  static constexpr int kExecutionOrder = -500;
  using Recorder::Recorder;
};

class SceneTest : public SceneFixture {
 protected:
  // g_log outlives a single test, so entries left by the previous one would break the exact
  // comparisons.
  void SetUp() override { g_log.clear(); }
};
}  // namespace

TEST_F(SceneTest, BuildRunsAwakeByOrderThenStartThenFrames) {
  scene->Build([](Scene& s) {
    s.CreateGameObject("a")->AddComponent<Recorder>("a");
    s.CreateGameObject("b")->AddComponent<Early>("b");
    s.CreateGameObject("c")->AddComponent<Middle>("c");
    s.CreateGameObject("d")->AddComponent<Early>("d");
  });
  Frames(1);
  // Awake and OnEnable come as a pair per component, but no Start runs until the last pair is
  // done, and no Update until the last Start. b and d tie at -1000 and keep their creation order,
  // then c at -500, then a.
  std::vector<std::string> expected = {"b.Awake",  "b.OnEnable", "d.Awake",  "d.OnEnable", "c.Awake", "c.OnEnable",
                                       "a.Awake",  "a.OnEnable", "b.Start",  "d.Start",    "c.Start", "a.Start",
                                       "b.Update", "d.Update",   "c.Update", "a.Update"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(SceneTest, InactiveObjectIsAwokenWhenFirstActivated) {
  GameObject* parent = Create("parent");
  parent->SetActive(false);
  GameObject* child = Create("child", &parent->transform());
  child->AddComponent<Recorder>("r");
  Frames(2);
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  // Awake was held back while the parent was inactive. It now runs inside the SetActive call,
  // before any frame is stepped.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Frames(1);
  EXPECT_EQ(g_log.back(), "r.Update");

  g_log.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  // Awake and Start happen once in a component's life, so switching off and on again repeats just
  // the OnDisable and OnEnable pair.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
}

namespace {
class Spawner : public Component {
 public:
  void Update() override {
    // Without this guard the second frame would log "spawn" again and create another object, and
    // the later comparison would fail.
    if (spawned) return;
    spawned = true;
    g_log.push_back("spawn");
    gameObject().scene().CreateGameObject("late")->AddComponent<Recorder>("late");
  }
  bool spawned = false;
};
}  // namespace

TEST_F(SceneTest, ObjectInstantiatedDuringUpdateStartsBeforeItsFirstUpdate) {
  Create("spawner")->AddComponent<Spawner>();
  Frames(1);
  // The new component is awoken inside AddComponent, in the middle of the Update pass, but gets
  // neither Start nor Update in that frame. Both follow in the next one.
  EXPECT_EQ(g_log, (std::vector<std::string>{"spawn", "late.Awake", "late.OnEnable"}));
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"spawn", "late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

TEST_F(SceneTest, DestroyHappensAtEndOfFrameAndRefsReadNull) {
  GameObject* go = Create("victim");
  GameObject* child = Create("child", &go->transform());
  auto* r = child->AddComponent<Recorder>("r");
  Ref<Recorder> ref = r;
  Ref<GameObject> goRef = go;
  Frames(1);
  g_log.clear();

  scene->Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends, but out of the frame
  // The child goes down with its parent. No "r.Update" is logged for this frame, although the
  // object still existed when the frame began.
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

namespace {
// Destroys itself (or its object) in Awake, as a duplicate manager does.
class SelfDestroyer : public Recorder {
 public:
  SelfDestroyer(std::string n, bool wholeObject) : Recorder(std::move(n)), whole(wholeObject) {}
  void Awake() override {
    // Logged before the destroy request, so the Awake entry is there whichever branch is taken.
    Recorder::Awake();
    if (whole)
      scene().Destroy(&gameObject());
    else
      scene().Destroy(this);
  }
  bool whole;
};
// Destroys `target` in its Update.
class Killer : public Component {
 public:
  void Update() override {
    if (Object* t = target.Get()) scene().Destroy(t, delay);
    // Makes the kill one-shot: later frames find a null target and do nothing until a test assigns
    // it again.
    target.Reset();
  }
  Ref<GameObject> target;
  float delay = 0;
};
}  // namespace

TEST_F(SceneTest, ADestroyedComponentOrObjectGetsNoFurtherStartOrUpdate) {
  // Destroyed in its own Awake: the component alone, then its whole object
  // with a neighbour and a child.
  scene->Build([](Scene& s) {
    s.CreateGameObject("a")->AddComponent<SelfDestroyer>("a", false);
    GameObject* b = s.CreateGameObject("b");
    b->AddComponent<SelfDestroyer>("b", true);
    b->AddComponent<Recorder>("b2");
    s.CreateGameObject("b3", &b->transform())->AddComponent<Recorder>("b3");
  });
  // Added outside a build: awoken at once, still no Start.
  Create("c")->AddComponent<SelfDestroyer>("c", false);
  // The second frame would expose a Start or Update that was merely postponed instead of
  // cancelled.
  Frames(2);
  for (const char* name : {"a", "b", "b2", "b3", "c"}) {
    const std::string n(name);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), n + ".Start"), 0) << n;
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), n + ".Update"), 0) << n;
    // Exactly one OnDestroy also covers b2 and b3, which are removed because their object or
    // parent was, not by a request of their own.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), n + ".OnDestroy"), 1) << n;
  }

  // Destroyed by a component that runs earlier in the same frame: no Update
  // in that frame. A delayed destroy leaves it running until its time.
  g_log.clear();
  // Made before the victim, with no execution order on either, so its Update runs first and can
  // take the victim out of the same pass.
  auto* killer = Create("killer")->AddComponent<Killer>();
  GameObject* victim = Create("victim");
  victim->AddComponent<Recorder>("v");
  Frames(1);
  ASSERT_EQ(g_log, (std::vector<std::string>{"v.Awake", "v.OnEnable", "v.Start", "v.Update"}));
  g_log.clear();
  killer->target = victim;
  // 0.05 s is three frames of 1/60 s, so the victim must still update in the next one.
  killer->delay = 0.05f;
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"v.Update"}));
  // Killer cleared its target after the first request, so it has to be set again. By the end of
  // this frame only about 2/60 s (0.033 s) have passed since that request, so the removal comes
  // from the new one with zero delay, not from the pending one.
  killer->target = victim;
  killer->delay = 0;
  g_log.clear();
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"v.OnDisable", "v.OnDestroy"}));
}

TEST_F(SceneTest, DelayedDestroyWaitsForTheFrameClock) {
  Ref<GameObject> ref = Create("victim");
  scene->Destroy(ref.Get(), 0.5f);
  int frame = FramesUntil([&] { return !ref; });
  EXPECT_EQ(frame, 30);  // 30 frames of 1/60 s
}

TEST_F(SceneTest, LookupsFollowHierarchyOrder) {
  GameObject* root = Create("root");
  GameObject* a = Create("a", &root->transform());
  GameObject* a1 = Create("a1", &a->transform());
  GameObject* b = Create("b", &root->transform());
  auto* rb = b->AddComponent<Recorder>("b");
  auto* ra1 = a1->AddComponent<Recorder>("a1");
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra1);  // depth first: a, a1 before b
  // The search upwards begins at the object itself, so a1 finds its own component.
  EXPECT_EQ(a1->GetComponentInParent<Recorder>(), ra1);
  // The path is relative to the object searched from: "root" is not part of it.
  EXPECT_EQ(root->transform().Find("a/a1"), &a1->transform());
  // a1 is not switched off itself, but an inactive ancestor is enough to hide it from the default
  // lookups. Passing true includes inactive objects again.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra1);
  EXPECT_EQ(scene->FindObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(scene->FindObjectsOfType<Recorder>().size(), 1u);
}

namespace {
class RoutineUser : public Component {
 public:
  // Records the frame number after each kind of wait. The sign and offset tell the entries apart:
  // negative for the end of a frame, 100 and up for the child routine.
  Routine Run() {
    events.push_back(int(time().frameCount));
    co_await NextFrame{};
    events.push_back(int(time().frameCount));
    co_await WaitForSeconds{0.5f};
    events.push_back(int(time().frameCount));
    co_await WaitForEndOfFrame{};
    events.push_back(-int(time().frameCount));
    // Run stays suspended until Child has finished, then continues one frame later: Child logs 136
    // in frame 36 and Run logs 37.
    co_await Child();
    events.push_back(int(time().frameCount));
  }
  Routine Child() {
    co_await WaitUntil{[this] { return go; }};
    events.push_back(100 + int(time().frameCount));
  }
  void Start() override { StartCoroutine(Run()); }
  std::vector<int> events;
  bool go = false;
};
}  // namespace

TEST_F(SceneTest, RoutinesResumeAtTheirFrames) {
  auto* u = Create("u")->AddComponent<RoutineUser>();
  Frames(1);  // Start runs in frame 1: first line, then waits a frame
  EXPECT_EQ(u->events, (std::vector<int>{1}));
  Frames(1);
  EXPECT_EQ(u->events, (std::vector<int>{1, 2}));
  Frames(30);  // 0.5 s after frame 2 is frame 32
  EXPECT_EQ(u->events, (std::vector<int>{1, 2, 32, -32}));
  // Frames 33 to 35 pass with the condition false. The flag is set before frame 36, which is where
  // Child gets through.
  Frames(3);
  u->go = true;
  Frames(2);
  EXPECT_EQ(u->events, (std::vector<int>{1, 2, 32, -32, 136, 37}));
}

TEST_F(SceneTest, DeactivationStopsRoutines) {
  auto* u = Create("u")->AddComponent<RoutineUser>();
  Frames(1);
  u->gameObject().SetActive(false);
  Frames(40);
  u->gameObject().SetActive(true);
  Frames(40);
  // Deactivation ends the routine instead of pausing it. Activating again does not bring it back,
  // because Start, which launches it, does not run a second time.
  EXPECT_EQ(u->events, (std::vector<int>{1}));
  EXPECT_EQ(scene->routines().Count(), 0u);
}

namespace {
class FixedCounter : public Component {
 public:
  void FixedUpdate() override { ++fixed; }
  int fixed = 0;
};
}  // namespace

TEST_F(SceneTest, FixedStepsAccumulateFromFrameTime) {
  auto* c = Create()->AddComponent<FixedCounter>();
  Frames(60);  // one second: 50 steps of 0.02 s
  EXPECT_EQ(c->fixed, 50);
  scene->Step(0.05f);  // 2 more steps, 0.01 s carried
  EXPECT_EQ(c->fixed, 52);
  // The 0.01 s carried over plus this 0.01 s makes exactly one more step of 0.02 s.
  scene->Step(0.01f);
  EXPECT_EQ(c->fixed, 53);
}

TEST_F(SceneTest, InstantiateAwakensThePrefabAfterItIsBuiltInOrder) {
  Prefab prefab{"pair", [](Scene& s, Transform* parent) {
                  GameObject* root = s.CreateGameObject("root", parent);
                  root->AddComponent<Recorder>("late");
                  // Added second but runs first: execution order wins over creation.
                  s.CreateGameObject("child", &root->transform())->AddComponent<Early>("early");
                  // Logged as the builder's last act, so any Awake that ran during construction
                  // would show up before "built".
                  g_log.push_back("built");
                  return root;
                }};
  GameObject* root = scene->Instantiate(prefab);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"built", "early.Awake", "early.OnEnable", "late.Awake", "late.OnEnable"}));
}

namespace {
class Loader : public Component {
 public:
  void Update() override {
    // The load waits for the end of the frame. The write to `done` below depends on that, since
    // this component belongs to the scene being replaced.
    if (!done) scene().LoadScene(1);
    done = true;
  }
  bool done = false;
};
}  // namespace

TEST_F(SceneTest, LoadSceneKeepsOnlyObjectsMarkedToSurvive) {
  scene->RegisterScene(0, [](Scene& s) {
    s.CreateGameObject("level0")->AddComponent<Recorder>("l0");
    s.CreateGameObject("loader")->AddComponent<Loader>();
  });
  scene->RegisterScene(1, [](Scene& s) { s.CreateGameObject("level1")->AddComponent<Recorder>("l1"); });
  scene->LoadScene(0);  // outside a frame: at once
  EXPECT_EQ(scene->ActiveSceneIndex(), 0);
  // Created after level 0 was loaded and then marked, so it must come through the next load as the
  // same object, while level0 does not.
  GameObject* keeper = Create("keeper");
  scene->DontDestroyOnLoad(keeper);
  Ref<GameObject> level0 = scene->Find("level0");
  ASSERT_TRUE(level0);

  Frames(1);  // the loader asks during Update; the load happens at the end of that frame
  EXPECT_FALSE(level0);
  EXPECT_EQ(scene->ActiveSceneIndex(), 1);
  EXPECT_NE(scene->Find("level1"), nullptr);
  EXPECT_EQ(scene->Find("keeper"), keeper);
  auto destroyed = std::find(g_log.begin(), g_log.end(), "l0.OnDestroy");
  ASSERT_NE(destroyed, g_log.end());
  // Searching from the OnDestroy entry instead of the beginning is what proves the order of the
  // two.
  EXPECT_NE(std::find(destroyed, g_log.end(), "l1.Awake"), g_log.end());  // the new scene is built after
  Frames(1);
  EXPECT_EQ(g_log.back(), "l1.Update");
}

TEST_F(SceneTest, DestroyImmediateRemovesAComponentAtOnce) {
  GameObject* go = Create("host");
  auto* r = go->AddComponent<Recorder>("r");
  Ref<Recorder> ref = r;
  Frames(1);
  g_log.clear();
  scene->DestroyImmediate(r);
  // No frame has been stepped since the call: the reference reads null and both teardown hooks are
  // logged by the time it returns.
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
  Frames(2);
  EXPECT_EQ(g_log.size(), 2u);
}

namespace {
// Logs its Update and LateUpdate; falls asleep in its Update while `nap`.
class Napper : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    // Logs before going to sleep, so the Update in which it dozes off still counts as a run.
    Recorder::Update();
    if (nap) Sleep();
  }
  void LateUpdate() override { g_log.push_back(name + ".LateUpdate"); }
  bool nap = true;
};
// Wakes `target` (and destroys `doomed`) in the Update or LateUpdate of the frame asked for.
class Alarm : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    Recorder::Update();
    if (!late) Ring();
  }
  void LateUpdate() override {
    if (late) Ring();
  }
  void Ring() {
    // Rings in one chosen frame. The default of -1 matches no frame, so an alarm that was never
    // set stays silent.
    if (time().frameCount != frame) return;
    // Wake comes before the destroy, so one hook can do both to the same component and show that
    // the destroy wins.
    if (Component* t = target.Get()) t->Wake();
    if (Object* d = doomed.Get()) scene().Destroy(d);
  }
  Ref<Component> target, doomed;
  long frame = -1;
  bool late = false;
};
}  // namespace

TEST_F(SceneTest, AWokenSleeperTakesItsTurnInTheRunningPassOrTheNextOne) {
  // Objects are made in the order of `layout` (A: the alarm, S: the sleeper,
  // X: a plain recorder), so that is also their hook order. The sleeper falls
  // asleep in frame 1, the alarm wakes it in frame 3 (in its Update or its
  // LateUpdate); the logs are of frames 3 and 4.
  struct Case {
    const char* layout;
    bool late;  // the alarm rings in its LateUpdate
    std::vector<std::string> frame3, frame4;
  };
  // The woken sleeper joins the running pass only if its place is still ahead. In "ASX" S comes
  // after A and updates in frame 3. In "SAX" its turn has passed, so it misses that Update but
  // gets the LateUpdate pass, which has not begun. In the late "SA" case both passes have gone by,
  // so S first runs in frame 4.
  const Case cases[] = {
      {"ASX", false, {"A", "S", "X", "S.LateUpdate"}, {"A", "S", "X", "S.LateUpdate"}},
      {"AXS", false, {"A", "X", "S", "S.LateUpdate"}, {"A", "X", "S", "S.LateUpdate"}},
      {"SAX", false, {"A", "X", "S.LateUpdate"}, {"S", "A", "X", "S.LateUpdate"}},
      {"SXA", false, {"X", "A", "S.LateUpdate"}, {"S", "X", "A", "S.LateUpdate"}},
      {"AS", true, {"A", "S.LateUpdate"}, {"A", "S", "S.LateUpdate"}},
      {"SA", true, {"A"}, {"S", "A", "S.LateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    Restart();
    Alarm* alarm = nullptr;
    Napper* sleeper = nullptr;
    for (const char* p = c.layout; *p; ++p) {
      GameObject* go = Create(std::string(1, *p).c_str());
      if (*p == 'A') alarm = go->AddComponent<Alarm>("A");
      if (*p == 'S') sleeper = go->AddComponent<Napper>("S");
      if (*p == 'X') go->AddComponent<Recorder>("X");
    }
    alarm->target = sleeper;
    alarm->late = c.late;
    // Three frames ahead of the current count: the sleeper dozes off in the first, stays asleep
    // through the second and is woken in the third.
    alarm->frame = scene->time().frameCount + 3;
    sleeper->nap = true;
    Frames(1);  // the sleeper runs once and falls asleep
    Frames(1);
    ASSERT_TRUE(sleeper->asleep());
    // Takes the log by value, so g_log is left untouched. Drops the setup hooks and cuts the 7
    // characters of ".Update", turning "A.Update" into "A". "S.LateUpdate" is kept whole, because
    // its "Update" follows an "e" and not a dot.
    const auto updates = [](std::vector<std::string> log) {
      std::erase_if(log, [](const std::string& e) {
        return e.ends_with(".Awake") || e.ends_with(".OnEnable") || e.ends_with(".Start");
      });
      for (std::string& e : log)
        if (e.ends_with(".Update")) e.resize(e.size() - 7);
      return log;
    };
    g_log.clear();
    // Once woken it must stay awake, or it would doze off again in its first Update and be missing
    // from frame 4.
    sleeper->nap = false;
    Frames(1);
    EXPECT_EQ(updates(g_log), c.frame3);
    g_log.clear();
    Frames(1);
    EXPECT_EQ(updates(g_log), c.frame4);
  }
}

TEST_F(SceneTest, ASleeperDestroyedOrDisabledAfterItsWakeIsNotRunAndEnablingWakesIt) {
  auto* alarm = Create("alarm")->AddComponent<Alarm>("A");
  auto* sleeper = Create("sleeper")->AddComponent<Napper>("S");
  Frames(1);
  ASSERT_TRUE(sleeper->asleep());
  // Woken and destroyed by the same earlier hook: its turn never comes.
  alarm->target = sleeper;
  // The alarm was created first, so the sleeper's turn is still ahead when it is woken. Without
  // the destroy it would update in this very frame.
  alarm->doomed = sleeper;
  alarm->frame = scene->time().frameCount + 1;
  g_log.clear();
  Frames(2);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "S.Update"), 0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "S.OnDestroy"), 1);

  // Disabled while asleep, woken: still off. Enabled again: awake.
  auto* other = Create("other")->AddComponent<Napper>("T");
  Frames(1);
  ASSERT_TRUE(other->asleep());
  other->SetEnabled(false);
  // Waking does not override the disabled state: the component gets no Update until it is enabled
  // again.
  other->Wake();
  g_log.clear();
  Frames(1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "T.Update"), 0);
  other->nap = false;
  other->SetEnabled(true);
  // Enabling clears the sleep at once, without waiting for a frame.
  EXPECT_FALSE(other->asleep());
  Frames(2);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "T.Update"), 2);
}

TEST_F(SceneTest, ASleeperListWakesEveryLiveSleeperAndStaysSmall) {
  SleeperList list;
  auto* a = Create("a")->AddComponent<Napper>("a");
  auto* b = Create("b")->AddComponent<Napper>("b");
  // Neither may doze off by itself, so any sleep seen below comes from being added to the list.
  a->nap = b->nap = false;
  Frames(1);
  list.Add(*a);
  list.Add(*b);
  // Destroyed while still listed: WakeAll has to pass over the dead entry and wake just a.
  scene->DestroyImmediate(&b->gameObject());
  g_log.clear();
  Frames(1);
  // The log was cleared after b's teardown, so an empty one shows that adding a to the list put it
  // to sleep for both Update and LateUpdate.
  EXPECT_TRUE(g_log.empty());
  list.WakeAll();
  EXPECT_FALSE(a->asleep());
  Frames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
  // Woken by other means and asleep again, many times: one entry, not thousands.
  for (int i = 0; i < 1000; ++i) {
    list.Add(*a);
    a->Wake();
  }
  list.Add(*a);
  // The loop and the line above add the same component 1001 times. The limit tolerates some stale
  // entries but not growth with the number of calls.
  EXPECT_LE(list.size(), 64u);
}
