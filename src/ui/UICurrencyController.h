#pragma once
// UICurrencyController: one currency display of the HUD, an icon and the
// formatted amount. It follows its currency's onInvalidate, which fires every
// frame (the validation cycle), and compares before acting:
// | on onInvalidate                       | effect                                      |
// |---------------------------------------|---------------------------------------------|
// | no currency resolved                  | nothing                                     |
// | CurrentAmmount equals currentAmmount  | icon refreshed; label untouched, no punch   |
// | CurrentAmmount changed                | label ← FormatCoins(amount) at once; a scale |
// |                                       | punch of the label starts unless one runs    |
// A change that arrives while a punch runs updates the text but does not
// restart the punch, so a burst of gains punches once.
// The currency is resolved in Awake, which the engine runs when the display
// first becomes active: build displays active (the HUD hides empty ore
// displays itself from the first frame on).
#include <glm/vec3.hpp>

#include <string>

#include "economy/CurrencyController.h"
#include "economy/EventLink.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace IdleFramework {

class UICurrencyController : public platform::Component {
 public:
  // --- configuration (scene) ---
  std::string currencyId;                       // id of the shown currency ("money", "coal", ...)
  platform::Ref<platform::Image> icon;          // shows the currency's Icon
  platform::Ref<platform::Text> label;          // shows the formatted amount
  platform::Ref<platform::GameObject> content;  // the display's content; not read here
  glm::vec3 punchScale{0.4f, 0.4f, 0.4f};       // strength of the label's scale punch
  float punchDuration = 0.35f;                  // tween-clock seconds of the punch

  // --- run-time ---
  platform::Ref<CurrencyController> currency;  // resolved at creation from the level manager's currencies
  float currentAmmount = -1;                   // amount last written to the label
  bool animating = false;                      // a punch is running

  CurrencyController* Currency() const { return currency.Get(); }

  // Resolves the currency (first of IdleManager's Currencies with Id ==
  // currencyId), follows its onInvalidate and runs UpdateState once.
  void Awake() override;
  void UpdateState();  // see the table above

 private:
  void Punch();
  EventLink<> invalidateLink_;
};

}  // namespace IdleFramework
