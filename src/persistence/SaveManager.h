#pragma once
// SaveManager<T>: loads a document of type T from the preference store at
// start, hands the live objects their state, and from the first change on
// writes the document back every 2 seconds, serialising it on a background
// thread. T has a no-argument construction and a text form found by
// argument-dependent look-up:
//   void WriteJson(const T&, std::string& out);   // appends the text
//   bool ReadJson(std::string_view, T&);          // false: unreadable
//
// Life of a manager (execution order −500: after the level manager, before
// the game bootstrap and every other component):
// | moment             | what happens                                                  |
// |--------------------|---------------------------------------------------------------|
// | Awake              | takes (or adds) the TaskController on its object; OnInit      |
// | Start              | the auto-save routine begins with its first check             |
// | LoadData (once)    | reads SaveKey, fixes the document, OnLoadData, keeps it       |
// | every 2 s          | check: not saving and dirty -> SaveData                       |
// | quit / background  | dirty -> one more save at once (gather, serialise, store)     |
//
// Auto-save on the engine's frame clock (the game speed does not change it):
// | check at            | saving | isDirty | result                                 |
// |---------------------|--------|---------|----------------------------------------|
// | Start, then each 2 s| -      | false   | nothing (no save before the first change) |
// |                     | true   | -       | nothing (one save at a time)           |
// |                     | false  | true    | a save starts                          |
// isDirty is never cleared, so after the first change a save starts at every
// check whose previous save has finished.
// No save of any kind happens before LoadData: the first check comes at
// Start, before the bootstrap loads, and a change marked during creation
// would otherwise store the empty unloaded document over the stored one. Such
// a change is saved by the first check after loading.
//
// One save (SaveData):
// 0. asked while one is in flight: remembered, and one new save starts right
//    after that one's text is stored (however many times it was asked);
// 1. main thread: saving ← true; FixData; OnSaveData (listeners write their values);
// 2. background thread: the document becomes text; the write is queued back
//    through the task queue (FramesSkip 0);
// 3. main thread, next pass of the queue: log "[SaveManager::SaveData] " + key,
//    store the text under SaveKey, saving ← false.
// Should step 2 fail, an error line is logged and saving is cleared, so that
// the next check saves again. If storing throws, the write stays queued and
// is retried at every pass (saving stays set meanwhile).
//
// Threads: the document is read by the background thread while a save is in
// flight and changed only on the main thread while none is (the quit save and
// destruction wait for an in-flight serialisation first).
//
// Backup: the stored text, whenever it loads cleanly at start, is copied to
// SaveKey + "_backup". A stored text that cannot be read is not lost: it is
// kept under SaveKey + "_unreadable" (older unreadable texts move to
// "_unreadable_2" ... "_unreadable_5", the oldest dropped; the same text is
// kept once), an error naming the key is logged, the player gets a notice
// (platform::Notices) and the game goes on from the backup, losing what was
// played since the start that wrote it, or else from an empty document. The
// document loaded then is saved at the first check.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "persistence/ISavedEntityListener.h"
#include "persistence/SavedEntity.h"
#include "persistence/TaskController.h"
#include "platform/kept_heap.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace oreworks {

// What every save manager offers whatever its document: a way to stop it for
// good (the game's reset does so before it deletes the stored progress, so no
// save of the old game lands after the wipe).
class SaveManagerBase : public platform::Component {
 public:
  // From now on no save starts, and the text of one in flight is not stored.
  virtual void StopSaving() = 0;
  bool IsStopped() const { return stopped_; }

 protected:
  bool stopped_ = false;
};

template <class T>
class SaveManager : public SaveManagerBase {
 public:
  static constexpr int kExecutionOrder = -500;
  static constexpr float kSaveInterval = 2;  // seconds of the engine's frame clock between checks
  static constexpr const char* kBackupSuffix = "_backup";
  static constexpr const char* kUnreadableSuffix = "_unreadable";
  static constexpr int kKeptUnreadable = 5;

  // The preference key of the document.
  virtual std::string_view SaveKey() const { return "save_data"; }

  T& SavedData() const { return *savedData; }  // the current document; replaced by LoadData
  bool IsDirty() const { return isDirty; }
  bool IsSaving() const { return saving; }
  TaskController* Tasks() const { return taskController.Get(); }

  // Reads the stored document and hands it to the live objects. Once, before the first save.
  void LoadData();
  void SetDirty() { isDirty = true; }
  // Starts one save (see the table above). Asked while one is in flight, it
  // starts the next save as soon as that one has been stored; before
  // LoadData it does nothing.
  void SaveData();
  void StopSaving() override { stopped_ = true; }
  // An absent document becomes a new empty one; then OnFixData.
  void FixData(std::shared_ptr<T>& document);

  // The text form: an absent document is "{}"; an empty text reads as absent,
  // and so does an unreadable one (then *unreadable is set).
  static std::string ToJson(const T* document, size_t sizeHint = 0);
  static std::shared_ptr<T> FromJson(std::string_view text, bool* unreadable = nullptr);

  // For listeners: registers `component` (which must implement
  // ISavedEntityListener) with the nearest SavedEntity<T> on its object or
  // its ancestors. Null components, non-listeners and listeners without an
  // entity are ignored.
  static void AddListener(platform::Component* component);
  // For listeners: marks the manager of the nearest SavedEntity<T> dirty.
  // Ignored for components that are not listeners or have no entity.
  static void SetDirty(platform::Component* component);
  // For listeners whose change must not wait for the next check: asks the
  // manager of the nearest SavedEntity<T> for a save now (SaveData), after
  // marking it dirty. Ignored like SetDirty.
  static void RequestSave(platform::Component* component);
  // For listeners whose change goes with values kept outside the document
  // (a tile bought with money): marks dirty and saves at once, so that the
  // document is stored in the same preference flush (one transaction) as
  // those values. Ignored as SetDirty is, and before LoadData.
  static void SaveAtOnce(platform::Component* component);
  void SaveAtOnce() {
    SetDirty();
    SaveNow();
  }

  void Awake() override;
  void Start() override;
  void OnApplicationQuit() override;              // dirty: save once more, at once
  void OnApplicationPause(bool paused) override;  // going to the background and dirty: the same
  void OnDestroy() override;                      // waits for an in-flight serialisation

 protected:
  virtual void OnInit() = 0;                 // once, on creation
  virtual void OnSaveData(T& document) = 0;  // fill the document from the live objects
  virtual void OnLoadData(T& document) = 0;  // hand the loaded document to the live objects
  virtual void OnFixData(T& document) = 0;   // complete the document before loading and saving
  // Whether the document keeps a backup and replaces an unreadable text
  // (see above). A document the game only reads says no.
  virtual bool KeepsBackup() const { return true; }

 private:
  platform::Routine AutoSave();
  // Main thread, when the background part of save `sequence` has ended.
  void FinishSave(uint64_t sequence, bool serialised, const std::string& text);
  // Keeps an unreadable stored text under SaveKey + "_unreadable", the older
  // ones moving to "_unreadable_2" ... "_unreadable_<kKeptUnreadable>".
  void KeepUnreadable(const std::string& key, const std::string& text);
  void SaveNow();               // gather, serialise and store at once
  void WaitForSerialisation();  // until the in-flight background part has ended

  std::shared_ptr<T> savedData = std::make_shared<T>();  // shared with the background job of a save
  bool isDirty = false;                                  // set by SetDirty, never cleared
  bool saving = false;                                   // from the start of a save until its text is stored
  bool loaded_ = false;                                  // LoadData has run: saves may start
  bool saveAgain_ = false;                               // SaveData was asked while a save was in flight
  platform::Ref<TaskController> taskController;
  uint64_t saveSequence_ = 0;    // saves started so far (background and at once)
  uint64_t storedSequence_ = 0;  // the newest save whose text was stored
  size_t lastTextSize_ = 0;      // to reserve the next text at once
  static constexpr size_t kNowTextRoom = 64 << 10;
  std::string nowText_;           // SaveNow's text, its room kept from one save to the next (reserved at load)
  std::future<void> serialised_;  // ready once the in-flight background part has ended
  // What the background part of one save works with.
  struct SaveJob {
    OREWORKS_KEPT_HEAP_OPERATORS
    std::shared_ptr<T> document;
    TaskController* tasks;
    platform::Ref<SaveManager> self;
    uint64_t sequence;
    std::shared_ptr<std::promise<void>> done;
    size_t hint;
  };
};

// ============================================================ definitions ===

template <class T>
void SaveManager<T>::Awake() {
  Component::Awake();
  TaskController* tasks = GetComponent<TaskController>();
  taskController = tasks ? tasks : gameObject().template AddComponent<TaskController>();
  OnInit();
}

template <class T>
void SaveManager<T>::Start() {
  Component::Start();
  StartCoroutine(AutoSave());
}

template <class T>
platform::Routine SaveManager<T>::AutoSave() {
  for (;;) {
    if (!saving && isDirty) SaveData();
    co_await platform::WaitForSeconds{kSaveInterval};
  }
}

template <class T>
void SaveManager<T>::LoadData() {
  const std::string key(SaveKey());
  const std::string text = prefs().GetString(key, "");
  platform::Log::Info("[SaveManager::LoadData] " + key);
  bool unreadable = false;
  std::shared_ptr<T> document = FromJson(text, &unreadable);
  if (unreadable) {
    KeepUnreadable(key, text);
    if (KeepsBackup()) document = FromJson(prefs().GetString(key + kBackupSuffix, ""));
    platform::Log::Error("[SaveManager::LoadData] " + key +
                         " holds a text that is not a readable save document; it is kept under " + key +
                         kUnreadableSuffix + " and the game " +
                         (document ? "goes on from " + key + kBackupSuffix + ", the copy of its last clean load"
                                   : std::string("starts from an empty document")));
    scene().template GetSystem<platform::Notices>().Post(
        document ? "Saved progress could not be read: it was restored from the copy kept at an earlier start"
                 : "Saved progress could not be read: it was kept aside and the island starts anew");
  } else if (!text.empty() && KeepsBackup()) {
    prefs().SetString(key + kBackupSuffix, text);  // the last text that loaded cleanly
  }
  FixData(document);
  OnLoadData(*document);
  savedData = std::move(document);
  loaded_ = true;
  // A save made at once (a tile bought, the game sent away) writes into this
  // room in a frame: twice the stored text, so the island can grow into it.
  nowText_.reserve(std::max<size_t>(2 * text.size(), kNowTextRoom));
  // The text that could not be read is kept aside: what was loaded replaces
  // it at the first check, so the player is told once.
  if (unreadable && KeepsBackup()) isDirty = true;
}

template <class T>
void SaveManager<T>::KeepUnreadable(const std::string& key, const std::string& text) {
  const std::string newest = key + kUnreadableSuffix;
  if (prefs().GetString(newest, "") == text) return;  // the same text, already kept
  // Older ones move down: newest, _2, _3 ... up to kKeptUnreadable texts.
  auto name = [&](int n) { return n == 1 ? newest : newest + "_" + std::to_string(n); };
  for (int n = kKeptUnreadable; n > 1; --n)
    if (const platform::KeptString* older = prefs().FindString(name(n - 1))) prefs().SetString(name(n), *older);
  prefs().SetString(newest, text);
}

template <class T>
void SaveManager<T>::FixData(std::shared_ptr<T>& document) {
  if (!document) document = std::make_shared<T>();
  OnFixData(*document);
}

template <class T>
void SaveManager<T>::SaveData() {
  if (!loaded_ || stopped_) return;
  if (saving) {
    saveAgain_ = true;
    return;
  }
  saveAgain_ = false;
  TaskController* tasks = taskController.Get();
  if (!tasks) return;  // destroyed with its object; nothing can carry the write back
  saving = true;
  FixData(savedData);
  OnSaveData(*savedData);

  const uint64_t sequence = ++saveSequence_;
  // The promise and the job's state are on the kept heap and the job's
  // function holds one pointer, so starting a save allocates nothing once warm.
  const platform::kept_heap::Allocator<std::promise<void>> kept;
  auto done = std::allocate_shared<std::promise<void>>(kept, std::allocator_arg, kept);
  serialised_ = done->get_future();
  platform::Ref<SaveManager> self(this);
  auto* job = new SaveJob{savedData, tasks, self, sequence, std::move(done), lastTextSize_};
  tasks->RunOnBackground([job] {
    const std::unique_ptr<SaveJob> owned(job);
    std::string text;
    bool serialised = true;
    try {
      text = ToJson(owned->document.get(), owned->hint);
    } catch (const std::exception& e) {
      serialised = false;
      text = e.what();
    } catch (...) {
      serialised = false;
    }
    owned->tasks->RunOnMainThread(
        [self = owned->self, sequence = owned->sequence, serialised, text = std::move(text)] {
          if (SaveManager* manager = self.Get()) manager->FinishSave(sequence, serialised, text);
        },
        0);
    // Last: until here the job reads the document and the task queue.
    owned->done->set_value();
  });
}

template <class T>
void SaveManager<T>::FinishSave(uint64_t sequence, bool serialised, const std::string& text) {
  const std::string_view key = SaveKey();
  if (stopped_) {
    saving = false;
    return;
  }
  if (!serialised) {
    saving = false;
    platform::Log::Error("[SaveManager::SaveData] " + std::string(key) +
                         ": the document could not be turned into text (" +
                         (text.empty() ? std::string("unknown error") : text) + "); the next check saves again");
    return;
  }
  // A save made at once meanwhile (quit, background) holds newer values.
  if (sequence > storedSequence_) {
    platform::Log::Info({"[SaveManager::SaveData] ", key});
    prefs().SetString(key, text);
    storedSequence_ = sequence;
    lastTextSize_ = text.size();
  }
  saving = false;
  if (saveAgain_) SaveData();
}

template <class T>
void SaveManager<T>::SaveNow() {
  if (!loaded_ || stopped_) return;
  WaitForSerialisation();
  FixData(savedData);
  OnSaveData(*savedData);
  const uint64_t sequence = ++saveSequence_;
  const std::string_view key = SaveKey();
  try {
    nowText_.clear();
    if (savedData)
      WriteJson(*savedData, nowText_);
    else
      nowText_ = "{}";
  } catch (const std::exception& e) {
    platform::Log::Error("[SaveManager::SaveData] " + std::string(key) +
                         ": the document could not be turned into text (" + e.what() + ")");
    return;
  }
  platform::Log::Info({"[SaveManager::SaveData] ", key});
  prefs().SetString(key, nowText_);
  storedSequence_ = sequence;
  lastTextSize_ = nowText_.size();
}

template <class T>
void SaveManager<T>::WaitForSerialisation() {
  if (serialised_.valid()) serialised_.wait();
}

template <class T>
void SaveManager<T>::OnApplicationQuit() {
  Component::OnApplicationQuit();
  if (isDirty) SaveNow();
}

template <class T>
void SaveManager<T>::OnApplicationPause(bool paused) {
  Component::OnApplicationPause(paused);
  if (paused && isDirty) SaveNow();
}

template <class T>
void SaveManager<T>::OnDestroy() {
  Component::OnDestroy();
  WaitForSerialisation();
}

template <class T>
std::string SaveManager<T>::ToJson(const T* document, size_t sizeHint) {
  if (!document) return "{}";
  std::string out;
  out.reserve(sizeHint + sizeHint / 8);
  WriteJson(*document, out);
  return out;
}

template <class T>
std::shared_ptr<T> SaveManager<T>::FromJson(std::string_view text, bool* unreadable) {
  if (unreadable) *unreadable = false;
  if (text.empty()) return nullptr;
  auto document = std::make_shared<T>();
  if (ReadJson(text, *document)) return document;
  if (unreadable) *unreadable = true;
  return nullptr;
}

template <class T>
void SaveManager<T>::AddListener(platform::Component* component) {
  if (!component) return;
  auto* listener = dynamic_cast<ISavedEntityListener*>(component);
  if (!listener) return;
  if (auto* entity = component->GetComponentInParent<SavedEntity<T>>(true)) entity->AddListener(*listener);
}

template <class T>
void SaveManager<T>::SetDirty(platform::Component* component) {
  if (!component || !dynamic_cast<ISavedEntityListener*>(component)) return;
  if (auto* entity = component->GetComponentInParent<SavedEntity<T>>(true)) entity->SetDirty();
}

template <class T>
void SaveManager<T>::RequestSave(platform::Component* component) {
  if (!component || !dynamic_cast<ISavedEntityListener*>(component)) return;
  auto* entity = component->GetComponentInParent<SavedEntity<T>>(true);
  if (SaveManager<T>* manager = entity ? entity->SaveManager() : nullptr) {
    manager->SetDirty();
    manager->SaveData();
  }
}

template <class T>
void SaveManager<T>::SaveAtOnce(platform::Component* component) {
  if (!component || !dynamic_cast<ISavedEntityListener*>(component)) return;
  if (auto* entity = component->GetComponentInParent<SavedEntity<T>>(true))
    if (SaveManager<T>* manager = entity->SaveManager()) manager->SaveAtOnce();
}

}  // namespace oreworks
