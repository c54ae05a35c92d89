#pragma once
// Cubic Bezier splines built from point objects.
//
// A BezierSpline is a component whose direct child objects carry BezierPoint
// components; the points, in child order, are the spline's anchors. Each
// point's world position and rotation come from its own transform; its
// preceding and following control points are offsets in the point's local
// space (so they turn and scale with the point). Between two neighbouring
// points runs one cubic segment:
//   point i -> following control of i -> preceding control of i+1 -> point i+1
// A looped spline adds a segment from the last point back to the first.
//
// The curve parameter t runs over [0, 1] with every segment taking an equal
// share (t = 0.5 on a three-point spline is the middle point), so equal steps
// of t are NOT equal distances; TAtFraction maps a fraction of the arc length
// to t for even spacing (within 0.1 % of the length, far better in practice).
//
// Registration. A point is registered with the spline on its parent object
// while the point is active and enabled: a point created under a spline
// reports it at once, one deactivated, destroyed or moved elsewhere stops.
// The spline notices added, removed, reordered, moved or edited points by
// itself before its next query. Main thread only.
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {

class BezierSpline;

class BezierPoint : public Component {
 public:
  // The spline this point is registered with: the BezierSpline on its parent
  // object while the point is active and enabled; null otherwise.
  BezierSpline* Spline() const;

  glm::vec3 position() const { return transform().position(); }  // world anchor
  glm::quat rotation() const { return transform().rotation(); }  // world; its up is the spline's normal here

  // Control points relative to the point, in its local space (world units at scale 1).
  const glm::vec3& precedingControlPointLocalPosition() const { return preceding_; }
  const glm::vec3& followingControlPointLocalPosition() const { return following_; }
  void SetPrecedingControlPointLocalPosition(const glm::vec3& local);
  void SetFollowingControlPointLocalPosition(const glm::vec3& local);
  // The same in world space.
  glm::vec3 precedingControlPointPosition() const { return transform().TransformPoint(preceding_); }
  glm::vec3 followingControlPointPosition() const { return transform().TransformPoint(following_); }
  void SetPrecedingControlPointPosition(const glm::vec3& world);
  void SetFollowingControlPointPosition(const glm::vec3& world);

  uint64_t editCount() const { return edits_; }  // bumped by every control point change

 private:
  glm::vec3 preceding_{0, 0, -1};  // default: one unit behind along local -Z
  glm::vec3 following_{0, 0, 1};   // default: one unit ahead along local +Z
  uint64_t edits_ = 0;
};

class BezierSpline : public Component {
 public:
  // Closes the curve with a segment from the last point to the first.
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  // The registered points in child order (refreshed on demand). Pointers are
  // valid until the scene next destroys an object; don't keep them.
  const std::vector<BezierPoint*>& Points() const;
  size_t Count() const { return Points().size(); }
  BezierPoint* Point(size_t index) const;  // null past the end
  size_t SegmentCount() const;             // Count() - 1, or Count() when looped with 2+ points

  // Evaluation at a curve parameter t in [0, 1] (clamped; wraps when looped).
  // With no point: this object's position; with one point: that point.
  glm::vec3 GetPoint(float t) const;    // world position
  glm::vec3 GetTangent(float t) const;  // world unit direction of travel; +Z of this object when undefined
  // World unit up at t: the points' up vectors blended along the segment,
  // made square to the tangent. GetTangent and GetNormal give a rotation:
  // LookRotation(GetTangent(t), GetNormal(t)).
  glm::vec3 GetNormal(float t) const;

  // Arc length.
  float Length() const;                     // world units
  float TAtFraction(float fraction) const;  // t where `fraction` (0..1, clamped) of Length() is reached
  float TAtDistance(float distance) const;  // t `distance` world units from the start (clamped)

  // Places every point's control points so the curve passes smoothly through
  // the points: each point's controls lie on the line through it parallel to
  // its neighbours' chord, `smoothness` of the distance to each neighbour
  // away (1/3 gives Catmull-Rom-like curves; straight runs of points stay
  // straight). An open spline's ends aim at their single neighbour.
  void AutoConstructSpline(float smoothness = 1.f / 3.f);

 private:
  static constexpr int kSamplesPerSegment = 32;  // arc-length table resolution

  void Refresh() const;  // re-collects points, controls and the length table when stale
  void Locate(float t, size_t& segment, float& u) const;
  float ArcWithin(size_t segment, float u0, float u1) const;  // length between two segment parameters
  glm::vec3 Derivative(size_t segment, float u) const;

  bool loop_ = false;
  mutable bool built_ = false;
  mutable bool builtLoop_ = false;
  mutable std::vector<BezierPoint*> points_;
  mutable std::vector<BezierPoint*> scratch_;  // the fresh list while checking for staleness
  mutable std::vector<uint64_t> stamps_;       // per point: transform changes and control edits
  mutable std::vector<glm::vec3> controls_;    // 4 world points per segment
  mutable std::vector<glm::vec3> ups_;         // world up of every point
  mutable std::vector<float> cumulative_;      // arc length at each table sample, from 0
};

}  // namespace platform
