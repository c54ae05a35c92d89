/*
 * Checks the easing curves and the tween engine: single tweens, sequences, loops, killing, time
 * scales and what happens when a target, link or scene goes away. Tweens are created through
 * static calls that work on the current scene, advance when that scene is stepped, and are watched
 * through handles that may outlive them. Most tests step whole frames of 1/60 s and compare the
 * count with the duration, so 0.5 s means 30 frames. Values are set by advancing, not by creating
 * a tween, which is why settings can still be chained after creation and start values changed
 * before the first step.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::g_allocations;
using testing_support::kFrame;
using testing_support::SceneFixture;

namespace {

// A component with a float field, standing in for a canvas group's alpha.
class Fader : public Component {
 public:
  float alpha = 1;
};

// Runs a routine that waits for a tween.
class Waiter : public Component {
 public:
  bool resumed = false;
  long resumedFrame = -1;
  // The handle is taken by value, so the coroutine keeps its own copy while it is suspended and
  // the caller's may go out of scope.
  Routine Wait(Tween t) {
    co_await t.WaitForCompletion();
    resumed = true;
    resumedFrame = time().frameCount;
  }
};

class TweenTest : public SceneFixture {
 protected:
  Transform& Make(const char* name = "t") { return Create(name)->transform(); }
  // Steps until the tween is no longer active; the 1-based frame that ended it.
  int FramesToFinish(const Tween& t, int limit = 10000) {
    // Tells the end by the handle going inactive, so a killed tween counts as finished just like a
    // completed one.
    return FramesUntil([&] { return !t.IsActive(); }, limit);
  }
  double Now() const { return scene->time().time; }  // end of the frame being stepped
};

// --------------------------------------------------------------------- eases

TEST(EaseTest, ValuesAtKeyTimes) {
  struct Row {
    Ease ease;
    float at[5];  // t = 0, 0.25, 0.5, 0.75, 1
  };
  // The quadratic rows follow from t * t: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
  // InOutQuad there is 2 * 0.25 * 0.25 = 0.125.
  const Row rows[] = {
      {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
      {Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
      {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
      {Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
      {Ease::OutBounce, {0, 0.47265625f, 0.765625f, 0.97265625f, 1}},
  };
  for (const Row& r : rows)
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(EaseValue(r.ease, i * 0.25f), r.at[i], 1e-6f) << EaseName(r.ease) << " at " << i * 0.25f;
  // Ends are exact and inputs outside [0, 1] are clamped.
  for (const Row& r : rows) {
    // Compared without tolerance, since a tween that ends on its exact end value cannot do with a
    // curve that stops just short of 1.
    EXPECT_EQ(EaseValue(r.ease, 1.f), 1.f);
    EXPECT_EQ(EaseValue(r.ease, 2.f), 1.f);
    EXPECT_EQ(EaseValue(r.ease, -1.f), 0.f);
  }
  // OutBounce touches the end value between its bounces.
  EXPECT_NEAR(EaseValue(Ease::OutBounce, 1 / 2.75f), 1.f, 1e-5f);
  EXPECT_NEAR(EaseValue(Ease::OutBounce, 2 / 2.75f), 1.f, 1e-5f);
}

TEST(EaseTest, NamesRoundTripAndDefaultIsOutQuad) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBounce})
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  // Lookup is case-sensitive, and an unknown or empty name gives an empty optional, not the
  // default ease.
  EXPECT_FALSE(EaseFromName("outquad").has_value());
  EXPECT_FALSE(EaseFromName("").has_value());
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// ------------------------------------------------------------ single tweens

TEST_F(TweenTest, EndValueIsExactWhateverTheFrameTimes) {
  Transform& t = Make();
  t.SetLocalPosition({1, 2, 3});
  const glm::vec3 end{0.1f, -7.3f, 1e-3f};
  Tween tw = Tweens::LocalMove(t, end, 0.7f).SetEase(Ease::OutBounce);
  // The first four steps add up to 0.5461 s, so the fifth overshoots the 0.7 s duration by about
  // 0.35 s. The comparison below is exact, so neither the overshoot nor rounding in the
  // interpolation may show in the result.
  for (float dt : {0.013f, 0.2f, 0.0031f, 0.33f, 0.5f}) scene->Step(dt);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(t.localPosition(), end);
}

TEST_F(TweenTest, CompletesInTheFrameItsDurationRunsOut) {
  Transform& t = Make();
  int completions = 0;
  Tween tw = Tweens::Scale(t, 3.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  EXPECT_TRUE(tw.IsActive());
  Frames(15);
  EXPECT_NEAR(t.localScale().x, 2.f, 1e-4f);  // half way, linear
  EXPECT_EQ(FramesToFinish(tw), 15);          // 30 frames of 1/60 s in all
  EXPECT_EQ(t.localScale(), glm::vec3(3));
  // Runs on past the end to show that the completion callback does not fire a second time.
  Frames(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayRunsOut) {
  Transform& t = Make();
  // The tween reads its start when the delay is over, not here, so both position changes below
  // count: the first is left alone during the delay and the second becomes the start.
  Tween tw = Tweens::LocalMoveY(t, 10.f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
  t.SetLocalPosition({5, 0, 7});  // after creation: still the start
  Frames(29);
  EXPECT_EQ(t.localPosition(), glm::vec3(5, 0, 7));  // delay not yet over
  t.SetLocalPosition({5, 4, 7});
  Frames(16);  // 0.25 s into the play
  // After 29 frames one frame of delay is left, so 16 more frames give 15 of play, or 0.25 s: 4 +
  // 6 * 0.25 / 0.5 = 7.
  EXPECT_NEAR(t.localPosition().y, 4 + 6 * (16 * kFrame - (0.5f - 29 * kFrame)) / 0.5f, 1e-3f);
  EXPECT_EQ(t.localPosition().x, 5.f);  // one-axis tweens keep the other axes
  EXPECT_EQ(FramesToFinish(tw), 15);
  EXPECT_EQ(t.localPosition(), glm::vec3(5, 10, 7));
}

TEST_F(TweenTest, TransformTweenKindsReachTheirEnds) {
  GameObject* parent = Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetLocalScale(glm::vec3(2));
  Transform& t = Make("child");
  // With false the child keeps its local values. Were its world pose kept instead, the parent's
  // scale of 2 would turn the local scale into 0.5 and the scale check below would fail.
  t.SetParent(&parent->transform(), false);

  // Move aims at a world position: under this parent, (1, 2, 3) means a local position of (-4.5,
  // 1, 1.5).
  Tweens::Move(t, {1, 2, 3}, 0.3f);
  Tweens::LocalRotate(t, glm::vec3(0, 0, -90), 0.3f).SetEase(Ease::OutBounce);
  Tweens::ScaleY(t, 0.5f, 0.3f);
  Frames(30);
  EXPECT_NEAR(glm::distance(t.position(), glm::vec3(1, 2, 3)), 0.f, 1e-5f);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), Euler({0, 0, -90}))), 1.f, 1e-6f);
  EXPECT_EQ(t.localScale(), glm::vec3(1, 0.5f, 1));

  Tweens::MoveY(t, -4.f, 0.2f);
  Tweens::Rotate(t, glm::vec3(0, 45, 0), 0.2f);
  Frames(15);
  EXPECT_NEAR(t.position().y, -4.f, 1e-5f);
  EXPECT_NEAR(t.position().x, 1.f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(t.rotation(), Euler({0, 45, 0}))), 1.f, 1e-6f);
}

TEST_F(TweenTest, ZeroDurationSetsTheEndAtTheFirstAdvance) {
  Transform& t = Make();
  int completions = 0;
  Tweens::Scale(t, 4.f, 0).OnComplete([&] { ++completions; });
  // Creation alone changes nothing, even with no duration. That leaves time to chain OnComplete
  // before the tween ends in the next step.
  EXPECT_EQ(t.localScale(), glm::vec3(1));
  Frames(1);
  EXPECT_EQ(t.localScale(), glm::vec3(4));
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, FloatAndFieldTweens) {
  std::vector<float> values;
  Tween f = Tweens::Float(2, 4, 0.1f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
  Fader* fader = Create("fader")->AddComponent<Fader>();
  fader->alpha = 0.25f;
  Tween a = Tweens::To(*fader, &Fader::alpha, 0.f, 0.1f).SetEase(Ease::Linear);
  fader->alpha = 0.5f;  // read when it starts
  Frames(3);
  // Three frames are half of 0.1 s, so alpha is 0.5 * (1 - 0.5) = 0.25. Had the start been read at
  // creation, it would be 0.125.
  EXPECT_NEAR(fader->alpha, 0.5f * (1 - 3 * kFrame / 0.1f), 1e-5f);
  Frames(3);
  EXPECT_FALSE(f.IsActive());
  EXPECT_FALSE(a.IsActive());
  // One setter call for each of the six frames in 0.1 s and none at creation; the first value is
  // already one frame in, about 2.33.
  ASSERT_EQ(values.size(), 6u);
  EXPECT_NEAR(values[0], 2 + 2 * kFrame / 0.1f, 1e-5f);
  EXPECT_EQ(values.back(), 4.f);
  EXPECT_EQ(fader->alpha, 0.f);
}

TEST_F(TweenTest, PunchScaleSwingsBothWaysAndEndsAtItsStart) {
  Transform& t = Make();
  const glm::vec3 start{2, 1.5f, 1};
  t.SetLocalScale(start);
  Tween p = Tweens::PunchScale(t, glm::vec3(0.4f), 0.35f, 10, 1.f);
  // Offsets from the start scale, so the bounds below read directly as parts of the 0.4 punch.
  float highest = 0, lowest = 0;
  while (p.IsActive()) {
    Frames(1);
    highest = std::max(highest, t.localScale().x - start.x);
    lowest = std::min(lowest, t.localScale().x - start.x);
  }
  EXPECT_GT(highest, 0.1f);
  EXPECT_LT(lowest, -0.05f);  // elasticity 1 swings back under the start
  EXPECT_LE(highest, 0.4f + 1e-6f);
  EXPECT_EQ(t.localScale(), start);

  // Elasticity 0 never dips under the start; a big frame still ends exactly on it.
  Tween q = Tweens::PunchScale(t, glm::vec3(1), 1.f, 5, 0.f);
  // Twenty frames cover a third of the 1 s punch, so it is still swinging when the 5 s step
  // arrives and has to finish it in one go.
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    EXPECT_GE(t.localScale().x, start.x);
  }
  scene->Step(5.f);
  EXPECT_FALSE(q.IsActive());
  EXPECT_EQ(t.localScale(), start);
}

TEST_F(TweenTest, OnUpdateRunsAfterEveryAdvance) {
  Transform& t = Make();
  int updates = 0;
  Tweens::Scale(t, 2.f, 0.1f).OnUpdate([&] {
    ++updates;
    EXPECT_GT(t.localScale().x, 1.f);  // after the value was set
  });
  Frames(10);
  // 0.1 s is six frames. The last advance, which also completes the tween, counts as an update;
  // the four frames after it do not.
  EXPECT_EQ(updates, 6);
}

TEST_F(TweenTest, TweenStartedByACallbackFirstAdvancesNextFrame) {
  Transform& t = Make();
  // Declared outside the callback so the handle survives it; until the callback assigns it, it is
  // a null handle and reads as inactive.
  Tween second;
  Tweens::LocalMoveX(t, 1.f, 5 * kFrame).SetEase(Ease::Linear).OnComplete([&] {
    second = Tweens::LocalMoveX(t, 0.f, 5 * kFrame).SetEase(Ease::Linear);
  });
  Frames(5);
  EXPECT_EQ(t.localPosition().x, 1.f);
  ASSERT_TRUE(second.IsActive());
  // The new tween must not be advanced in the frame whose callback created it. It would otherwise
  // gain a frame and finish in four more instead of five.
  EXPECT_EQ(second.Elapsed(), 0.f);
  EXPECT_EQ(FramesToFinish(second), 5);
  EXPECT_EQ(t.localPosition().x, 0.f);
}

// --------------------------------------------------------------- sequences

TEST_F(TweenTest, SequencePlaysInsertedAndAppendedEntriesAtTheirTimes) {
  Transform& t = Make();
  std::vector<std::pair<std::string, double>> events;
  // Builds a callback that logs its name with the current scene time. The name is copied into the
  // callback because mark has returned long before it runs; events is held by reference and must
  // outlive the sequence's steps.
  auto mark = [&](std::string what) { return [&events, this, what] { events.emplace_back(what, Now()); }; };

  // Resulting timeline: scale runs from 0 to 0.5, and the appended move from 0.5 to 1. The joined
  // move shares the start of the appended one, so with its delay it runs from 0.6 to 0.85. The
  // appended callback lands at 1, the end.
  Sequence s = Tweens::Sequence()
                   .Insert(0, Tweens::Scale(t, 2.f, 0.5f).SetEase(Ease::Linear).OnComplete(mark("scale")))
                   .Append(Tweens::LocalMoveX(t, 3.f, 0.5f).SetEase(Ease::Linear).OnComplete(mark("move")))
                   .Join(Tweens::LocalMoveZ(t, 1.f, 0.25f).SetDelay(0.1f))
                   .InsertCallback(0.25f, mark("quarter"))
                   .AppendCallback(mark("end"))
                   .OnComplete(mark("sequence"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.f);

  Frames(15);  // 0.25 s
  EXPECT_NEAR(t.localScale().x, 1.5f, 1e-4f);
  EXPECT_EQ(t.localPosition(), glm::vec3(0));  // the appended move has not begun
  Frames(21);                                  // 0.6 s: the move is 0.1 s in, the joined one just past its delay
  EXPECT_EQ(t.localScale(), glm::vec3(2));
  // 36 frames are 0.6 s, so the move is a fifth of the way: 3 * 0.1 / 0.5 = 0.6.
  EXPECT_NEAR(t.localPosition().x, 0.6f, 1e-3f);
  EXPECT_NEAR(t.localPosition().z, 0.f, 1e-3f);
  EXPECT_EQ(FramesToFinish(s), 24);
  EXPECT_EQ(t.localPosition(), glm::vec3(3, 0, 1));

  // Three events share time 1 and still have a fixed order: the child's completion, then the
  // callback appended after it, then the sequence's own completion.
  const std::vector<std::string> order = {"quarter", "scale", "move", "end", "sequence"};
  ASSERT_EQ(events.size(), order.size());
  const double at[] = {0.25, 0.5, 1, 1, 1};
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(events[i].first, order[i]);
    // Half a frame of tolerance pins each event to one frame: the one that ends at its time.
    EXPECT_NEAR(events[i].second, at[i], kFrame * 0.5) << order[i];
  }
}

TEST_F(TweenTest, SequenceTimeScaleAndLengthFitItIntoADuration) {
  // Fall and squash for 1, spring back for 1, report done at 1, all in 1 s.
  Transform& t = Make();
  t.SetLocalPosition({0, 4, 0});
  double doneAt = -1;
  Sequence s = Tweens::Sequence()
                   .Insert(0, Tweens::LocalMove(t, glm::vec3(0), 1))
                   .Insert(0, Tweens::Scale(t, glm::vec3(1.5f, 0.5f, 1.5f), 1))
                   .Insert(1, Tweens::Scale(t, glm::vec3(1), 1))
                   .InsertCallback(1, [&] { doneAt = Now(); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.f);
  // Duration() is in the sequence's own seconds. 2 / 1 gives a scale of 2, so the whole takes 60
  // frames and the callback at 1 is reached after 0.5 s.
  s.SetTimeScale(s.Duration() / 1.f);
  EXPECT_EQ(FramesToFinish(s), 60);
  EXPECT_NEAR(doneAt, 0.5, kFrame * 0.5);
  EXPECT_EQ(t.localScale(), glm::vec3(1));
  EXPECT_EQ(t.localPosition(), glm::vec3(0));
}

TEST_F(TweenTest, SequenceOverlapsOnOneValueSettleInTimeOrderOnAHugeFrame) {
  Transform& t = Make();
  std::vector<int> completed;
  // Inserted out of time order on purpose; each later tween starts from the previous end.
  Tweens::Sequence()
      .Insert(1.0f, Tweens::Scale(t, 1.f, 0.65f).OnComplete([&] { completed.push_back(3); }))
      .Insert(0, Tweens::Scale(t, glm::vec3(1, 1.4f, 1), 0.35f).OnComplete([&] { completed.push_back(1); }))
      .Insert(0.35f, Tweens::Scale(t, glm::vec3(1, 0.85f, 1), 0.65f).OnComplete([&] { completed.push_back(2); }));
  t.SetLocalScale(glm::vec3(0.2f));
  // One step passes all three tweens, which cover 0 to 0.35, 0.35 to 1 and 1 to 1.65. Played in
  // the order they were added, they would end on a y scale of 0.85 instead of 1.
  scene->Step(10.f);
  EXPECT_EQ(completed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(t.localScale(), glm::vec3(1));
}

TEST_F(TweenTest, SequenceEntriesAtOneTimePlayInTheOrderAdded) {
  // Two entries (a short timeline) and five (a long one): at equal starts the
  // entry added later runs later, so its value is the one that stays.
  for (int callbacks : {0, 3}) {
    SCOPED_TRACE(callbacks);
    Transform& t = Make();
    std::string order;
    Sequence s = Tweens::Sequence().Insert(0, Tweens::Scale(t, 2.f, 0.2f)).Insert(0, Tweens::Scale(t, 3.f, 0.2f));
    // The index is captured by value because the loop variable is gone by the time the callback
    // runs.
    for (int i = 0; i < callbacks; ++i) s.InsertCallback(0.1f, [&order, i] { order += char('a' + i); });
    EXPECT_GT(FramesToFinish(s), 0);
    EXPECT_EQ(t.localScale(), glm::vec3(3));
    // Gives "" for the pass without callbacks and "abc" for the one with three.
    EXPECT_EQ(order, std::string("abc").substr(0, size_t(callbacks)));
  }
}

TEST_F(TweenTest, SequenceChildrenEndExactlyWhateverTheRoundingOfItsLength) {
  // 10 + 0.2 rounds down as a float: the sequence's length ends a hair
  // before the move's end, and the move must still end on its end value.
  Transform& t = Make();
  int completions = 0;
  Sequence s = Tweens::Sequence().Insert(
      10, Tweens::LocalMoveX(t, 1.f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++completions; }));
  // The run takes roughly 612 frames, well inside the default limit of 10000.
  EXPECT_GT(FramesToFinish(s), 0);
  EXPECT_EQ(t.localPosition().x, 1.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, NestedSequenceIsOneTween) {
  Transform& t = Make();
  Sequence inner =
      Tweens::Sequence().Append(Tweens::LocalMoveX(t, 1.f, 0.25f)).Append(Tweens::LocalMoveX(t, 2.f, 0.25f));
  // The inner sequence takes its place as one entry of 0.5 s, so the parts are 0.5 of pause, 0.5
  // of inner and 0.5 of the last move.
  Sequence outer = Tweens::Sequence().AppendInterval(0.5f).Append(inner).Append(Tweens::LocalMoveX(t, 0.f, 0.5f));
  EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
  // Accepts either state for a nested handle, inactive or active, as long as the inner sequence
  // has not advanced on its own.
  EXPECT_FALSE(inner.IsActive() && inner.Elapsed() > 0);
  Frames(60);
  // After 1 s the inner sequence has just ended at 2, which is where the last move starts from.
  EXPECT_NEAR(t.localPosition().x, 2.f, 1e-6f);
  EXPECT_EQ(FramesToFinish(outer), 30);
  EXPECT_EQ(t.localPosition().x, 0.f);
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, SequenceRejectsEntriesOnceItAdvanced) {
  Transform& t = Make();
  Sequence s = Tweens::Sequence().Append(Tweens::Scale(t, 2.f, 0.5f));
  Frames(1);
  Tween late = Tweens::Scale(t, 5.f, 0.1f);
#ifdef NDEBUG
  s.Append(late);  // a programmer mistake: asserts in debug builds
#endif
  EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
  // Ten frames cover the six that late needs by itself. In release builds this also shows that the
  // refused Append left it running outside the sequence.
  Frames(10);
  EXPECT_FALSE(late.IsActive());  // it ran on its own
}

// -------------------------------------------------------------------- loops

TEST_F(TweenTest, YoyoAndRestartLoops) {
  struct Case {
    LoopType type;
    int loops;
    float at[4];  // x at 0.5, 1.25, 1.75, 2.0 s
    bool activeAfter;
  };
  // At 1.25 s the second play is a quarter in: Yoyo runs backwards and gives 1 - 0.25 = 0.75,
  // Restart begins again at 0 and gives 0.25. After 2 s, two loops are used up, while three or
  // endless ones go on.
  const Case cases[] = {
      {LoopType::Yoyo, 2, {0.5f, 0.75f, 0.25f, 0}, false},
      {LoopType::Restart, 2, {0.5f, 0.25f, 0.75f, 1}, false},
      {LoopType::Yoyo, 3, {0.5f, 0.75f, 0.25f, 0}, true},
      {LoopType::Yoyo, kInfiniteLoops, {0.5f, 0.75f, 0.25f, 0}, true},
  };
  for (const Case& c : cases) {
    Transform& t = Make();
    Tween tw = Tweens::LocalMoveX(t, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    // Steps between the sample times: 30, 75, 105 and 120 frames in total.
    const int frames[] = {30, 45, 30, 15};
    for (int i = 0; i < 4; ++i) {
      Frames(frames[i]);
      EXPECT_NEAR(t.localPosition().x, c.at[i], 1e-4f) << "loops " << c.loops << " step " << i;
    }
    EXPECT_EQ(tw.IsActive(), c.activeAfter);
    // Ends the cases that are still looping so they do not run on through the next ones.
    tw.Kill();
  }
}

TEST_F(TweenTest, InfiniteYoyoRunsUntilKilled) {
  Transform& t = Make();
  int completions = 0;
  Tween tw =
      Tweens::LocalMoveX(t, -40.f, 0.65f).SetLoops(kInfiniteLoops, LoopType::Yoyo).OnComplete([&] { ++completions; });
  // Thirty seconds hold about 46 legs of 0.65 s. The bounds below catch drift that would build up
  // over the turns.
  Frames(60 * 30);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_GE(t.localPosition().x, -40.f);
  EXPECT_LE(t.localPosition().x, 0.f);
  tw.Kill();
  const float x = t.localPosition().x;
  Frames(5);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(t.localPosition().x, x);
  // Neither the turns nor a plain Kill() count as completion.
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, RestartingSequenceReplaysItsCallbacksAndValues) {
  Transform& t = Make();
  int hits = 0;
  Sequence s = Tweens::Sequence()
                   .Append(Tweens::LocalMoveX(t, 1.f, 0.5f).SetEase(Ease::Linear))
                   .InsertCallback(0.25f, [&] { ++hits; })
                   .SetLoops(3);
  Frames(45);  // 0.75 s: second play, 0.25 s in
  // The callback sits at 0.25 in each play of 0.5 s, so it has fired at 0.25 and 0.75 by now and
  // fires once more at 1.25.
  EXPECT_EQ(hits, 2);
  // Half way again means the second play started from the original 0; a start read anew at the
  // loop would be 1 and leave nothing to move.
  EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(FramesToFinish(s), 45);
  EXPECT_EQ(hits, 3);
  EXPECT_EQ(t.localPosition().x, 1.f);
}

TEST_F(TweenTest, YoyoSequencePlaysBackToItsStart) {
  Transform& t = Make();
  Sequence s = Tweens::Sequence()
                   .Append(Tweens::LocalMoveX(t, 1.f, 0.5f).SetEase(Ease::Linear))
                   .Append(Tweens::LocalMoveY(t, 1.f, 0.5f).SetEase(Ease::Linear))
                   .SetLoops(2, LoopType::Yoyo);
  Frames(75);  // 1.25 s: going back, 0.25 s into the reverse of the Y move
  EXPECT_NEAR(t.localPosition().y, 0.5f, 1e-4f);
  // The way back runs the children in reverse order, so X holds its end value until Y is back at
  // its start.
  EXPECT_EQ(t.localPosition().x, 1.f);
  EXPECT_EQ(FramesToFinish(s), 45);
  EXPECT_EQ(t.localPosition(), glm::vec3(0));
}

// --------------------------------------------------------------------- kill

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  int completeA = 0, completeB = 0;
  Tween ta = Tweens::Scale(a, 2.f, 1).OnComplete([&] { ++completeA; });
  // The long delay means this tween has not begun when it is killed below.
  Tween tb = Tweens::Scale(b, 2.f, 1).SetDelay(5).OnComplete([&] { ++completeB; });
  Frames(10);
  const glm::vec3 mid = a.localScale();
  ta.Kill();
  // Killing with true jumps to the end value and runs OnComplete, whereas the plain Kill() above
  // leaves the value where it was and stays silent.
  tb.Kill(true);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_EQ(a.localScale(), mid);
  EXPECT_EQ(completeA, 0);
  EXPECT_EQ(b.localScale(), glm::vec3(2));  // even before its delay ran out
  EXPECT_EQ(completeB, 1);
  tb.Kill(true);  // a finished tween: nothing
  // Together with the first 10 frames this passes the 1 s duration of ta, so a tween that was
  // still running would show.
  Frames(70);
  EXPECT_EQ(a.localScale(), mid);
  EXPECT_EQ(completeB, 1);
}

TEST_F(TweenTest, StaleHandleNeverReachesATweenInItsSlot) {
  Transform& t = Make();
  Tween old = Tweens::Scale(t, 2.f, kFrame);
  Frames(2);
  ASSERT_FALSE(old.IsActive());
  std::vector<Tween> fresh;
  // Several tweens are made so that one of them is likely to take over the finished tween's slot,
  // the place a stale handle could still point at.
  for (int i = 0; i < 10; ++i) fresh.push_back(Tweens::LocalMoveX(t, 1.f, 1));
  old.Kill(true);
  // Setters on a dead handle do nothing but still return a handle, so a chain needs no check
  // between its calls.
  old.SetLoops(kInfiniteLoops).SetEase(Ease::Linear);
  for (const Tween& f : fresh) {
    EXPECT_TRUE(f.IsActive());
    EXPECT_EQ(f.Loops(), 1);
    EXPECT_EQ(f.TimeScale(), 1.f);
  }
  // A finished tween and a default handle answer alike: duration 0, and calls have no effect.
  EXPECT_EQ(old.Duration(), 0.f);
  EXPECT_EQ(Tween{}.Duration(), 0.f);
  Tween{}.Kill();
}

TEST_F(TweenTest, KillByTargetAndFromInsideCallbacks) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  Fader* fader = a.gameObject().AddComponent<Fader>();
  int completions = 0;
  Tweens::Scale(a, 2.f, 1).OnComplete([&] { ++completions; });
  Tweens::LocalMoveX(a, 2.f, 1).OnComplete([&] { ++completions; });
  Tween other = Tweens::Scale(b, 2.f, 1);
  Tween alpha = Tweens::To(*fader, &Fader::alpha, 0.f, 1);
  // Kills by target and returns how many tweens it ended. The match is on the transform itself,
  // not on its whole game object, so the fader's tween survives.
  EXPECT_EQ(Tweens::Kill(a, true), 2);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(a.localScale(), glm::vec3(2));
  EXPECT_TRUE(other.IsActive());
  EXPECT_TRUE(alpha.IsActive());  // a component target is its own
  EXPECT_EQ(Tweens::Kill(*fader), 1);
  EXPECT_FALSE(alpha.IsActive());

  // Declared first because the callback captures it by reference and it gets its tween after the
  // lambda is built. Killing itself during its own update must end the tween after that one call.
  Tween self;
  int updates = 0;
  self = Tweens::Scale(b, 3.f, 1).OnUpdate([&] {
    ++updates;
    self.Kill();
  });
  Frames(5);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(self.IsActive());
}

// ------------------------------------------------------------------- clocks

TEST_F(TweenTest, GlobalAndOwnTimeScalesShortenTheRealDuration) {
  Transform& t = Make();
  EXPECT_EQ(Tweens::GlobalTimeScale(), 1.f);
  // The duration does not depend on the values, so the same 1 s is timed at each scale: 60 frames
  // at 1 and 30 at a global 2. With an own scale of 2 on top, the factors multiply to 4 and leave
  // 15.
  EXPECT_EQ(FramesToFinish(Tweens::Scale(t, 2.f, 1)), 60);
  Tweens::SetGlobalTimeScale(2);
  EXPECT_EQ(FramesToFinish(Tweens::Scale(t, 1.f, 1)), 30);
  EXPECT_EQ(FramesToFinish(Tweens::Scale(t, 2.f, 1).SetTimeScale(2)), 15);
  // Delayed calls that ignore the engine's time scale still run at the global scale.
  int calls = 0;
  EXPECT_EQ(FramesToFinish(Tweens::DelayedCall(
                1, [&] { ++calls; }, true)),
            30);
  EXPECT_EQ(FramesToFinish(Tweens::Float(0, 1, 1, [](float) {}).SetIgnoreTimeScale()), 30);
  EXPECT_EQ(calls, 1);
  // Zero holds all progress: a call due after one frame is still waiting after ten.
  Tweens::SetGlobalTimeScale(0);
  Tween held = Tweens::DelayedCall(kFrame, [&] { ++calls; });
  Frames(10);
  EXPECT_TRUE(held.IsActive());
  Tweens::SetGlobalTimeScale(-3);
  // Negative scales are raised to 0, so tweens cannot be run backwards this way.
  EXPECT_EQ(Tweens::GlobalTimeScale(), 0.f);
}

TEST_F(TweenTest, GlobalScaleChangesMidTweenKeepItsProgress) {
  Transform& t = Make();
  Tween tw = Tweens::LocalMoveX(t, 1.f, 1).SetEase(Ease::Linear);
  Frames(30);
  Tweens::SetGlobalTimeScale(3);
  // Half of the 1 s is done, and the other 30 frames' worth passes at triple speed: 30 / 3 = 10. A
  // new scale applies from here on and does not rescale the time already played.
  EXPECT_EQ(FramesToFinish(tw), 10);
}

TEST_F(TweenTest, NewSceneStartsAtGlobalScaleOne) {
  Tweens::SetGlobalTimeScale(4);
  // Constructing a scene is enough for the static call to report 1 again, although 4 was set just
  // before.
  Scene other;
  EXPECT_EQ(Tweens::GlobalTimeScale(), 1.f);
}

TEST_F(TweenTest, RoutineAwaitsCompletion) {
  GameObject* go = Create("w");
  Waiter* w = go->AddComponent<Waiter>();
  Tween tw = Tweens::Scale(go->transform(), 2.f, 0.5f);
  w->StartCoroutine(w->Wait(tw));
  const int frames = FramesUntil([&] { return w->resumed; });
  // The tween ends in frame 30. The upper bound lets the routine resume in that frame or the one
  // after.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
  // Killing counts as the end too.
  Waiter* w2 = go->AddComponent<Waiter>();
  Tween endless = Tweens::Scale(go->transform(), 3.f, 1).SetLoops(kInfiniteLoops);
  w2->StartCoroutine(w2->Wait(endless));
  Frames(5);
  EXPECT_FALSE(w2->resumed);
  endless.Kill();
  // An endless tween has no other end, so the routine can resume here because the kill wakes it.
  Frames(2);
  EXPECT_TRUE(w2->resumed);
}

TEST_F(TweenTest, AdvancingAllocatesNothing) {
  Transform& t = Make();
  Fader* fader = t.gameObject().AddComponent<Fader>();
  float value = 0;
  int calls = 0;
  // Every kind of running tween, the endless ones and some that end during the measured frames.
  Tweens::Float(0, 1, 0.3f, [&](float v) { value = v; }).SetLoops(kInfiniteLoops, LoopType::Yoyo);
  Tweens::To(*fader, &Fader::alpha, 0.f, 0.4f).SetLoops(kInfiniteLoops);
  Tweens::LocalMove(t, {1, 2, 3}, 0.5f).SetLoops(kInfiniteLoops, LoopType::Yoyo).OnUpdate([&] { ++calls; });
  Tweens::LocalRotate(t, glm::vec3(0, 90, 0), 0.7f).SetLoops(kInfiniteLoops);
  Tweens::PunchScale(t, glm::vec3(0.2f), 0.35f).SetLoops(kInfiniteLoops);
  Tweens::Sequence()
      .Append(Tweens::LocalMoveY(t, 2.f, 0.2f))
      .AppendCallback([&] { ++calls; })
      .Append(Tweens::LocalMoveY(t, 0.f, 0.2f))
      .SetLoops(kInfiniteLoops, LoopType::Yoyo);
  // These fall due from 0.5 to 1.45 s, so they all end inside the 120 measured frames and removing
  // finished tweens is measured as well.
  for (int i = 0; i < 20; ++i) Tweens::DelayedCall(0.5f + 0.05f * float(i), [&] { ++calls; });
  Frames(2);  // lists reach their working size
  // Read after the warm-up, since creating tweens and growing the lists may allocate; from here on
  // the counter must stand still.
  const long before = g_allocations;
  Frames(120);
  EXPECT_EQ(g_allocations - before, 0);
  EXPECT_GT(calls, 20);
  // Five endless single tweens, the sequence and its two children make 8; the delayed calls are
  // gone.
  EXPECT_EQ(Tweens::ActiveCount(), 8);  // the endless ones and the sequence's two children
}

// ----------------------------------------------------------------- lifetime

// ----------------------------------------------------------------- lifetime

TEST_F(TweenTest, DestroyedTargetStopsItsTweensWithoutTouchingThem) {
  GameObject* go = Create("doomed");
  Fader* fader = go->AddComponent<Fader>();
  int calls = 0;
  Tween move = Tweens::LocalMove(go->transform(), {1, 1, 1}, 1).OnUpdate([&] { ++calls; });
  Tween alpha = Tweens::To(*fader, &Fader::alpha, 0.f, 1).OnComplete([&] { ++calls; });
  // A plain value whose callback reaches into the object, kept safe by its link.
  Tween linked = Tweens::Float(0, 1, 1, [fader](float v) { fader->alpha = v; }).SetLink(go);
  // Due at 0.5 s, so it is still pending when the object is destroyed after three frames.
  Tween delayed = Tweens::DelayedCall(0.5f, [fader] { fader->alpha = 7; }).SetLink(go);
  Frames(3);
  const int before = calls;
  scene->DestroyImmediate(go);  // from here on, any touch is a use after free (ASan)
  Frames(120);
  // The 120 frames outlast all four tweens. An unchanged count shows that a lost target stops a
  // tween without a last update and without completing it.
  EXPECT_EQ(calls, before);
  for (const Tween& t : {move, alpha, linked, delayed}) EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceGoesOnWhenOneChildsTargetDies) {
  GameObject* pile1 = Create("pile1");
  GameObject* pile2 = Create("pile2");
  bool done = false;
  Tween doomed = Tweens::Scale(pile1->transform(), 0.f, 0.3f);
  Sequence s =
      Tweens::Sequence().Insert(0, doomed).Insert(0, Tweens::Scale(pile2->transform(), 0.f, 0.3f)).OnComplete([&] {
        done = true;
      });
  Frames(5);
  scene->DestroyImmediate(pile1);  // its transform is freed: the child must notice, not write to it
  Frames(1);
  EXPECT_FALSE(doomed.IsActive());
  // The sequence and its remaining child are left. Children count as tweens of their own.
  EXPECT_EQ(Tweens::ActiveCount(), 2);
  EXPECT_GT(FramesToFinish(s), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(pile2->transform().localScale(), glm::vec3(0));
}

TEST_F(TweenTest, DestroyedLinkKillsASequenceAndItsChildren) {
  GameObject* owner = Create("owner");
  Transform& t = Make("part");
  Tween child = Tweens::Scale(t, 2.f, 1);
  // The scaled part belongs to another object that stays alive, so the link is what has to stop
  // this sequence. The callback at 1 s would otherwise use the destroyed owner.
  Sequence s = Tweens::Sequence().Append(child).AppendCallback([owner] { owner->SetName("reached"); }).SetLink(owner);
  Frames(10);
  EXPECT_EQ(Tweens::ActiveCount(), 2);
  scene->Destroy(owner);  // end of this frame
  // Runs well past the 1 s mark, where the callback would have been due.
  Frames(200);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(child.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, HandlesOutliveTheirScene) {
  Tween t;
  Sequence s;
  {
    // The static calls below work on this scene, as it is the newest. It takes its tweens with it
    // at the closing brace, while the handles outside live on.
    Scene other;
    GameObject* go = other.CreateGameObject("x");
    t = Tweens::Scale(go->transform(), 2.f, 1);
    s = Tweens::Sequence().AppendInterval(1);
    other.Step(kFrame);
    EXPECT_TRUE(t.IsActive());
  }
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);
  // Chaining on a handle whose scene is gone must be harmless, even with a null tween as the
  // entry.
  s.Append(Tween{}).SetLoops(3);
  EXPECT_EQ(s.Duration(), 0.f);
}

TEST_F(TweenTest, NoSceneGivesNullHandles) {
  scene.reset();  // Scene::Current() is null now
  prefs.reset();
  ASSERT_EQ(Scene::Current(), nullptr);
  // Without a current scene the factories return null handles, so callers can go on chaining
  // without a check.
  EXPECT_FALSE(Tweens::DelayedCall(1, [] {}).IsActive());
  EXPECT_FALSE(Tweens::Float(0, 1, 1, [](float) {}).IsActive());
  EXPECT_FALSE(Tweens::Sequence().IsActive());
  EXPECT_EQ(Tweens::KillAll(), 0);
  // There is no scene to hold the value, so setting it is ignored and reading gives the default of
  // 1.
  Tweens::SetGlobalTimeScale(2);
  EXPECT_EQ(Tweens::GlobalTimeScale(), 1.f);
}

}  // namespace
