/*
 * Builds the cheats screen: a canvas of its own with an open button and a centred panel, whose
 * form has rows for money, progress, unlocks, the HUD and, if the world has regions, jumps to
 * them. No presses are handled here; the controls are handed to the CheatsManager on the root
 * object through its fields. The HUD has to be built first, because the parts to toggle are looked
 * up in it by name. The form's children alternate between a label and a cell, so a new row must
 * add both in that order.
 */
#include "content/CheatsBuilder.h"

#include <string>

#include "content/HudBuilder.h"
#include "content/UiParts.h"
#include "persistence/CheatsSaveImplementation.h"
#include "platform/ui.h"
#include "services/CheatsManager.h"
#include "ui/FormLayoutGroup.h"
#include "ui/VerticalBox.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr float kRowHeight = 120;
constexpr float kCaption = 34;

// The value cell of a form row: its controls side by side, as wide as the column.
RectTransform& Cell(Scene& s, std::string_view name, Transform& form) {
  RectTransform& cell = Element(s, name, form);
  auto* row = cell.gameObject().AddComponent<HorizontalLayoutGroup>();
  row->m_Spacing = 12;
  row->m_ChildForceExpandHeight = true;
  auto* size = cell.gameObject().AddComponent<LayoutElement>();
  size->m_PreferredHeight = kRowHeight;
  return cell;
}

void RowLabel(Scene& s, Transform& form, std::string_view text) {
  RectTransform& r = Element(s, text, form);
  AddText(r, text, 44, kInk, TextAnchor::MiddleLeft);
}

Button* CellButton(Scene& s, Transform& cell, std::string_view name, std::string_view caption, glm::vec4 color) {
  RectTransform& r = Element(s, name, cell);
  Button* b = AddButton(r, color);
  RectTransform& text = Element(s, "Caption", r.transform());
  text.Stretch(8, 0, 8, 0);
  Text* label = AddText(text, caption, kCaption, kWhite);
  // Captions can be region names from the world data, so their length is not known here; a long
  // one shrinks from kCaption (34) down to 20 at the least.
  label->overflow = TextOverflow::Shrink;
  label->minFontSize = 20;
  return b;
}

// The field starts at 1000, set without raising its change event, and typing is limited to 12
// characters.
InputField* MoneyField(Scene& s, Transform& cell) {
  RectTransform& r = Element(s, cheats::kMoneyField, cell);
  AddImage(r, "button", kWhite, true);
  auto* field = r.gameObject().AddComponent<InputField>();
  field->characterLimit = 12;
  RectTransform& text = Element(s, "Text", r.transform());
  text.Stretch(20, 0, 20, 0);
  field->textComponent = AddText(text, "", 44, kInk, TextAnchor::MiddleLeft);
  field->SetTextWithoutNotify("1000");
  return field;
}

}  // namespace

CheatsManager* BuildCheats(Scene& s, const WorldData& world, GameObject& hudCanvas) {
  GameObject* root = s.CreateGameObject("Cheats");
  root->SetLayer(Layers::NameToLayer("UI"));
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 50;
  auto* scaler = root->AddComponent<CanvasScaler>();
  // The whole card fits on every screen, landscape included.
  scaler->referenceResolution = {hud::kReferenceWidth, 1200};
  // Expand keeps the canvas at least as large as the reference in both directions. At the
  // reference height of 1200 the centred panel, 880 high, leaves 160 above and below; a taller
  // panel eats into that margin.
  scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  auto* save = root->AddComponent<CheatsSaveImplementation>();
  auto* manager = root->AddComponent<CheatsManager>();
  manager->saveManager = save;
  Transform& top = root->transform();

  // Placed under the root and not under the panel, so the button stays on screen when the panel is
  // switched off.
  manager->openButton =
      CaptionButton(s, cheats::kOpenButton, top, {1, 0.62f}, {-24, 0}, {160, 96}, kGrey, "CHEATS", 30);

  RectTransform& panel = Placed(s, "Panel", top, {0.5f, 0.5f}, {0, 0}, {980, 880});
  AddImage(panel, "panel", kCardTint, true);
  // Despite the field's name this is the panel, not the root that carries the Canvas component.
  // The root also holds the manager and the open button, which would go inactive along with it.
  manager->canvas = &panel.gameObject();
  Label(s, "Title", panel.transform(), {0.5f, 1}, {0, -30}, {700, 110}, "Cheats", 72, kInk);
  manager->closeButton =
      CaptionButton(s, "Cheats Close", panel.transform(), {1, 1}, {24, 24}, {130, 130}, kClose, "X", 70);

  RectTransform& form = Placed(s, "Form", panel.transform(), {0.5f, 1}, {0, -140}, {920, 700});
  auto* layout = form.gameObject().AddComponent<FormLayoutGroup>();
  layout->m_Padding = {10, 10, 10, 10};
  layout->labelWidth = 0.24f;
  layout->horizontalGap = 0.03f;
  layout->verticalGap = 22;
  form.gameObject().AddComponent<VerticalBox>();
  Transform& f = form.transform();

  RowLabel(s, f, "Money");
  RectTransform& money = Cell(s, "Money Row", f);
  manager->moneyToAddField = MoneyField(s, money.transform());
  manager->addMoneyButton = CellButton(s, money.transform(), cheats::kAddMoney, "Add to all", kGo);

  RowLabel(s, f, "Progress");
  RectTransform& progress = Cell(s, "Progress Row", f);
  manager->nextLevelButton = CellButton(s, progress.transform(), "Cheats Next Level", "Next level", kBadge);
  manager->resetButton = CellButton(s, progress.transform(), "Cheats Reset", "Reset game", kClose);

  RowLabel(s, f, "Unlock");
  RectTransform& unlock = Cell(s, "Unlock Row", f);
  manager->unlockTilesButton = CellButton(s, unlock.transform(), "Cheats Tiles", "Tiles", kLevelUp);
  manager->unlockBuildingsButton = CellButton(s, unlock.transform(), "Cheats Buildings", "Buildings", kLevelUp);
  manager->unlockHousesButton = CellButton(s, unlock.transform(), "Cheats Houses", "Houses", kLevelUp);
  manager->unlockBridgesButton = CellButton(s, unlock.transform(), "Cheats Bridges", "Bridges", kLevelUp);

  RowLabel(s, f, "Screen");
  RectTransform& screen = Cell(s, "Screen Row", f);
  manager->uiButton = CellButton(s, screen.transform(), "Cheats Interface", "Hide / show HUD", kGrey);

  // A world without regions gets no row at all, rather than a label beside an empty cell.
  if (!world.regions.empty()) {
    RowLabel(s, f, "Go to");
    RectTransform& regions = Cell(s, "Regions Row", f);
    for (size_t i = 0; i < world.regions.size(); ++i) {
      const RegionData& region = world.regions[i];
      // Numbered from 1, in the order of world.regions: the first region's button is named Cheats
      // Region 1 and its caption starts with "1. ".
      const std::string caption = std::to_string(i + 1) + ". " + region.name;
      CheatsManager::RegionJump jump;
      jump.button = CellButton(s, regions.transform(), "Cheats Region " + std::to_string(i + 1), caption, kBadge);
      // The jump target is the centre of the region's tile, raised by 0.1 on the vertical axis.
      jump.position = world.TileCenter(region.tile) + glm::vec3(0, 0.1f, 0);
      manager->regionButtons.push_back(jump);
    }
  }

  Transform& hud = hudCanvas.transform();
  // A name not found in the HUD is skipped without a message, so renaming one of these parts there
  // silently drops it from the toggle list.
  for (const char* name : {"LevelInfo", hud::kSettingsButton, "Currencies"})
    if (Transform* part = hud.Find(name)) manager->toggleUiObjects.push_back(&part->gameObject());
  return manager;
}

}  // namespace oreworks
