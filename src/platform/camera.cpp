/*
 * Computes view and projection matrices, screen conversions and rays for cameras, and moves those
 * cameras by way of virtual cameras with damping, blending and shake. In the LateSystems phase
 * CameraSystem updates its virtual cameras, drops expired impulses, sums the rest into one shake
 * offset and then runs the brains. A brain copies the pose and lens of the winning virtual camera
 * to the Camera on its own object, so it has to run after the virtual cameras. The components
 * share the system's lists of raw pointers, which they join in OnEnable and leave in OnDisable.
 */
#include "platform/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The common critically damped smoothing step (no speed limit), per vector:
// T = max(0.0001, smoothTime), ω = 2/T, and an overshoot lands on the target.
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float dt) {
  const float omega = 2.f / std::max(0.0001f, smoothTime);
  const float x = omega * dt;
  const float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const glm::vec3 change = current - target;
  const glm::vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * k;
  glm::vec3 output = target + (change + temp) * k;
  // A positive dot product means the result lies beyond the target: going from 0 to 10 and landing
  // on 11 gives 10 * 1 > 0. The velocity is cleared so the next step does not carry on past it.
  if (glm::dot(target - current, output - target) > 0) {
    output = target;
    velocity = glm::vec3(0);
  }
  return output;
}

// Flat at both ends: 0.25 maps to about 0.156 and 0.5 to 0.5. The clamp covers the last blend
// frame, where the elapsed time can exceed the duration.
float EaseInOut(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

Lens Mix(const Lens& a, const Lens& b, float w) {
  // The braces fill Lens by position, so the order of these four values matters.
  return {a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w,
          a.orthographicSize + (b.orthographicSize - a.orthographicSize) * w,
          a.nearClipPlane + (b.nearClipPlane - a.nearClipPlane) * w,
          a.farClipPlane + (b.farClipPlane - a.farClipPlane) * w};
}

template <class T, class A>
void EraseOne(std::vector<T*, A>& list, T* item) {
  // Keeps the order of the remaining entries, on which the fallback in Camera::main depends; an
  // item not in the list is ignored.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

// ----------------------------------------------------------------- camera --

void Camera::SetPixelSize(int width, int height) {
  // At least one pixel each way, so the divisions in ScreenToWorldPoint stay defined for a window
  // of size zero.
  pixelWidth_ = std::max(1, width);
  pixelHeight_ = std::max(1, height);
}

const Camera::ViewCache& Camera::View() const {
  const Transform& t = transform();
  // The transform's change count serves as the cache key. The inverse is merely marked stale here
  // and computed when InverseView next needs it.
  if (view_.transformChange != t.changeCount()) {
    const glm::vec3 eye = t.position();
    view_.view = glm::lookAtLH(eye, eye + t.forward(), t.up());
    view_.hasInverse = false;
    view_.transformChange = t.changeCount();
  }
  return view_;
}

const glm::mat4& Camera::InverseView() const {
  // Has to come first: it refreshes the view and clears hasInverse after a move, without which an
  // old inverse would be returned.
  View();
  if (!view_.hasInverse) {
    view_.inverse = glm::inverse(view_.view);
    view_.hasInverse = true;
  }
  return view_.inverse;
}

const glm::mat4& Camera::Projection() const {
  ProjectionCache& p = projection_;
  const float a = aspect();
  // The lens values are plain members that a brain writes directly, so a change is found by
  // comparing them with the values used last time.
  if (!p.made || p.orthographic != orthographic || p.fieldOfView != fieldOfView ||
      p.orthographicSize != orthographicSize || p.nearClipPlane != nearClipPlane || p.farClipPlane != farClipPlane ||
      p.aspect != a) {
    if (orthographic) {
      // orthographicSize is half the visible height: a size of 5 at an aspect of 2 shows 10 units
      // by 20.
      const float h = orthographicSize;
      const float w = h * a;
      p.projection = glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    } else {
      p.projection = glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
    }
    p = {true, orthographic, fieldOfView, orthographicSize, nearClipPlane, farClipPlane, a, p.projection};
  }
  return p.projection;
}

glm::mat4 Camera::ViewMatrix() const { return View().view; }

glm::mat4 Camera::ProjectionMatrix() const { return Projection(); }

// Returns pixels with y growing upward, and in z the depth along the view direction in world
// units. The depth is negative behind the camera, where x and y still come out as numbers, so
// callers should check z.
glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 eye = View().view * glm::vec4(world, 1);
  glm::vec4 clip = Projection() * eye;
  // A point on the camera's own plane has no projection; nudge it so the
  // result stays finite (it lies far off screen either way).
  if (std::abs(clip.w) < 1e-6f) clip.w = clip.w < 0 ? -1e-6f : 1e-6f;
  const float ndcX = clip.x / clip.w;
  const float ndcY = clip.y / clip.w;
  return {(ndcX * 0.5f + 0.5f) * float(pixelWidth_), (ndcY * 0.5f + 0.5f) * float(pixelHeight_), eye.z};
}

// Undoes WorldToScreenPoint when given the same depth in z. In perspective the visible half height
// grows with depth: at 60 degrees and depth 10 it is about 5.77. At depth 0 every pixel gives the
// camera's position.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const float ndcX = screen.x / float(pixelWidth_) * 2.f - 1.f;
  const float ndcY = screen.y / float(pixelHeight_) * 2.f - 1.f;
  const float halfHeight = orthographic ? orthographicSize : screen.z * std::tan(glm::radians(fieldOfView) * 0.5f);
  const glm::vec3 eye{ndcX * halfHeight * aspect(), ndcY * halfHeight, screen.z};
  return glm::vec3(InverseView() * glm::vec4(eye, 1));
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec3 nearPoint = ScreenToWorldPoint({screen, nearClipPlane});
  if (orthographic) return {nearPoint, transform().forward()};
  // A second point under the same pixel, one unit deeper, gives the direction; the ray itself
  // starts on the near plane.
  const glm::vec3 farPoint = ScreenToWorldPoint({screen, nearClipPlane + 1.f});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

// Cameras are searched in the order they were enabled. Without a tagged one the first enabled
// camera serves, and without any the result is null.
Camera* Camera::main(const Scene& scene) {
  const CameraSystem* system = scene.FindSystem<CameraSystem>();
  if (!system) return nullptr;
  for (Camera* c : system->cameras_)
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return system->cameras_.empty() ? nullptr : system->cameras_.front();
}

void Camera::OnEnable() {
  Component::OnEnable();
  scene().GetSystem<CameraSystem>().cameras_.push_back(this);
}

void Camera::OnDisable() {
  Component::OnDisable();
  if (auto* system = scene().FindSystem<CameraSystem>()) EraseOne(system->cameras_, this);
}

// ---------------------------------------------------------- virtual camera --

bool VirtualCamera::IsLive() const {
  const CameraSystem* system = scene().FindSystem<CameraSystem>();
  if (!system) return false;
  // Reflects the last brain update, so a camera just enabled is not live yet. During a blend the
  // incoming camera counts as live and the outgoing one does not.
  return std::any_of(system->brains_.begin(), system->brains_.end(),
                     [this](const CameraBrain* b) { return b->live_.Get() == this; });
}

void VirtualCamera::UpdateState(float dt) {
  Transform& own = transform();
  GameObject* followTarget = follow.Get();
  // The offset is added along world axes and does not turn with the target. Without a target the
  // camera stays where its transform is.
  const glm::vec3 desired = followTarget ? followTarget->transform().position() + followOffset : own.position();
  if (hasState_ && followTarget && followDamping > 0) {
    statePosition_ = SmoothDamp(statePosition_, desired, followVelocity_, followDamping, dt);
  } else {
    // Clearing the velocity keeps a later damped follow from starting with old speed.
    statePosition_ = desired;
    followVelocity_ = glm::vec3(0);
  }

  GameObject* aimTarget = lookAt.Get();
  if (aimTarget) {
    const glm::vec3 aim = aimTarget->transform().position() + lookAtOffset;
    if (hasState_ && lookAtDamping > 0) {
      aimPoint_ = SmoothDamp(aimPoint_, aim, aimVelocity_, lookAtDamping, dt);
    } else {
      aimPoint_ = aim;
      aimVelocity_ = glm::vec3(0);
    }
    // Uses the position computed above, so the aim matches where the camera stands in this frame.
    stateRotation_ = LookRotation(aimPoint_ - statePosition_);
  } else {
    stateRotation_ = own.rotation();
  }
  // Set after both parts, since each reads it to decide between jumping and damping.
  hasState_ = true;
  own.SetPositionAndRotation(statePosition_, stateRotation_);
}

void VirtualCamera::OnEnable() {
  Component::OnEnable();
  CameraSystem& system = scene().GetSystem<CameraSystem>();
  // Grows with every enable, so a camera enabled again wins over others of equal priority in
  // PickLive.
  enableSequence_ = system.nextEnableSequence_++;
  // Makes the first update jump to the target instead of gliding from an old pose.
  hasState_ = false;
  system.virtualCameras_.push_back(this);
}

void VirtualCamera::OnDisable() {
  Component::OnDisable();
  if (auto* system = scene().FindSystem<CameraSystem>()) EraseOne(system->virtualCameras_, this);
}

// ------------------------------------------------------------------- brain --

void CameraBrain::UpdateBrain(float dt, const glm::vec3& shake) {
  Camera* camera = GetComponent<Camera>();
  VirtualCamera* pick = scene().GetSystem<CameraSystem>().PickLive();
  if (!camera || !pick) {
    // Nothing is written to the camera, which keeps its last pose; with hasOutput_ cleared, the
    // next virtual camera cuts in without a blend.
    live_.Reset();
    hasOutput_ = false;
    blendDuration_ = 0;
    return;
  }
  if (pick != live_.Get()) {
    // A change while something was driving the camera blends from what was
    // shown (also mid-blend); the first camera to go live cuts in.
    if (hasOutput_ && defaultBlend > 0) {
      fromPosition_ = outPosition_;
      fromRotation_ = outRotation_;
      fromLens_ = outLens_;
      blendElapsed_ = 0;
      blendDuration_ = defaultBlend;
    } else {
      blendDuration_ = 0;
    }
    live_ = pick;
  }

  // Read anew every frame, so a blend heads for the incoming camera's current pose even while it
  // moves.
  outPosition_ = pick->statePosition();
  outRotation_ = pick->stateRotation();
  outLens_ = pick->lens;
  if (blendDuration_ > 0) {
    // The first frame of a blend already counts: with dt 0.1 and a blend of 0.5 s the weight is
    // 0.104.
    blendElapsed_ += dt;
    const float w = EaseInOut(blendElapsed_ / blendDuration_);
    outPosition_ = glm::mix(fromPosition_, outPosition_, w);
    outRotation_ = glm::slerp(fromRotation_, outRotation_, w);
    outLens_ = Mix(fromLens_, outLens_, w);
    // The weight has reached 1 by now, so ending the blend causes no jump.
    if (blendElapsed_ >= blendDuration_) blendDuration_ = 0;
  }
  hasOutput_ = true;

  // Shake goes into the transform but not into outPosition_, so a blend that starts later does not
  // begin from a shaken position.
  camera->transform().SetPositionAndRotation(outPosition_ + shake, outRotation_);
  camera->fieldOfView = outLens_.fieldOfView;
  camera->orthographicSize = outLens_.orthographicSize;
  camera->nearClipPlane = outLens_.nearClipPlane;
  camera->farClipPlane = outLens_.farClipPlane;
}

void CameraBrain::OnEnable() {
  Component::OnEnable();
  hasOutput_ = false;
  blendDuration_ = 0;
  live_.Reset();
  scene().GetSystem<CameraSystem>().brains_.push_back(this);
}

void CameraBrain::OnDisable() {
  Component::OnDisable();
  if (auto* system = scene().FindSystem<CameraSystem>()) EraseOne(system->brains_, this);
}

// ----------------------------------------------------------------- impulse --

void CameraImpulseSource::GenerateImpulse(float strength) {
  GenerateImpulseAt(transform().position(), defaultVelocity * strength);
}

void CameraImpulseSource::GenerateImpulseAt(const glm::vec3& position, const glm::vec3& velocity) {
  // Also keeps a zero duration away from the division in ShakeOffset.
  if (duration <= 0) return;
  scene().GetSystem<CameraSystem>().AddImpulse(
      {velocity * amplitude, scene().time().time, frequency, duration, position, velocity});
}

// ------------------------------------------------------------------ system --

void CameraSystem::AddImpulse(const Impulse& impulse) { impulses_.push_back(impulse); }

glm::vec3 CameraSystem::ShakeOffset() const {
  constexpr float kTwoPi = 6.2831853f;
  const double now = scene_.time().time;
  glm::vec3 sum(0);
  for (const Impulse& i : impulses_) {
    // Subtracts in double before narrowing, so short times stay exact late in a long session.
    const float t = float(now - i.start);
    if (t < 0 || t >= i.duration) continue;
    // Squared below, so the shake is down to a quarter halfway through. The impulse's position is
    // not used: distance does not weaken it.
    const float fade = 1.f - t / i.duration;
    const float phase = kTwoPi * i.frequency * t;
    // Three axes out of step so a diagonal impulse wobbles instead of sliding on a line.
    const glm::vec3 wave{std::sin(phase), std::sin(phase * 1.31f + 1.7f), std::sin(phase * 0.77f + 0.6f)};
    sum += i.velocity * wave * (fade * fade);
  }
  return sum;
}

// Highest priority wins and the latest enabled breaks a tie; null when no virtual camera is
// enabled.
VirtualCamera* CameraSystem::PickLive() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : virtualCameras_) {
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->enableSequence_ > best->enableSequence_))
      best = v;
  }
  return best;
}

void CameraSystem::OnPhase(ScenePhase phase) {
  if (phase != ScenePhase::LateSystems) return;
  const float dt = scene_.time().deltaTime;
  for (VirtualCamera* v : virtualCameras_) v->UpdateState(dt);
  const double now = scene_.time().time;
  // Expired impulses go before the sum is taken, which keeps the list from growing without end.
  std::erase_if(impulses_, [now](const Impulse& i) { return now - i.start >= i.duration; });
  const glm::vec3 shake = ShakeOffset();
  for (CameraBrain* b : brains_) b->UpdateBrain(dt, shake);
}

}  // namespace platform
