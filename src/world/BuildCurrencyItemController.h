#pragma once
// BuildCurrencyItemController: one cost of a construction site's panel (also
// used by the wonder): the currency's icon and the amount still owed.
//
// | call / moment              | effect                                             |
// |----------------------------|----------------------------------------------------|
// | Ammount(the one held)      | nothing                                            |
// | Ammount(another, owner)    | stored, currentAmmount = -1, icon <- its Icon      |
// | Ammount(none)              | stored; the display keeps what it showed           |
// | each frame, one held       | value differs from currentAmmount: label shows     |
// |                            | FormatCoins(value)                                 |
// The item shares the site's own cost entry (not a copy), so the label counts
// down as the site is paid. `owner` is the component that holds the entry:
// once it is gone the item lets go of it.
#include "economy/Ammount.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks {

class BuildCurrencyItemController : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::Image> icon;
  platform::Ref<platform::Text> label;

  // --- run-time ---
  float currentAmmount = -1;  // amount last written to the label; -1 forces a refresh

  const IdleFramework::Ammount* Ammount() const;
  void Ammount(const IdleFramework::Ammount* value, platform::Component* owner = nullptr);

  void Update() override;

 private:
  const IdleFramework::Ammount* ammount_ = nullptr;
  platform::Ref<platform::Component> owner_;
  bool owned_ = false;  // ammount_ came with an owner whose life it follows
};

}  // namespace oreworks
