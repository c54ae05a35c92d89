#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/CheatsSaveImplementation.h"
#include "persistence/SaveData.h"
#include "persistence/SaveImplementation.h"
#include "persistence/SaveManager.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/threads.h"
#include "platform/tween.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"

using oreworks::CheatsSaveImplementation;
using oreworks::GameManager;
using oreworks::ISavedEntityListener;
using oreworks::SaveData;
using oreworks::SavedEntityData;
using oreworks::SavedEntityImplementation;
using oreworks::SaveImplementation;
using oreworks::SaveManager;
using platform::LogCapture;
using platform::LogLevel;
using testing_support::SceneFixture;

namespace {

constexpr const char* kGuidA = "6f1c7b2a-93d4-4e0b-8a51-2c9e7d3f4b10";
constexpr const char* kGuidB = "a3e8c5d1-07b2-4f6a-9c3e-5d1b8f2a6e47";
constexpr const char* kSaveLine = "[SaveManager::SaveData] save_data";

// A saved component: one float under `key`; counts the calls it gets.
class Listener : public platform::Component, public ISavedEntityListener {
 public:
  explicit Listener(std::string k = "value") : key(std::move(k)) {}
  void Awake() override { SaveManager<SaveData>::AddListener(this); }
  void Start() override { setsBeforeStart = sets; }
  void GetSaveState(SavedEntityData& record) override {
    record.SetValue(key, value);
    ++gets;
  }
  void SetSaveState(SavedEntityData& record) override {
    value = record.GetValue(key, value);
    ++sets;
  }
  void Change(float v) {
    value = v;
    SaveManager<SaveData>::SetDirty(this);
  }
  std::string key;
  float value = 1;
  int gets = 0;
  int sets = 0;
  int setsBeforeStart = -1;
};

// A listener that marks a change while it is created, before loading.
class EagerListener : public Listener {
 public:
  using Listener::Listener;
  void Awake() override {
    Listener::Awake();
    SaveManager<SaveData>::SetDirty(this);
  }
};

// Not a listener: its SetDirty requests must change nothing.
class Bystander : public platform::Component {};

class SaveManagerTest : public SceneFixture {
 protected:
  // The game bootstrap, the world save manager and entity A with one listener.
  void BuildWorld(const std::function<void(platform::Scene&)>& more = {}) {
    scene->Build([&](platform::Scene& s) {
      save = s.CreateGameObject("Save")->AddComponent<SaveImplementation>();
      auto* game = s.CreateGameObject("Game")->AddComponent<GameManager>();
      game->saveImplementation = save;
      platform::GameObject* a = s.CreateGameObject("A");
      a->AddComponent<SavedEntityImplementation>(kGuidA);
      listener = s.CreateGameObject("part", &a->transform())->AddComponent<Listener>();
      if (more) more(s);
    });
  }
  // One frame, then waits for the background part of any save it started,
  // so that the write is due in the next pass of the task queue.
  void Step() {
    scene->Step(testing_support::kFrame);
    platform::Threads::JoinAll();
    ++frame;
  }
  void StepTo(int targetFrame) {
    while (frame < targetFrame) Step();
  }
  // A new application run on fresh preferences.
  void Restart() {
    SceneFixture::Restart(ClearPrefs::Yes);
    frame = 0;
  }
  std::string Stored(const char* key = "save_data") const { return prefs->GetString(key, "<none>"); }

  SaveImplementation* save = nullptr;
  Listener* listener = nullptr;
  int frame = 0;
};

std::string DocumentWith(const char* guid, const char* data) {
  return std::string(R"({"entities":{")") + guid + R"(":{"id":null,"data":)" + data + "}}}";
}

}  // namespace

TEST_F(SaveManagerTest, AutoSaveTimeline) {
  LogCapture log;
  platform::Tweens::SetGlobalTimeScale(10);  // a fast-forwarded game: the interval stays on the frame clock
  BuildWorld();
  // Frame by frame: the checks come at Start (t = 0) and then every 120
  // frames (2 s at 1/60 s); the write lands in the task pass of the frame after.
  StepTo(300);
  EXPECT_EQ(listener->gets, 0);  // never before the first SetDirty
  EXPECT_EQ(Stored(), "<none>");

  listener->Change(4);
  std::vector<int> gathers, writes;
  int lastGets = 0, lastWrites = 0;
  while (frame < 620) {
    Step();
    if (listener->gets != lastGets) gathers.push_back(frame), lastGets = listener->gets;
    if (int w = log.Count(LogLevel::Info, kSaveLine); w != lastWrites) writes.push_back(frame), lastWrites = w;
  }
  EXPECT_EQ(gathers, (std::vector<int>{360, 480, 600}));
  EXPECT_EQ(writes, (std::vector<int>{361, 481, 601}));
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":4.0})"));
  EXPECT_FALSE(save->IsSaving());
  platform::Tweens::SetGlobalTimeScale(1);
}

TEST_F(SaveManagerTest, NoSaveStartsWhileOneIsInFlight) {
  BuildWorld();
  listener->Change(2);
  StepTo(120);
  ASSERT_EQ(listener->gets, 1);
  ASSERT_TRUE(save->IsSaving());
  // The write waits in a queue that makes no passes: the save stays in flight.
  save->Tasks()->SetEnabled(false);
  StepTo(250);
  EXPECT_EQ(listener->gets, 1);  // the check at 240 found it in flight
  EXPECT_EQ(Stored(), "<none>");

  save->Tasks()->SetEnabled(true);
  Step();  // the write runs
  EXPECT_FALSE(save->IsSaving());
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":2.0})"));
  StepTo(359);
  EXPECT_EQ(listener->gets, 1);
  Step();  // the next check after the write starts the next save
  EXPECT_EQ(listener->gets, 2);
}

// A tile bought while the auto-save is writing asks for a save at once; it
// must come right after the one in flight, not at the next check 2 s later.
TEST_F(SaveManagerTest, ASaveAskedForWhileOneIsInFlightRunsRightAfterIt) {
  BuildWorld();
  listener->Change(2);
  StepTo(120);
  ASSERT_TRUE(save->IsSaving());
  save->Tasks()->SetEnabled(false);  // hold the write back
  listener->Change(3);
  save->SaveData();
  save->SaveData();  // asked twice: still one more save
  EXPECT_EQ(listener->gets, 1);
  StepTo(130);
  save->Tasks()->SetEnabled(true);
  Step();  // the first write, and the asked-for save starts at once
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":2.0})"));
  EXPECT_EQ(listener->gets, 2);
  EXPECT_TRUE(save->IsSaving());
  Step();
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":3.0})"));
  EXPECT_FALSE(save->IsSaving());
  StepTo(239);
  EXPECT_EQ(listener->gets, 2);  // nothing more until the regular check
}

TEST_F(SaveManagerTest, AChangeMarkedBeforeLoadingNeverStoresTheUnloadedDocument) {
  const std::string stored = DocumentWith(kGuidA, R"({"value":7.0})");
  prefs->SetString("save_data", stored);
  BuildWorld([](platform::Scene& s) {
    s.CreateGameObject("eager", &s.Find("A")->transform())->AddComponent<EagerListener>("eager");
  });
  ASSERT_TRUE(save->IsDirty());
  EXPECT_EQ(listener->value, 7.f);
  StepTo(119);
  EXPECT_EQ(Stored(), stored) << "the check at Start came before loading";
  StepTo(121);
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":7.0,"eager":1.0})"));
}

TEST_F(SaveManagerTest, LoadingHandsEveryListenerItsValuesBeforeItsFirstFrame) {
  prefs->SetString("save_data", R"({"entities":{"old-entity":{"id":"x","data":{"k":3.5}},)"
                                R"(")" +
                                    std::string(kGuidA) + R"(":{"id":null,"data":{"value":7.0,"gone":2}}}})");
  LogCapture log;
  BuildWorld();
  EXPECT_EQ(log.Count(LogLevel::Info, "[SaveManager::LoadData] save_data"), 1);
  EXPECT_EQ(listener->setsBeforeStart, 1);
  EXPECT_EQ(listener->value, 7.f);
  EXPECT_EQ(save->SavedData().entities.size(), 2u);

  listener->Change(8);
  StepTo(121);
  // The record of an entity that left the world and a key no one writes stay as read.
  EXPECT_EQ(Stored(), R"({"entities":{"old-entity":{"id":"x","data":{"k":3.5}},)"
                      R"(")" +
                          std::string(kGuidA) + R"(":{"id":null,"data":{"value":8.0,"gone":2}}}})");
}

TEST_F(SaveManagerTest, LoadingComesBeforeEveryListenersFirstFrameWhateverTheCreationOrder) {
  prefs->SetString("save_data", DocumentWith(kGuidA, R"({"value":7.0})"));
  scene->Build([&](platform::Scene& s) {
    platform::GameObject* a = s.CreateGameObject("A");
    a->AddComponent<SavedEntityImplementation>(kGuidA);
    listener = s.CreateGameObject("part", &a->transform())->AddComponent<Listener>();
    auto* game = s.CreateGameObject("Game")->AddComponent<GameManager>();
    save = s.CreateGameObject("Save")->AddComponent<SaveImplementation>();
    game->saveImplementation = save;
  });
  EXPECT_EQ(listener->setsBeforeStart, 1);
  EXPECT_EQ(listener->value, 7.f);
}

TEST_F(SaveManagerTest, FirstStartGivesEveryEntityAnEmptyRecordAndKeepsAuthoredState) {
  Listener* inactive = nullptr;
  BuildWorld([&](platform::Scene& s) {
    platform::GameObject* b = s.CreateGameObject("B");
    b->SetActive(false);
    b->AddComponent<SavedEntityImplementation>(kGuidB);
    inactive = b->AddComponent<Listener>();
  });
  EXPECT_EQ(save->entities.size(), 2u);  // inactive entities are collected too
  EXPECT_EQ(listener->value, 1.f);
  EXPECT_EQ(listener->sets, 1);
  ASSERT_TRUE(save->SavedData().entities.Find(kGuidB));
  listener->Change(1);
  StepTo(121);
  EXPECT_EQ(Stored(), std::string(R"({"entities":{")") + kGuidA + R"(":{"id":null,"data":{"value":1.0}},")" + kGuidB +
                          R"(":{"id":null,"data":{}}}})");
  EXPECT_EQ(inactive->sets, 0);
}

namespace {
// On its hand-over, wakes the listener below it (as a finished building shows
// a part that saves its own state).
class Waker : public Listener {
 public:
  using Listener::Listener;
  void SetSaveState(SavedEntityData& record) override {
    Listener::SetSaveState(record);
    if (platform::GameObject* o = sleeper.Get()) o->SetActive(true);
  }
  platform::Ref<platform::GameObject> sleeper;
};
}  // namespace

TEST_F(SaveManagerTest, AListenerActivatedAfterLoadingGetsItsRecordAtOnce) {
  prefs->SetString("save_data", DocumentWith(kGuidA, R"({"value":7.0,"late":5.0,"woken":4.0})"));
  platform::GameObject* lateObject = nullptr;
  platform::GameObject* wokenObject = nullptr;
  BuildWorld([&](platform::Scene& s) {
    platform::Transform& a = s.Find("A")->transform();
    lateObject = s.CreateGameObject("late", &a);
    lateObject->SetActive(false);
    lateObject->AddComponent<Listener>("late")->value = 9;
    wokenObject = s.CreateGameObject("woken", &a);
    wokenObject->SetActive(false);
    wokenObject->AddComponent<Listener>("woken")->value = 9;
    s.CreateGameObject("waker", &a)->AddComponent<Waker>("waker")->sleeper = wokenObject;
  });
  // Woken during its entity's own hand-over: the record once, not twice.
  auto* woken = wokenObject->GetComponent<Listener>();
  EXPECT_EQ(woken->sets, 1);
  EXPECT_EQ(woken->value, 4.f);

  // Saves before it wakes keep its loaded values in the record.
  listener->Change(8);
  StepTo(121);
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":8.0,"late":5.0,"woken":4.0,"waker":1.0})"));

  lateObject->SetActive(true);  // awoken now: registers after loading
  auto* late = lateObject->GetComponent<Listener>();
  EXPECT_EQ(late->sets, 1);
  EXPECT_EQ(late->value, 5.f);
  StepTo(241);
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":8.0,"late":5.0,"woken":4.0,"waker":1.0})"));
  late->Change(6);
  StepTo(361);
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":8.0,"late":6.0,"woken":4.0,"waker":1.0})"));
}

TEST_F(SaveManagerTest, TwoListenersOfOneEntityWritingTheSameKeyTheLaterRegisteredWins) {
  BuildWorld([&](platform::Scene& s) {
    s.CreateGameObject("second", &s.Find("A")->transform())->AddComponent<Listener>()->value = 20;
  });
  listener->value = 10;
  listener->Change(10);
  StepTo(121);
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":20.0})"));
}

TEST_F(SaveManagerTest, ListenerRequestsFromOutsideAnEntityOrFromNonListenersChangeNothing) {
  Listener* orphan = nullptr;
  Bystander* bystander = nullptr;
  BuildWorld([&](platform::Scene& s) {
    orphan = s.CreateGameObject("orphan")->AddComponent<Listener>();
    bystander = s.CreateGameObject("bystander", &s.Find("A")->transform())->AddComponent<Bystander>();
  });
  SaveManager<SaveData>::AddListener(nullptr);
  SaveManager<SaveData>::SetDirty(nullptr);
  SaveManager<SaveData>::AddListener(bystander);
  SaveManager<SaveData>::SetDirty(bystander);
  orphan->Change(3);
  StepTo(300);
  EXPECT_FALSE(save->IsDirty());
  EXPECT_EQ(Stored(), "<none>");
  EXPECT_EQ(orphan->sets, 0);
}

TEST_F(SaveManagerTest, AListenerDestroyedBeforeASaveIsSkipped) {
  BuildWorld();
  listener->Change(5);
  scene->DestroyImmediate(&listener->gameObject());
  StepTo(121);
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, "{}"));
}

TEST_F(SaveManagerTest, UnreadableStoredTextIsKeptAsideAndTheGameStartsEmpty) {
  const char* unreadable[] = {"{\"entities\":", R"({"entities":{"x":{"data":{"k":"t"}}}})"};
  for (const char* text : unreadable) {
    Restart();
    prefs->SetString("save_data_unreadable", "an older unreadable text");
    prefs->SetString("save_data", text);
    LogCapture log;
    BuildWorld();
    EXPECT_EQ(Stored("save_data_unreadable"), text);
    EXPECT_EQ(log.Count(LogLevel::Error, "save_data"), 1) << text;
    EXPECT_EQ(save->SavedData().entities.size(), 1u) << text;
    EXPECT_EQ(listener->sets, 1);
    EXPECT_EQ(listener->value, 1.f);

    listener->Change(6);
    StepTo(121);
    EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":6.0})"));
    EXPECT_EQ(Stored("save_data_unreadable"), text);
  }
}

TEST_F(SaveManagerTest, AnUnreadableTextFallsBackToTheLastCleanLoadAndEveryUnreadableTextIsKept) {
  prefs->SetString("save_data", DocumentWith(kGuidA, R"({"value":4.0})"));
  BuildWorld();  // a clean load: its text becomes the backup
  EXPECT_EQ(listener->value, 4.f);
  EXPECT_EQ(Stored("save_data_backup"), DocumentWith(kGuidA, R"({"value":4.0})"));

  const std::string bad[] = {DocumentWith(kGuidA, R"({"value":qalse})"), DocumentWith(kGuidA, R"({"value":[})")};
  for (size_t n = 0; n < std::size(bad); ++n) {
    SCOPED_TRACE(n);
    scene.reset();
    prefs->SetString("save_data", bad[n]);
    scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    frame = 0;
    LogCapture log;
    BuildWorld();
    EXPECT_EQ(listener->value, 4.f) << "restored from the backup";
    EXPECT_EQ(log.Count(LogLevel::Error, "save_data_backup"), 1);
    const platform::Notices& notices = scene->GetSystem<platform::Notices>();
    EXPECT_EQ(notices.Serial(), 1u);
    EXPECT_NE(notices.Latest().find("restored"), std::string::npos) << notices.Latest();
    EXPECT_EQ(Stored("save_data_unreadable"), bad[n]);
    StepTo(121);  // the restored document replaces the unreadable text at the next check
    EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":4.0})"));
  }
  EXPECT_EQ(Stored("save_data_unreadable_2"), bad[0]) << "a second unreadable text does not replace the first";
}

TEST_F(SaveManagerTest, ANullRecordIsTreatedAsMissing) {
  prefs->SetString("save_data",
                   std::string(R"({"entities":{")") + kGuidA + R"(":null,"kept":{"id":null,"data":{"k":2}}}})");
  LogCapture log;
  BuildWorld();
  EXPECT_EQ(log.Count(LogLevel::Error, "save_data"), 0);
  EXPECT_FALSE(prefs->HasKey("save_data_unreadable"));
  EXPECT_EQ(listener->sets, 1);  // handed a new empty record: the authored value stays
  EXPECT_EQ(listener->value, 1.f);
  listener->Change(3);
  StepTo(121);
  EXPECT_EQ(Stored(), std::string(R"({"entities":{")") + kGuidA +
                          R"(":{"id":null,"data":{"value":3.0}},"kept":{"id":null,"data":{"k":2}}}})");

  // A document built in code.
  auto document = std::make_shared<SaveData>();
  document->entities.InsertOrAssign(kGuidA, nullptr);
  save->FixData(document);
  ASSERT_NE(*document->entities.Find(kGuidA), nullptr);

  std::shared_ptr<SaveData> absent;
  save->FixData(absent);
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->entities.Find(kGuidA));
  EXPECT_EQ(SaveManager<SaveData>::ToJson(nullptr), "{}");
  EXPECT_EQ(SaveManager<SaveData>::FromJson(""), nullptr);
}

TEST_F(SaveManagerTest, QuittingOrGoingToTheBackgroundSavesAChangeAtOnce) {
  struct Case {
    const char* name;
    std::function<void(platform::Scene&)> leave;
  };
  const Case cases[] = {
      {"quit", [](platform::Scene& s) { s.Quit(); }},
      {"pause", [](platform::Scene& s) { s.Pause(true); }},
  };
  for (const auto& c : cases) {
    Restart();
    BuildWorld();
    StepTo(10);
    listener->Change(42);  // long before the next check
    c.leave(*scene);
    EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":42.0})")) << c.name;
  }
}

TEST_F(SaveManagerTest, LeavingWithoutChangesWritesNothingAndResumingLeavesItAlone) {
  BuildWorld();
  StepTo(10);
  scene->Pause(true);
  scene->Pause(false);
  scene->Quit();
  EXPECT_EQ(Stored(), "<none>");
}

TEST_F(SaveManagerTest, QuittingWhileASaveIsInFlightStoresTheNewestValues) {
  BuildWorld();
  listener->Change(1);
  while (frame < 120) {
    scene->Step(testing_support::kFrame);  // no waiting: the background part may still run at the quit
    ++frame;
  }
  ASSERT_TRUE(save->IsSaving());
  listener->Change(2);
  scene->Quit();
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":2.0})"));
  // The older save's write arrives afterwards and must not undo the newer text.
  platform::Threads::JoinAll();
  Step();
  EXPECT_FALSE(save->IsSaving());
  EXPECT_EQ(Stored(), DocumentWith(kGuidA, R"({"value":2.0})"));
}

TEST_F(SaveManagerTest, DestroyingTheManagerWhileASaveIsInFlightIsSafe) {
  // Enough records that the background part is still running at the destroy
  // (the sanitizers report the job touching a freed queue otherwise).
  BuildWorld([](platform::Scene& s) {
    for (int i = 0; i < 3000; ++i) {
      platform::GameObject* e = s.CreateGameObject("e");
      e->AddComponent<SavedEntityImplementation>();
      e->AddComponent<Listener>();
    }
  });
  listener->Change(1);
  while (frame < 120) {
    scene->Step(testing_support::kFrame);
    ++frame;
  }
  ASSERT_TRUE(save->IsSaving());
  scene->DestroyImmediate(&save->gameObject());
  scene.reset();
  platform::Threads::JoinAll();
}

// ------------------------------------------------------- generic manager --
namespace {

// A document whose serialisation fails on request.
struct FlakyDocument {
  int value = 0;
  static inline std::atomic<int> failures{0};  // serialisations still to fail
  static inline std::atomic<bool> serialisedOnMain{true};
};
void WriteJson(const FlakyDocument& d, std::string& out) {
  FlakyDocument::serialisedOnMain = platform::Threads::IsMainThread();
  if (FlakyDocument::failures.load() > 0) {
    FlakyDocument::failures.fetch_sub(1);
    throw std::runtime_error("out of memory");
  }
  out += "{\"value\":" + std::to_string(d.value) + "}";
}
bool ReadJson(std::string_view, FlakyDocument&) { return true; }

class FlakySaveManager : public SaveManager<FlakyDocument> {
 public:
  std::string_view SaveKey() const override { return "flaky"; }
  int saves = 0;

 protected:
  void OnInit() override {}
  void OnSaveData(FlakyDocument& d) override { d.value = ++saves; }
  void OnLoadData(FlakyDocument&) override {}
  void OnFixData(FlakyDocument&) override {}
};

}  // namespace

TEST_F(SaveManagerTest, AFailedSerialisationIsLoggedAndTheNextCheckSavesAgain) {
  FlakySaveManager* flaky = nullptr;
  scene->Build([&](platform::Scene& s) { flaky = s.CreateGameObject("Flaky")->AddComponent<FlakySaveManager>(); });
  flaky->LoadData();
  flaky->SetDirty();
  FlakyDocument::failures = 1;
  LogCapture log;
  StepTo(121);
  EXPECT_EQ(flaky->saves, 1);
  EXPECT_FALSE(flaky->IsSaving());
  EXPECT_EQ(log.Count(LogLevel::Error, "[SaveManager::SaveData] flaky"), 1);
  EXPECT_TRUE(log.Contains("out of memory"));
  EXPECT_EQ(Stored("flaky"), "<none>");

  StepTo(241);
  EXPECT_EQ(flaky->saves, 2);
  EXPECT_EQ(Stored("flaky"), "{\"value\":2}");
  EXPECT_FALSE(FlakyDocument::serialisedOnMain) << "turned into text on a background thread";
}

TEST_F(SaveManagerTest, AManagerNeverLoadedNeverSaves) {
  FlakySaveManager* flaky = nullptr;
  scene->Build([&](platform::Scene& s) { flaky = s.CreateGameObject("Flaky")->AddComponent<FlakySaveManager>(); });
  flaky->SetDirty();
  StepTo(300);
  scene->Pause(true);
  scene->Quit();
  EXPECT_EQ(flaky->saves, 0);
  EXPECT_EQ(Stored("flaky"), "<none>");
}

TEST_F(SaveManagerTest, CheatsDocumentLoadsAndIsNeverWritten) {
  CheatsSaveImplementation* cheats = nullptr;
  scene->Build(
      [&](platform::Scene& s) { cheats = s.CreateGameObject("Cheats")->AddComponent<CheatsSaveImplementation>(); });
  cheats->LoadData();
  EXPECT_FALSE(cheats->SavedData().valid);
  StepTo(600);
  scene->Quit();
  EXPECT_FALSE(prefs->HasKey("cheats_save_data"));

  prefs->SetString("cheats_save_data", R"({"valid":true,"other":[1]})");
  cheats->LoadData();
  EXPECT_TRUE(cheats->SavedData().valid);
  EXPECT_EQ(SaveManager<oreworks::CheatsSaveData>::ToJson(&cheats->SavedData()), R"({"valid":true})");
}
