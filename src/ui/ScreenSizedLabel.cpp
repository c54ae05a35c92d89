#include "ui/ScreenSizedLabel.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/camera.h"
#include "platform/ui.h"

namespace oreworks {

namespace {

// How far the part of [lo, hi] inside [0, size] must move to lie wholly inside it; 0 when it
// already does or lies wholly outside.
float SlideInside(float lo, float hi, float size, float margin) {
  if (hi <= 0 || lo >= size) return 0;
  if (hi - lo > size - 2 * margin) return size * 0.5f - (lo + hi) * 0.5f;
  if (lo < margin) return margin - lo;
  if (hi > size - margin) return size - margin - hi;
  return 0;
}

}  // namespace

void ScreenSizedLabel::Start() {
  Component::Start();
  rest_ = transform().localPosition();
}

void ScreenSizedLabel::LateUpdate() {
  Component::LateUpdate();
  if (!text_) text_ = gameObject().GetComponent<platform::WorldText>();
  platform::WorldText* text = text_.Get();
  const platform::Camera* camera = platform::Camera::main(scene());
  if (!text || !camera || camera->orthographic || text->fontSize <= 0) return;
  text->Glyphs();  // laid out again if its text or style changed
  const platform::Transform& view = camera->transform();
  Inputs now{camera,
             view.changeCount(),
             transform().changeCount(),
             text->glyphsVersion(),
             camera->pixelWidth(),
             camera->pixelHeight(),
             camera->fieldOfView,
             camera->nearClipPlane,
             camera->farClipPlane,
             text->fontSize,
             emShare,
             margin,
             extentLeft};
  if (now == placed_) return;
  Place(camera, text);
  now.ownChanges = transform().changeCount();  // what this placement moved is its own doing
  placed_ = now;
}

void ScreenSizedLabel::Place(const platform::Camera* camera, platform::WorldText* text) {
  platform::Transform& t = transform();
  const platform::Transform* parent = t.parent();
  const glm::vec3 at = parent ? parent->TransformPoint(rest_) : rest_;
  const glm::vec3 screen = camera->WorldToScreenPoint(at);
  if (screen.z <= camera->nearClipPlane) return;  // behind the camera
  const float height = float(camera->pixelHeight());
  if (camera->fieldOfView != tanFieldOfView_) {
    tanFieldOfView_ = camera->fieldOfView;
    tanHalfFov_ = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  }
  const float pixelsPerUnit = height / (2 * screen.z * tanHalfFov_);
  const float shorter = float(std::min(camera->pixelWidth(), camera->pixelHeight()));
  const float scale = emShare * shorter / (text->fontSize * pixelsPerUnit);
  if (t.localScale().x != scale) t.SetLocalScale(glm::vec3(scale));

  // The text's box in local units (laid out at scale 1), the coin on its left included.
  if (glyphsSeen_ != text->glyphsVersion()) {
    glyphsSeen_ = text->glyphsVersion();
    boxMin_ = glm::vec2(std::numeric_limits<float>::max());
    boxMax_ = glm::vec2(std::numeric_limits<float>::lowest());
    for (const platform::GlyphQuad& g : text->Glyphs()) {
      boxMin_ = glm::min(boxMin_, g.min);
      boxMax_ = glm::max(boxMax_, g.max);
    }
  }
  glm::vec2 lo = boxMin_, hi = boxMax_;
  if (lo.x > hi.x) return;  // no text
  lo.x = std::min(lo.x, -extentLeft);
  const float k = scale * pixelsPerUnit;  // pixels per local unit
  const float dx = SlideInside(screen.x + lo.x * k, screen.x + hi.x * k, float(camera->pixelWidth()), margin);
  const float dy = SlideInside(screen.y + lo.y * k, screen.y + hi.y * k, height, margin);
  t.SetPosition(dx == 0 && dy == 0 ? at : camera->ScreenToWorldPoint({screen.x + dx, screen.y + dy, screen.z}));
}

}  // namespace oreworks
