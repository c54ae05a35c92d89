/*
 * Checks that a Ref stops finding its object once that object is destroyed, even after the slot is
 * taken again, and that misuse of handles, components and scenes aborts in builds with asserts.
 * Marker is the small component that both tests attach, destroy and refer to.
 */
#include <gtest/gtest.h>

#include "platform/object.h"
#include "platform/scene.h"
#include "support/SceneFixture.h"

using namespace platform;

namespace {
class Marker : public Component {
 public:
  int value = 0;
};
class ObjectTest : public testing_support::SceneFixture {};
}  // namespace

// A destroyed object's slot is handed to the next object with a new
// generation: the old handle must not find the newcomer.
TEST_F(ObjectTest, AStaleRefMissesTheObjectThatReusedItsSlot) {
  GameObject* holder = Create("holder");
  Marker* first = holder->AddComponent<Marker>();
  const Ref<Marker> stale = first;
  // Copied now, because first dangles once the component is destroyed.
  const ObjectId oldId = first->Id();
  scene->DestroyImmediate(first);
  EXPECT_EQ(stale.Get(), nullptr);

  Marker* second = holder->AddComponent<Marker>();
  // The checks below prove nothing unless both objects share one index, so a different slot ends
  // the test here.
  ASSERT_EQ(second->Id().index, oldId.index) << "the freed slot is reused first";
  EXPECT_NE(second->Id().generation, oldId.generation);
  EXPECT_EQ(stale.Get(), nullptr);
  EXPECT_FALSE(stale);
  EXPECT_FALSE(stale == second);
  EXPECT_EQ(Ref<Marker>(second).Get(), second);
}

TEST_F(ObjectTest, MisuseIsStoppedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out of release builds";
#else
  // The threadsafe style runs each dying statement in a freshly started child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Marker* marker = Create()->AddComponent<Marker>();
  const Ref<Marker> ref = marker;
  scene->DestroyImmediate(marker);
  EXPECT_DEATH(ref->value = 1, "Ref used through -> or \\* is null");
  EXPECT_DEATH(Marker().gameObject(), "before AddComponent attached it");

  Scene other;
  GameObject* foreign = other.CreateGameObject("foreign");
  EXPECT_DEATH(scene->Destroy(foreign), "belongs to another scene");

  class Restepper : public Component {
   public:
    void Update() override { scene().Step(0.01f); }
  };
  Create()->AddComponent<Restepper>();
  EXPECT_DEATH(Frames(1), "Scene::Step called from inside a frame");
#endif
}
