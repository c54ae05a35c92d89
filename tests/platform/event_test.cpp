#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/event_link.h"
#include "platform/scene.h"

using namespace platform;

TEST(EventTest, ListenersChangedDuringACall) {
  Event<int> e;
  std::vector<std::string> calls;
  ListenerId second = 0;
  e.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.RemoveListener(second);
    e.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });
  });
  second = e.AddListener([&](int) { calls.push_back("second"); });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
  calls.clear();
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
}

namespace {
// A component that owns an event, and one that listens to it through a link.
class Speaker : public Component {
 public:
  Event<int> said;
};

class Listener : public Component {
 public:
  void Listen(Speaker& speaker) {
    link.Connect(speaker, speaker.said, [this](int v) { heard.push_back(v); });
  }
  EventLink<int> link;
  std::vector<int> heard;
};
}  // namespace

// The link and the event's owner die in either order without a dangling call.
TEST(EventLinkTest, SafeInBothDestructionOrders) {
  for (bool speakerFirst : {true, false}) {
    SCOPED_TRACE(speakerFirst ? "speaker destroyed first" : "listener destroyed first");
    Scene scene;
    auto* speaker = scene.CreateGameObject("speaker")->AddComponent<Speaker>();
    auto* listener = scene.CreateGameObject("listener")->AddComponent<Listener>();
    listener->Listen(*speaker);
    speaker->said.Invoke(1);
    EXPECT_EQ(listener->heard, std::vector<int>{1});
    EXPECT_TRUE(listener->link.Connected());
    if (speakerFirst) {
      scene.DestroyImmediate(&speaker->gameObject());
      EXPECT_FALSE(listener->link.Connected());
      EXPECT_EQ(listener->link.Owner(), nullptr);
      listener->link.Disconnect();  // nothing left to remove; must not touch the dead event
      scene.DestroyImmediate(&listener->gameObject());
    } else {
      scene.DestroyImmediate(&listener->gameObject());
      EXPECT_EQ(speaker->said.ListenerCount(), 0u);
      speaker->said.Invoke(2);  // would call into the destroyed listener if the link had stayed
    }
  }
}

TEST(EventLinkTest, ReconnectingOrMovingKeepsOneListener) {
  Scene scene;
  auto* a = scene.CreateGameObject("a")->AddComponent<Speaker>();
  auto* b = scene.CreateGameObject("b")->AddComponent<Speaker>();
  std::vector<std::string> calls;
  EventLink<int> link;
  link.Connect(*a, a->said, [&](int v) { calls.push_back("a" + std::to_string(v)); });
  link.Connect(*b, b->said, [&](int v) { calls.push_back("b" + std::to_string(v)); });
  EXPECT_EQ(a->said.ListenerCount(), 0u);
  EventLink<int> moved = std::move(link);
  EXPECT_FALSE(link.Connected());
  link.Disconnect();  // the moved-from link removes nothing
  b->said.Invoke(1);
  EXPECT_EQ(calls, std::vector<std::string>{"b1"});
  moved = EventLink<int>();
  b->said.Invoke(2);
  EXPECT_EQ(calls, std::vector<std::string>{"b1"});
}
