#pragma once
// SettingsPopup: the settings panel (haptics switch and the like). Its
// contents are UI assets; it adds nothing to the popup base.
#include "ui/PopupController.h"

namespace oreworks {

class SettingsPopup : public PopupController<SettingsPopup> {};

}  // namespace oreworks
