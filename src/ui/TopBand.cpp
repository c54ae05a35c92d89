#include "ui/TopBand.h"

#include "platform/ui.h"

namespace oreworks {

bool TopBand::Landscape() const {
  const platform::Screen& screen = platform::Screen::Of(scene());
  return screen.width > screen.height;
}

void TopBand::Awake() {
  Component::Awake();
  Apply(Landscape());
}

void TopBand::Update() {
  Component::Update();
  const bool landscape = Landscape();
  if (int(landscape) != shown_) Apply(landscape);
}

void TopBand::Apply(bool landscape) {
  shown_ = int(landscape);
  // Against a square reference, match 0 scales by width / side and 1 by
  // height / side: the shorter side on either screen.
  if (platform::CanvasScaler* s = scaler.Get()) s->matchWidthOrHeight = landscape ? 1.f : 0.f;
  if (platform::RectTransform* r = row.Get()) r->SetAnchoredPosition(landscape ? landscapePosition : portraitPosition);
}

}  // namespace oreworks
