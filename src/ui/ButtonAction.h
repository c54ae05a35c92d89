#pragma once
// ButtonAction: the base of every button component that runs code on click.
// While enabled, a click of `button` calls Execute() (the subclass's
// override); without a button it does nothing.
#include "economy/EventLink.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks {

class ButtonAction : public platform::Component {
 public:
  platform::Ref<platform::Button> button;  // the button whose click runs Execute; optional

  void OnEnable() override;   // registers Execute on the button's click
  void OnDisable() override;  // removes it again

  virtual void Execute() {}  // what a click does; nothing here

 private:
  IdleFramework::EventLink<> clickLink_;
};

}  // namespace oreworks
