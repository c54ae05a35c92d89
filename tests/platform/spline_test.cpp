#include "platform/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/scene.h"
#include "platform/tween.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {

class SplineTest : public SceneFixture {
 protected:
  BezierSpline* MakeSpline(const std::vector<glm::vec3>& at, bool smooth = true) {
    GameObject* go = Create("spline");
    BezierSpline* spline = go->AddComponent<BezierSpline>();
    for (const glm::vec3& p : at) AddPoint(*spline, p);
    if (smooth) spline->AutoConstructSpline();
    return spline;
  }
  BezierPoint* AddPoint(BezierSpline& spline, const glm::vec3& at) {
    GameObject* go = Create("point", &spline.transform());
    go->transform().SetPosition(at);
    return go->AddComponent<BezierPoint>();
  }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
  EXPECT_NEAR(glm::distance(a, b), 0.f, tolerance)
      << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Arc length from t = 0 by summing fine chords: an independent measure.
struct BruteArc {
  explicit BruteArc(const BezierSpline& s, int samples = 50000) : spline(s), n(samples) {
    at.resize(size_t(n) + 1, 0.f);
    glm::vec3 prev = s.GetPoint(0);
    for (int i = 1; i <= n; ++i) {
      const glm::vec3 p = s.GetPoint(float(i) / float(n));
      at[size_t(i)] = at[size_t(i) - 1] + glm::distance(prev, p);
      prev = p;
    }
  }
  float Length() const { return at.back(); }
  float At(float t) const {
    const float x = std::clamp(t, 0.f, 1.f) * float(n);
    const size_t i = std::min(size_t(x), size_t(n) - 1);
    return at[i] + (at[i + 1] - at[i]) * (x - float(i));
  }
  const BezierSpline& spline;
  int n;
  std::vector<float> at;
};

TEST_F(SplineTest, PointsRegisterWithTheSplineOnTheirParent) {
  BezierSpline* spline = MakeSpline({}, false);
  BezierPoint* a = AddPoint(*spline, {0, 0, 0});
  EXPECT_EQ(a->Spline(), spline);  // at once, no frame needed

  // Created elsewhere and moved under the spline: registered from then on.
  GameObject* loose = Create("loose");
  BezierPoint* b = loose->AddComponent<BezierPoint>();
  EXPECT_EQ(b->Spline(), nullptr);
  loose->transform().SetParent(&spline->transform());
  EXPECT_EQ(b->Spline(), spline);
  ASSERT_EQ(spline->Count(), 2u);
  EXPECT_EQ(spline->Point(1), b);
  EXPECT_EQ(spline->Point(2), nullptr);

  // A grandchild is not a point of the spline; an inactive point isn't either.
  GameObject* deep = Create("deep", &loose->transform());
  EXPECT_EQ(deep->AddComponent<BezierPoint>()->Spline(), nullptr);
  loose->SetActive(false);
  EXPECT_EQ(b->Spline(), nullptr);
  EXPECT_EQ(spline->Count(), 1u);
  loose->SetActive(true);
  EXPECT_EQ(spline->Count(), 2u);

  // Destroying a point drops it (and the spline never reads it again: ASan).
  scene->DestroyImmediate(&a->gameObject());
  ASSERT_EQ(spline->Count(), 1u);
  EXPECT_EQ(spline->Point(0), b);
  EXPECT_EQ(spline->Length(), 0.f);
}

TEST_F(SplineTest, ControlPointsLiveInThePointsLocalSpace) {
  BezierSpline* spline = MakeSpline({}, false);
  BezierPoint* p = AddPoint(*spline, {2, 0, 0});
  p->transform().SetRotation(Euler({0, 90, 0}));
  ExpectNear(p->followingControlPointPosition(), {3, 0, 0}, 1e-5f);  // local +Z turned to world +X
  ExpectNear(p->precedingControlPointPosition(), {1, 0, 0}, 1e-5f);
  p->SetFollowingControlPointPosition({2, 0, -4});
  ExpectNear(p->followingControlPointLocalPosition(), {4, 0, 0}, 1e-5f);
  const uint64_t edits = p->editCount();
  p->SetFollowingControlPointLocalPosition(p->followingControlPointLocalPosition());
  EXPECT_EQ(p->editCount(), edits);  // same value: no change
}

TEST_F(SplineTest, EmptyAndSinglePointSplinesAnswerSafely) {
  BezierSpline* spline = MakeSpline({}, false);
  spline->transform().SetPosition({1, 2, 3});
  EXPECT_EQ(spline->Length(), 0.f);
  EXPECT_EQ(spline->TAtFraction(0.5f), 0.f);
  EXPECT_EQ(spline->GetPoint(0.5f), glm::vec3(1, 2, 3));
  EXPECT_EQ(spline->SegmentCount(), 0u);
  AddPoint(*spline, {4, 0, 0});
  spline->AutoConstructSpline();
  EXPECT_EQ(spline->GetPoint(0.7f), glm::vec3(4, 0, 0));
  ExpectNear(spline->GetTangent(0.7f), {0, 0, 1}, 1e-6f);
  ExpectNear(spline->GetNormal(0.7f), {0, 1, 0}, 1e-6f);
}

TEST_F(SplineTest, EvenSpacingOnAStraightSplineWithUnevenPoints) {
  BezierSpline* spline = MakeSpline({{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}});
  EXPECT_EQ(spline->SegmentCount(), 3u);
  EXPECT_NEAR(spline->Length(), 6.f, 1e-4f);
  // Each segment takes an equal share of t, so t alone is not even...
  ExpectNear(spline->GetPoint(1.f / 3.f), {1, 0, 0}, 1e-5f);
  // ...the arc-length map is.
  for (int i = 0; i <= 20; ++i) {
    const float f = float(i) / 20.f;
    ExpectNear(spline->GetPoint(spline->TAtFraction(f)), {6 * f, 0, 0}, 6e-3f * 0.01f);
    ExpectNear(spline->GetTangent(spline->TAtFraction(f)), {1, 0, 0}, 1e-5f);
  }
  EXPECT_EQ(spline->TAtFraction(-1), 0.f);
  EXPECT_EQ(spline->TAtFraction(2), 1.f);
  EXPECT_EQ(spline->TAtDistance(6), 1.f);
  ExpectNear(spline->GetPoint(spline->TAtDistance(5.5f)), {5.5f, 0, 0}, 1e-4f);
}

TEST_F(SplineTest, ArcLengthMapGivesConstantSpeedAlongACurve) {
  BezierSpline* spline = MakeSpline({{0, 0, 0}, {5, 1, 5}, {10, 0, 0}, {12, -2, -6}, {20, 0, -3}});
  const BruteArc brute(*spline);
  const float length = spline->Length();
  EXPECT_NEAR(length, brute.Length(), 1e-3f * length);
  // The promise is 0.1 % of the length; hold it to a tenth of that.
  float worst = 0;
  for (int i = 0; i <= 200; ++i) {
    const float f = float(i) / 200.f;
    worst = std::max(worst, std::abs(brute.At(spline->TAtFraction(f)) - f * brute.Length()));
  }
  EXPECT_LT(worst, 1e-4f * length);

  // A cart ridden by a linear tween moves the same distance every frame.
  float fraction = 0;
  Tweens::Float(0, 1, 2, [&](float v) { fraction = v; }).SetEase(Ease::Linear);
  glm::vec3 prev = spline->GetPoint(0);
  std::vector<float> steps;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const glm::vec3 p = spline->GetPoint(spline->TAtFraction(fraction));
    steps.push_back(glm::distance(prev, p));
    prev = p;
  }
  EXPECT_EQ(fraction, 1.f);
  const float expected = length / 120.f;
  for (float step : steps) EXPECT_NEAR(step, expected, 1e-3f * length);
}

TEST_F(SplineTest, AutoConstructionIsSmoothThroughEveryPoint) {
  const std::vector<glm::vec3> at = {{0, 0, 0}, {4, 0, 3}, {8, 0, -1}, {9, 3, -6}};
  BezierSpline* spline = MakeSpline(at);
  const size_t segments = spline->SegmentCount();
  for (size_t i = 0; i < at.size(); ++i) {
    const float t = float(i) / float(segments);
    ExpectNear(spline->GetPoint(t), at[i], 1e-5f);
    // The tangent doesn't jump at an inner point: compare just before and after it.
    if (i > 0 && i + 1 < at.size()) ExpectNear(spline->GetTangent(t - 1e-4f), spline->GetTangent(t + 1e-4f), 2e-3f);
  }
  // The tangent is the direction of travel.
  const float t = 0.4f;
  const glm::vec3 ahead = spline->GetPoint(t + 1e-3f) - spline->GetPoint(t - 1e-3f);
  ExpectNear(spline->GetTangent(t), glm::normalize(ahead), 1e-3f);
}

TEST_F(SplineTest, NormalBlendsThePointsUpAndStaysSquareToTheTangent) {
  BezierSpline* spline = MakeSpline({{0, 0, 0}, {10, 0, 0}});
  ExpectNear(spline->GetTangent(0.5f), {1, 0, 0}, 1e-6f);
  ExpectNear(spline->GetNormal(0.5f), {0, 1, 0}, 1e-6f);
  // Roll the far end a quarter turn about the direction of travel.
  BezierPoint* end = spline->Point(1);
  end->transform().SetRotation(Euler({90, 0, 0}));
  spline->AutoConstructSpline();
  const glm::vec3 upEnd = end->rotation() * glm::vec3(0, 1, 0);
  ExpectNear(spline->GetNormal(0.5f), glm::normalize(glm::vec3(0, 1, 0) + upEnd), 1e-5f);
  ExpectNear(spline->GetNormal(1.f), upEnd, 1e-5f);
  for (float t : {0.f, 0.3f, 0.8f}) EXPECT_NEAR(glm::dot(spline->GetNormal(t), spline->GetTangent(t)), 0.f, 1e-5f);
  // Travelling straight up: the normal is still a unit vector square to it.
  BezierSpline* up = MakeSpline({{0, 0, 0}, {0, 5, 0}});
  EXPECT_NEAR(glm::length(up->GetNormal(0.5f)), 1.f, 1e-5f);
  EXPECT_NEAR(glm::dot(up->GetNormal(0.5f), up->GetTangent(0.5f)), 0.f, 1e-5f);
}

TEST_F(SplineTest, EditsAndMovesRefreshTheCurve) {
  BezierSpline* spline = MakeSpline({{0, 0, 0}, {3, 0, 0}});
  EXPECT_NEAR(spline->Length(), 3.f, 1e-4f);
  spline->Point(1)->transform().SetPosition({0, 0, 4});
  spline->AutoConstructSpline();
  EXPECT_NEAR(spline->Length(), 4.f, 1e-4f);
  spline->transform().SetPosition({10, 0, 0});  // the whole spline moves with its object
  ExpectNear(spline->GetPoint(1), {10, 0, 4}, 1e-5f);
  // A reordered child list is a reordered spline.
  spline->Point(1)->transform().SetSiblingIndex(0);
  ExpectNear(spline->GetPoint(0), {10, 0, 4}, 1e-5f);
}

TEST_F(SplineTest, LoopClosesTheCurve) {
  BezierSpline* spline = MakeSpline({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, false);
  spline->SetLoop(true);
  spline->AutoConstructSpline();
  EXPECT_EQ(spline->SegmentCount(), 4u);
  ExpectNear(spline->GetPoint(0), spline->GetPoint(1), 1e-5f);
  ExpectNear(spline->GetPoint(0.75f), {0, 0, 4}, 1e-5f);
  ExpectNear(spline->GetTangent(0.f), spline->GetTangent(1.f), 1e-5f);
  const float length = spline->Length();
  // Through the corners, bulging out between them like a circle (17.77) would.
  EXPECT_GT(length, 16.f);
  EXPECT_LT(length, 18.5f);
  ExpectNear(spline->GetPoint(spline->TAtFraction(0.5f)), spline->GetPoint(0.5f), 1e-3f);  // symmetric
}

}  // namespace
