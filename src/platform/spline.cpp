/*
 * Evaluates a chain of cubic Bezier segments and converts arc length to curve parameter. Public
 * queries first reach Refresh, directly or through Points, which compares the child points with
 * the cached state and rebuilds the world-space controls, up vectors and length table when
 * something differs. Locate then turns t into a segment and a local u for the Bezier formulas,
 * while TAtDistance goes from a length back to t. Locate, Derivative and ArcWithin read the cache
 * as it stands, so they need a Refresh before them and at least one segment.
 */
#include "platform/spline.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr glm::vec3 kUp{0, 1, 0};

glm::vec3 Bezier(const glm::vec3* c, float u) {
  const float v = 1 - u;
  return v * v * v * c[0] + 3 * v * v * u * c[1] + 3 * v * u * u * c[2] + u * u * u * c[3];
}

glm::vec3 BezierDerivative(const glm::vec3* c, float u) {
  const float v = 1 - u;
  // The derivative is taken over the segment's own u, so its length is world units per unit of u,
  // the speed ArcWithin integrates.
  return 3 * v * v * (c[1] - c[0]) + 6 * v * u * (c[2] - c[1]) + 3 * u * u * (c[3] - c[2]);
}

// Five-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr float kNodes[5] = {0.f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
// The weights sum to 2, the width of [-1, 1], which is why ArcWithin scales its sum by half the
// interval.
constexpr float kWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};

// The fallback is returned as given, not normalised; AutoConstructSpline passes zero to get no
// direction at all.
glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
  const float len = glm::length(v);
  return len > 1e-12f ? v / len : fallback;
}

}  // namespace

// ------------------------------------------------------------------ point --

BezierSpline* BezierPoint::Spline() const {
  // Refresh collects only points whose Spline() is itself, so a null here takes the point out of
  // the curve at the next query.
  if (!isActiveAndEnabled() || IsDestroying()) return nullptr;
  Transform* parent = transform().parent();
  return parent ? parent->gameObject().GetComponent<BezierSpline>() : nullptr;
}

void BezierPoint::SetPrecedingControlPointLocalPosition(const glm::vec3& local) {
  // Setting an equal value leaves edits_ alone, which spares the spline a rebuild of its length
  // table.
  if (local == preceding_) return;
  preceding_ = local;
  ++edits_;
}

void BezierPoint::SetFollowingControlPointLocalPosition(const glm::vec3& local) {
  if (local == following_) return;
  following_ = local;
  ++edits_;
}

void BezierPoint::SetPrecedingControlPointPosition(const glm::vec3& world) {
  // Only the local offset is stored, converted with the transform of this moment. Place the point
  // first, since moving it later carries the control along.
  SetPrecedingControlPointLocalPosition(transform().InverseTransformPoint(world));
}

void BezierPoint::SetFollowingControlPointPosition(const glm::vec3& world) {
  SetFollowingControlPointLocalPosition(transform().InverseTransformPoint(world));
}

// ----------------------------------------------------------------- spline --

void BezierSpline::SetLoop(bool loop) { loop_ = loop; }

const std::vector<BezierPoint*>& BezierSpline::Points() const {
  Refresh();
  return points_;
}

BezierPoint* BezierSpline::Point(size_t index) const {
  const auto& points = Points();
  return index < points.size() ? points[index] : nullptr;
}

size_t BezierSpline::SegmentCount() const {
  const size_t n = Points().size();
  if (n < 2) return 0;
  // A loop of two points has two segments, out and back.
  return loop_ ? n : n - 1;
}

// Cheap when nothing changed: one walk over the children comparing stamps.
void BezierSpline::Refresh() const {
  scratch_.clear();
  for (Transform* child : transform().children())
    if (auto* p = child->gameObject().GetComponent<BezierPoint>(); p && p->Spline() == this) scratch_.push_back(p);

  // The list comparison catches added, removed and reordered points. The stamp loop runs only when
  // the lists are equal, so stamps_[i] is in range.
  bool stale = !built_ || builtLoop_ != loop_ || scratch_ != points_;
  for (size_t i = 0; !stale && i < scratch_.size(); ++i)
    stale = stamps_[i] != scratch_[i]->transform().changeCount() * 1000003u + scratch_[i]->editCount();
  if (!stale) return;

  points_.swap(scratch_);
  built_ = true;
  builtLoop_ = loop_;
  const size_t n = points_.size();
  stamps_.resize(n);
  ups_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // One number covers both counters: 3 transform changes and 2 edits give 3000011.
    stamps_[i] = points_[i]->transform().changeCount() * 1000003u + points_[i]->editCount();
    ups_[i] = points_[i]->rotation() * kUp;
  }

  const size_t segments = n < 2 ? 0 : (loop_ ? n : n - 1);
  controls_.resize(segments * 4);
  for (size_t s = 0; s < segments; ++s) {
    const BezierPoint* a = points_[s];
    // The modulo matters only for the closing segment: with 3 looped points, segment 2 runs from
    // point 2 to point 0.
    const BezierPoint* b = points_[(s + 1) % n];
    controls_[s * 4 + 0] = a->position();
    controls_[s * 4 + 1] = a->followingControlPointPosition();
    controls_[s * 4 + 2] = b->precedingControlPointPosition();
    controls_[s * 4 + 3] = b->position();
  }

  // One entry more than there are samples: 2 segments give 65 entries, the last being the total
  // length. Without segments a single 0 remains.
  cumulative_.assign(segments * kSamplesPerSegment + 1, 0.f);
  for (size_t s = 0; s < segments; ++s)
    for (int k = 0; k < kSamplesPerSegment; ++k) {
      const size_t j = s * kSamplesPerSegment + size_t(k);
      const float u0 = float(k) / kSamplesPerSegment;
      const float u1 = float(k + 1) / kSamplesPerSegment;
      cumulative_[j + 1] = cumulative_[j] + ArcWithin(s, u0, u1);
    }
}

glm::vec3 BezierSpline::Derivative(size_t segment, float u) const {
  return BezierDerivative(&controls_[segment * 4], u);
}

float BezierSpline::ArcWithin(size_t segment, float u0, float u1) const {
  const float half = 0.5f * (u1 - u0);
  const float mid = 0.5f * (u1 + u0);
  float sum = 0;
  for (int i = 0; i < 5; ++i) sum += kWeights[i] * glm::length(Derivative(segment, mid + half * kNodes[i]));
  return sum * half;
}

void BezierSpline::Locate(float t, size_t& segment, float& u) const {
  const size_t segments = controls_.size() / 4;
  if (loop_) {
    // Wrapping sends -0.25 to 0.75, and 1 to 0, which is the same place on a loop.
    t -= std::floor(t);
  } else {
    t = std::clamp(t, 0.f, 1.f);
  }
  const float x = t * float(segments);
  // With 3 segments, t = 0.5 gives x = 1.5, so segment 1 at u = 0.5. At t = 1, x is 3 and the
  // limit yields segment 2 at u = 1 instead of one past the end.
  segment = std::min(size_t(x), segments - 1);
  u = std::clamp(x - float(segment), 0.f, 1.f);
}

glm::vec3 BezierSpline::GetPoint(float t) const {
  Refresh();
  if (points_.empty()) return transform().position();
  if (points_.size() == 1) return points_[0]->position();
  size_t segment;
  float u;
  Locate(t, segment, u);
  return Bezier(&controls_[segment * 4], u);
}

glm::vec3 BezierSpline::GetTangent(float t) const {
  Refresh();
  const glm::vec3 forward = SafeNormalize(transform().forward(), {0, 0, 1});
  if (points_.size() < 2) return forward;
  size_t segment;
  float u;
  Locate(t, segment, u);
  const glm::vec3* c = &controls_[segment * 4];
  // A control point sitting on its anchor zeroes the derivative there: fall back to the chord.
  return SafeNormalize(BezierDerivative(c, u), SafeNormalize(c[3] - c[0], forward));
}

glm::vec3 BezierSpline::GetNormal(float t) const {
  Refresh();
  if (points_.empty()) return SafeNormalize(transform().up(), kUp);
  if (points_.size() == 1) return ups_[0];
  size_t segment;
  float u;
  Locate(t, segment, u);
  const glm::vec3 up = SafeNormalize(glm::mix(ups_[segment], ups_[(segment + 1) % points_.size()], u), kUp);
  const glm::vec3 tangent = GetTangent(t);
  // Subtracting the part along the tangent leaves the square part: up (0, 1, 0) with tangent (0,
  // 0.6, 0.8) leaves (0, 0.64, -0.48), normalised to (0, 0.8, -0.6).
  const glm::vec3 square = up - glm::dot(up, tangent) * tangent;
  // Travelling straight along the points' up: any square direction will do.
  const glm::vec3 other = std::abs(tangent.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
  return SafeNormalize(square, glm::normalize(glm::cross(tangent, other)));
}

float BezierSpline::Length() const {
  Refresh();
  return cumulative_.empty() ? 0.f : cumulative_.back();
}

float BezierSpline::TAtFraction(float fraction) const { return TAtDistance(std::clamp(fraction, 0.f, 1.f) * Length()); }

float BezierSpline::TAtDistance(float distance) const {
  Refresh();
  const size_t segments = controls_.size() / 4;
  if (segments == 0 || cumulative_.back() <= 0) return 0;
  const float total = cumulative_.back();
  distance = std::clamp(distance, 0.f, total);
  if (distance >= total) return 1;

  // The table sample at or before `distance`, then Newton's method on the
  // arc length inside that sample (bisection keeps it bracketed).
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
  // upper_bound gives the first entry beyond the distance, so the one before it starts the sample.
  // Entry 40 is segment 1, sample 8, with ua = 0.25.
  const size_t j = std::min(size_t(it - cumulative_.begin()) - 1, cumulative_.size() - 2);
  const size_t segment = j / kSamplesPerSegment;
  const float ua = float(j % kSamplesPerSegment) / kSamplesPerSegment;
  const float ub = ua + 1.f / kSamplesPerSegment;
  const float target = distance - cumulative_[j];
  float lo = ua, hi = ub;
  const float span = cumulative_[j + 1] - cumulative_[j];
  float u = span > 0 ? ua + (ub - ua) * (target / span) : ua;
  for (int i = 0; i < 8; ++i) {
    const float error = ArcWithin(segment, ua, u) - target;
    if (std::abs(error) <= 1e-7f * total) break;
    (error > 0 ? hi : lo) = u;
    const float speed = glm::length(Derivative(segment, u));
    // Without speed there is no Newton step; lo fails the strict test below, which forces a
    // bisection.
    const float next = speed > 1e-12f ? u - error / speed : lo;
    u = next > lo && next < hi ? next : 0.5f * (lo + hi);
  }
  return (float(segment) + u) / float(segments);
}

void BezierSpline::AutoConstructSpline(float smoothness) {
  const auto& points = Points();
  const size_t n = points.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    const bool first = i == 0 && !loop_;
    const bool last = i == n - 1 && !loop_;
    const glm::vec3 p = points[i]->position();
    const glm::vec3 prev = first ? p : points[(i + n - 1) % n]->position();
    const glm::vec3 next = last ? p : points[(i + 1) % n]->position();
    // An open end aims at its one neighbour; inner points along their neighbours' chord.
    const glm::vec3 chord = first ? next - p : last ? p - prev : next - prev;
    // Neighbours at the same place give a zero direction, which puts both controls on the point
    // itself.
    const glm::vec3 dir = SafeNormalize(chord, glm::vec3(0));
    const float ahead = glm::distance(next, p) * smoothness;
    const float behind = glm::distance(p, prev) * smoothness;
    // An open end has no distance on its outer side and borrows the inner one. With anchors at x =
    // 0, 3 and 9 and smoothness 1/3, the middle point's controls land at 2 and 5.
    points[i]->SetFollowingControlPointPosition(p + dir * (last ? behind : ahead));
    points[i]->SetPrecedingControlPointPosition(p - dir * (first ? ahead : behind));
  }
}

}  // namespace platform
