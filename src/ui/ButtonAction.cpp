/*
 * Ties the click handler to the component's enabled state, so Execute runs only between OnEnable
 * and OnDisable.
 */
#include "ui/ButtonAction.h"

namespace oreworks {

void ButtonAction::OnEnable() {
  Component::OnEnable();
  if (platform::Button* b = button.Get()) clickLink_.Connect(*b, b->onClick, [this] { Execute(); });
}

void ButtonAction::OnDisable() {
  Component::OnDisable();
  clickLink_.Disconnect();
}

}  // namespace oreworks
