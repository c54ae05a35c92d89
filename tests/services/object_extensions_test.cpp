/*
 * Exercises two helpers for object trees: one empties a parent of its children, the other finds a
 * component by a slash-separated name path. The first takes effect in two stages, detaching at
 * once and destroying at the end of the frame, so the test looks both before and after stepping a
 * frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/ObjectExtensions.h"
#include "support/SceneFixture.h"

namespace ObjectExtensions = oreworks::ObjectExtensions;
using testing_support::SceneFixture;

namespace {
// An empty component that gives the path lookup a type to search for.
class Marker : public platform::Component {};
class ObjectExtensionsTest : public SceneFixture {};
}  // namespace

TEST_F(ObjectExtensionsTest, DestroyChildrenEmptiesTheListNowAndDestroysAtTheEndOfTheFrame) {
  platform::GameObject* list = Create("list");
  list->transform().SetLocalPosition({10, 0, 0});
  // Refs turn false once their object is destroyed, which raw pointers could not show.
  std::vector<platform::Ref<platform::GameObject>> children;
  for (const char* name : {"a", "b", "c"}) children.emplace_back(Create(name, &list->transform()));
  std::vector<std::string> seen;
  // The callback runs once per child, in child order, while the object is still alive and its name
  // readable.
  ObjectExtensions::DestroyChildren(list->transform(), [&](platform::Transform& child) {
    seen.push_back(child.gameObject().name());
    EXPECT_EQ(child.parent(), nullptr);              // detached before the callback
    EXPECT_EQ(child.localPosition(), glm::vec3(0));  // world position not kept
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list->transform().childCount(), 0u);
  EXPECT_TRUE(children[0]);  // still alive until the end of the frame
  Frames(1);
  for (auto& child : children) EXPECT_FALSE(child);

  Create("d", &list->transform());
  ObjectExtensions::DestroyChildren(list->transform());
  EXPECT_EQ(list->transform().childCount(), 0u);
  ObjectExtensions::DestroyChildren(list->transform());  // nothing to do
}

TEST_F(ObjectExtensionsTest, FindObjectFollowsANamePath) {
  platform::GameObject* root = Create("root");
  platform::GameObject* panel = Create("panel", &root->transform());
  platform::GameObject* label = Create("label", &panel->transform());
  Marker* marker = label->AddComponent<Marker>();
  // The label stays reachable through an inactive parent, both with and without the third
  // argument.
  panel->SetActive(false);
  // The owner carries a Marker too, so the null results below also show that a failed lookup does
  // not fall back to the starting object.
  auto* owner = root->AddComponent<Marker>();

  EXPECT_EQ(ObjectExtensions::FindObject<Marker>(*owner, "panel/label"), marker);
  EXPECT_EQ(ObjectExtensions::FindObject<Marker>(root->transform(), "panel/label", true), marker);
  EXPECT_EQ(ObjectExtensions::FindObject<platform::Transform>(*owner, "panel"), &panel->transform());
  EXPECT_EQ(ObjectExtensions::FindObject<Marker>(*owner, "panel"), nullptr);  // no Marker there
  EXPECT_EQ(ObjectExtensions::FindObject<Marker>(*owner, "label"), nullptr);  // not a direct child
  EXPECT_EQ(ObjectExtensions::FindObject<Marker>(*owner, "panel/missing"), nullptr);
}
