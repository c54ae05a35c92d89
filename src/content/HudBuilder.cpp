/*
 * Builds the player's interface under one canvas object and wires it to the economy. The small
 * build functions create rectangles, images and labels and return the pointers that matter;
 * BuildHud passes these to the components on the canvas and to the Hud it returns. Later siblings
 * draw over earlier ones, so the calls in BuildHud run from the bottom layer (joystick, arrow) to
 * the top one (popups, notice, fast-forward badge). The economy must be built first, because the
 * upgrade rows and the interface manager keep its pointers.
 */
#include "content/HudBuilder.h"

#include "content/Shapes.h"
#include "content/UiParts.h"

#include <string>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "player/TapToFastForward.h"
#include "ui/AdaptivePanel.h"
#include "ui/FastForwardBadge.h"
#include "ui/FeedbackBurst.h"
#include "ui/HapticsToggleButton.h"
#include "ui/InterfaceManager.h"
#include "ui/LevelUpPopup.h"
#include "ui/NoticeBanner.h"
#include "ui/PlayerUpgradeButton.h"
#include "ui/Pulse.h"
#include "ui/SettingsPopup.h"
#include "ui/SoundToggleButton.h"
#include "ui/StorageCapacityUpgradeButton.h"
#include "ui/StoragePopup.h"
#include "ui/TopBand.h"
#include "ui/UICurrencyController.h"
#include "ui/UnlockableButtonBehaviour.h"
#include "ui/WorkerUpgradeButton.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kArrow{1.0f, 0.78f, 0.15f, 1};
constexpr glm::vec4 kArrowRim{0.35f, 0.18f, 0.02f, 0.85f};
// The badges of the three worker slots, in the colours of the workers' shirts.
constexpr glm::vec4 kWorkerBadges[3] = {{0.25f, 0.62f, 0.30f, 1}, {0.88f, 0.66f, 0.12f, 1}, {0.55f, 0.35f, 0.75f, 1}};

// --- HUD parts ---------------------------------------------------------------

struct Joystick {
  // Nested, root over ring over knob: moving the root carries the whole stick, and the knob's
  // position is relative to the ring's centre.
  RectTransform* root;
  RectTransform* ring;
  RectTransform* knob;
};

Joystick BuildJoystick(Scene& s, const WorldData& world, Transform& canvas) {
  RectTransform& root = Placed(s, "Joystick", canvas, {0.5f, 0.5f}, {0, -560}, {10, 10});
  // The ring's diameter is twice the world's joystick radius, so what is drawn follows the data. A
  // radius of 100 gives a ring of 200 and a knob of 90.
  const float size = world.player.joystickRadius * 2;
  RectTransform& ring = Placed(s, "Ring", root.transform(), {0.5f, 0.5f}, {0, 0}, {size, size});
  AddImage(ring, "joystick_ring", {1, 1, 1, 0.45f});
  RectTransform& knob = Placed(s, "Knob", ring.transform(), {0.5f, 0.5f}, {0, 0}, {size * 0.45f, size * 0.45f});
  AddImage(knob, "joystick_knob", {1, 1, 1, 0.8f});
  return {&root, &ring, &knob};
}

// The guide's arrow: drawn along +X (the sprite points up, turned a quarter
// to the right) with its tip a little short of the root, so the guide can
// turn the root towards its target and bob the middle part along X.
GameObject* BuildGuideArrow(Scene& s, Transform& canvas) {
  RectTransform& root = Placed(s, hud::kGuideArrow, canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
  RectTransform& bob = Placed(s, "Bob", root.transform(), {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Shape and rim are both centred half a sprite behind the root. The shape's box spans -150 to 0
  // along X, and the rim, 22 larger, spans -161 to 11, which leaves an even border of 11 units.
  constexpr float kSize = 150;
  // A dark rim around the arrow keeps it readable on sand, grass and sky alike.
  RectTransform& rim = Placed(s, "Rim", bob.transform(), {0.5f, 0.5f}, {-kSize * 0.5f, 0}, {kSize + 22, kSize + 22});
  rim.transform().SetLocalEulerAngles({0, 0, -90});
  AddImage(rim, "arrow", kArrowRim);
  RectTransform& shape = Placed(s, "Shape", bob.transform(), {0.5f, 0.5f}, {-kSize * 0.5f, 0}, {kSize, kSize});
  shape.transform().SetLocalEulerAngles({0, 0, -90});
  AddImage(shape, "arrow", kArrow);
  // Built switched off; the arrow appears when the holder of Hud::guideArrow activates this root.
  root.gameObject().SetActive(false);
  return &root.gameObject();
}

// What BuildHud needs from the top band: the badge goes to the feedback burst, the rest to the
// interface manager.
struct LevelArea {
  GameObject* info;
  GameObject* badge;
  Text* level;
  Image* fill;
  Text* progress;
  Button* levelUp;
  Button* settings;
};

// The top band's measures (canvas units: a portrait phone is 1080 wide, a
// landscape one 1080 tall).
constexpr float kMargin = 32;
constexpr float kLevelHeight = 128;
constexpr float kLevelWidth = 600;
constexpr float kRowHeight = 96;
constexpr float kRowGap = 16;
// 32 + 128 = 160. Changing the margin or the level height stops the build until
// hud::kLandscapeBandDepth is changed to match.
static_assert(kMargin + kLevelHeight == hud::kLandscapeBandDepth, "the band's depth the camera leaves to the HUD");

LevelArea BuildTop(Scene& s, Transform& canvas) {
  LevelArea a{};
  RectTransform& info = Placed(s, "LevelInfo", canvas, {0, 1}, {kMargin, -kMargin}, {kLevelWidth, kLevelHeight});
  a.info = &info.gameObject();
  // The bar begins at 100 while the badge, made later and so drawn over it, covers 0 to 128. The
  // badge therefore hides the bar's first 28 units, and the text's left inset of 40 (140 from the
  // info's edge) keeps the numbers clear of it.
  RectTransform& bar = Placed(s, "XP Bar", info.transform(), {0, 0.5f}, {100, 0}, {kLevelWidth - 100, 64});
  AddImage(bar, "button", kPanelTint);
  RectTransform& fill = Element(s, "Fill", bar.transform());
  fill.Stretch(10, 10, 10, 10);
  a.fill = AddImage(fill, "white", kXpFill);
  // A Filled image shows the fraction given by fillAmount, from one side to the other, so progress
  // changes a number and not the rectangle's size. It starts empty at 0.
  a.fill->type = Image::Type::Filled;
  a.fill->fillMethod = Image::FillMethod::Horizontal;
  a.fill->fillAmount = 0;
  RectTransform& xpText = Element(s, "XP Text", bar.transform());
  xpText.Stretch(40, 0, 10, 0);
  a.progress = AddText(xpText, "0/0", 38, kWhite);
  RectTransform& badge = Placed(s, "Badge", info.transform(), {0, 0.5f}, {0, 0}, {kLevelHeight, kLevelHeight});
  AddImage(badge, "button", kBadge);
  a.badge = &badge.gameObject();
  RectTransform& star = Placed(s, "Star", badge.transform(), {0.5f, 1}, {0, 20}, {60, 60});
  AddImage(star, "xp_star", kXpFill);
  RectTransform& level = Element(s, "Level", badge.transform());
  level.Stretch(0, 6, 0, 0);
  a.level = AddText(level, "1", 72, kWhite);

  // Shares the corner and height of LevelInfo and is made after it, so where both are active the
  // button covers the first 480 of its 600 units. Its parent is the canvas, not LevelInfo, so
  // hiding the level info does not hide the button.
  a.levelUp = CaptionButton(s, hud::kLevelUpButton, canvas, {0, 1}, {kMargin, -kMargin}, {480, kLevelHeight}, kLevelUp,
                            "LEVEL UP!", 60);
  RectTransform& gear = Placed(s, hud::kSettingsButton, canvas, {1, 1}, {-kMargin, -kMargin}, {124, 124});
  a.settings = AddButton(gear, kGrey);
  RectTransform& icon = Placed(s, "Gear", gear.transform(), {0.5f, 0.5f}, {0, 0}, {88, 88});
  AddImage(icon, "gear", kWhite);
  return a;
}

// One currency row: a translucent pill with the icon and the amount.
struct CurrencyRow {
  GameObject* row;
  Image* icon;
  Text* label;
};

// Money's pill is wider; each amount shrinks to fit its pill rather than run out of it.
CurrencyRow BuildCurrencyRow(Scene& s, const CurrencyData& c, Transform& column, bool money) {
  const glm::vec2 size = money ? glm::vec2(260, kRowHeight) : glm::vec2(170, kRowHeight);
  RectTransform& row = Placed(s, c.title, column, {0, 1}, {0, 0}, size);
  AddImage(row, "button", kPanelTint);
  const float iconSize = money ? 72.f : 60.f;
  RectTransform& icon = Placed(s, "Icon", row.transform(), {0, 0.5f}, {10, 0}, {iconSize, iconSize});
  Image* image = AddImage(icon, c.icon, kWhite);
  RectTransform& label = Element(s, money ? hud::kMoneyLabel : "Label", row.transform());
  // The label starts 8 units after the icon, which itself starts at 10. Money keeps 260 - 90 - 12
  // = 158 units for its amount, another currency 170 - 78 - 12 = 80; longer amounts shrink, down
  // to size 24.
  label.Stretch(iconSize + 18, 0, 12, 0);
  Text* text = AddText(label, "0", money ? 56 : 46, kWhite, TextAnchor::MiddleLeft);
  text->overflow = TextOverflow::Shrink;
  text->minFontSize = 24;
  return {&row.gameObject(), image, text};
}

// The display is tied to its currency by id, not by a pointer to the controller, so the id must be
// the one the economy was built with. Its content is the whole pill, background included.
IdleFramework::UICurrencyController* AddDisplay(const CurrencyRow& row, const std::string& id) {
  auto* display = row.row->AddComponent<IdleFramework::UICurrencyController>();
  display->currencyId = id;
  display->icon = row.icon;
  display->label = row.label;
  display->content = row.row;
  return display;
}

// The icon that flies between the world and a currency display.
Prefab CurrencyParticlePrefab() {
  // The lambda captures nothing, so it may run long after this function has returned. It sets the
  // UI layer itself because the object is made later, outside BuildHud's own set-up of the canvas.
  return {"CurrencyParticle", [](Scene& s, Transform* parent) {
            GameObject* go = s.CreateGameObject("CurrencyParticle", parent);
            go->SetLayer(Layers::NameToLayer("UI"));
            RectTransform& r = RectTransform::Of(*go);
            r.SetSizeDelta({86, 86});
            AddImage(r, "coin", kWhite);
            return go;
          }};
}

// --- popups -----------------------------------------------------------------

// The full-screen overlay group and a panel: centred over a dim backdrop that
// takes every touch (a modal popup), or, without `modal`, an AdaptivePanel
// at the edge of the screen that leaves the rest to the joystick.
template <class Popup>
Popup* BuildPopupFrame(Scene& s, std::string_view name, Transform& canvas, glm::vec2 panelSize, std::string_view title,
                       std::string_view closeName, RectTransform*& panelOut, bool modal = true) {
  // Three levels with separate jobs: the root carries the CanvasGroup and the Popup component,
  // Content is what gets switched on and off, and Panel is the visible card. The card comes back
  // through panelOut so that the caller can add its rows to it.
  RectTransform& root = Element(s, name, canvas);
  root.Stretch();
  auto* group = root.gameObject().AddComponent<CanvasGroup>();
  // The popup itself always stays active (hidden is alpha 0); its content is
  // switched on when a show begins and off when a hide has ended, so a
  // hidden popup costs the UI pass nothing.
  RectTransform& content = Element(s, "Content", root.transform());
  content.Stretch();
  if (modal) {
    // Made before the panel so that it lies behind it: touches beside the card stop here, while
    // the card's own buttons stay in reach.
    RectTransform& backdrop = Element(s, "Backdrop", content.transform());
    backdrop.Stretch();
    AddImage(backdrop, "white", {0.02f, 0.04f, 0.10f, 0.6f}, true);
  }
  RectTransform& panel = Placed(s, "Panel", content.transform(), {0.5f, 0.5f}, {0, 0}, panelSize);
  // Fitted to the screen: a landscape phone's canvas is only 1080 units tall.
  panel.gameObject().AddComponent<AdaptivePanel>()->centred = modal;
  AddImage(panel, "panel", kCardTint, true);
  // 200 units narrower than the card, which leaves 100 on either side so that a long title keeps
  // away from the close button.
  Label(s, "Title", panel.transform(), {0.5f, 1}, {0, -40}, {panelSize.x - 200, 120}, title, 84, kInk);
  // The positive offset pushes the button 24 units beyond the card's top right corner, so it
  // overhangs the edge and takes less room from the title.
  Button* close = CaptionButton(s, closeName, panel.transform(), {1, 1}, {24, 24}, {130, 130}, kClose, "X", 70);
  auto* popup = root.gameObject().AddComponent<Popup>();
  popup->overlay = group;
  popup->closeButton = close;
  // The listeners outlive this call, so they hold a Ref by value and test it: a show or hide after
  // the content has been destroyed then does nothing.
  const Ref<GameObject> shown(&content.gameObject());
  popup->onShow.AddListener([shown] {
    if (shown) shown->SetActive(true);
  });
  popup->onHide.AddListener([shown] {
    if (shown) shown->SetActive(false);
  });
  // Off until the first show. The callers add their rows after this point, so those rows are
  // created under an inactive parent.
  content.gameObject().SetActive(false);
  panelOut = &panel;
  return popup;
}

// One row of the level-up popup: icon, title, level, value, increment and the buy button.
void BuildUpgradeRow(Scene& s, Transform& panel, float y, const UpgradeData& data,
                     IdleFramework::UpgradeController* upgrade, IdleFramework::UpgradeModifierController* modifier,
                     std::string_view buttonName, FeedbackBurst& feedback) {
  // y is measured down from the card's top edge, so callers pass negative values.
  RectTransform& row = Placed(s, data.title, panel, {0.5f, 1}, {0, y}, {860, 240});
  AddImage(row, "button", {1, 1, 1, 0.75f});
  RectTransform& icon = Placed(s, "Icon", row.transform(), {0, 0.5f}, {24, 0}, {150, 150});
  AddImage(icon, "button", kBadge);
  RectTransform& glyph = Placed(s, "Glyph", icon.transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
  // An upgrade without an icon name gets the star, so the badge is not left blank.
  AddImage(glyph, data.icon.empty() ? "xp_star" : data.icon, kWhite);
  Label(s, "Title", row.transform(), {0, 1}, {196, -16}, {370, 64}, data.title, 44, kInk, TextAnchor::MiddleLeft);
  // What a level of it does, in words.
  Text* what = Label(s, "Description", row.transform(), {0, 1}, {196, -80}, {380, 56}, data.description, 36,
                     Shade(kInk, 2.2f), TextAnchor::MiddleLeft);
  what->overflow = TextOverflow::Shrink;
  what->minFontSize = 22;
  // This text and the two below are starting values; the labels are handed to the
  // PlayerUpgradeButton further down, together with the upgrade and modifier they describe.
  Text* level =
      Label(s, "Level", row.transform(), {0, 0}, {196, 22}, {100, 60}, "Lv.1", 38, kInk, TextAnchor::MiddleLeft);
  Text* value =
      Label(s, "Value", row.transform(), {0, 0}, {300, 22}, {140, 64}, "100%", 50, kBadge, TextAnchor::MiddleLeft);
  Text* percent =
      Label(s, "Increment", row.transform(), {0, 0}, {444, 22}, {140, 60}, "(+10%)", 36, kGo, TextAnchor::MiddleLeft);

  RectTransform& buy = Placed(s, buttonName, row.transform(), {1, 0.5f}, {-24, 0}, {250, 150});
  Button* button = AddButton(buy, kGo);
  RectTransform& coin = Placed(s, "Coin", buy.transform(), {0, 0.5f}, {18, 0}, {66, 66});
  AddImage(coin, "coin", kWhite);
  RectTransform& priceRect = Element(s, "Price", buy.transform());
  // The coin ends at 18 + 66 = 84, so the price starts at 90 and does not run under it.
  priceRect.Stretch(90, 0, 12, 0);
  Text* price = AddText(priceRect, "0", 56, kWhite);

  auto* buyer = buy.gameObject().AddComponent<PlayerUpgradeButton>();
  buyer->button = button;
  buyer->upgrade = upgrade;
  buyer->modifier = modifier;
  // The data decides how the value reads: as a percentage, or as a plain number for upgrades where
  // a percentage would say little.
  buyer->valueType =
      data.showAsPercent ? PlayerUpgradeButton::ValueType::Percent : PlayerUpgradeButton::ValueType::Value;
  buyer->priceLabel = price;
  buyer->levelLabel = level;
  buyer->valueLabel = value;
  buyer->percentLabel = percent;
  // A purchase bursts at its button and says what it did.
  if (upgrade)
    upgrade->onUpgrade.AddListener(
        [fx = Ref<FeedbackBurst>(&feedback), at = Ref<GameObject>(&buy.gameObject()),
         text = data.description.empty() ? data.title : data.description](IdleFramework::UpgradeController&) {
          // The listener belongs to the upgrade, not to the HUD, so either object may be gone when
          // a purchase fires and both are tested. The text was copied when the listener was added:
          // the description, or the title if that is empty.
          if (fx && at) fx->Play(at->transform(), text);
        });
}

// The rows' purchase listeners keep a reference to `feedback`, so the burst component must exist
// before this is called.
LevelUpPopup* BuildLevelUpPopup(Scene& s, const WorldData& world, const Economy& economy, Transform& canvas,
                                FeedbackBurst& feedback) {
  RectTransform* panel = nullptr;
  auto* popup =
      BuildPopupFrame<LevelUpPopup>(s, "LevelUpPopup", canvas, {940, 1120}, "LEVEL UP!", hud::kLevelUpClose, panel);
  Label(s, "Subtitle", panel->transform(), {0.5f, 1}, {0, -150}, {800, 70}, "Choose one upgrade", 46,
        Shade(kInk, 2.5f));
  // The rows are 240 tall and set 270 apart, which leaves gaps of 30. The third runs from -790 to
  // -1030 and ends 90 above the bottom of the 1120 card; a fourth would not fit without a taller
  // card.
  BuildUpgradeRow(s, panel->transform(), -250, world.walkingSpeed, economy.walkingSpeed, economy.walkingSpeedModifier,
                  hud::kUpgradeWalking, feedback);
  BuildUpgradeRow(s, panel->transform(), -520, world.miningSpeed, economy.miningSpeed, economy.miningSpeedModifier,
                  hud::kUpgradeMining, feedback);
  BuildUpgradeRow(s, panel->transform(), -790, world.miningProwess, economy.miningProwess,
                  economy.miningProwessModifier, hud::kUpgradeProwess, feedback);
  return popup;
}

// The buy button of a storage row at its right end, with its price label;
// `caption` (may be empty) sits above the price.
struct BuyButton {
  Button* button;
  RectTransform* rect;
};

// Makes the bare button with no text on it; PriceOn lays the price over it as a separate object.
BuyButton BuildBuyButton(Scene& s, std::string_view name, Transform& row) {
  RectTransform& buy = Placed(s, name, row, {1, 0.5f}, {-20, 0}, {250, 124});
  Button* button = AddButton(buy, kGo);
  return {button, &buy};
}

// Uses the same anchor, offset and size as BuildBuyButton, so the price falls exactly on the
// button; change both together. Keeping it apart from the button lets a worker row hold two
// prices, one per state, over a single button. Returns the price label for the caller to wire up.
Text* PriceOn(Scene& s, Transform& parent, std::string_view caption) {
  RectTransform& area = Placed(s, "PriceArea", parent, {1, 0.5f}, {-20, 0}, {250, 124});
  if (!caption.empty()) Label(s, "Caption", area.transform(), {0.5f, 1}, {0, -6}, {240, 50}, caption, 38, kWhite);
  // A caption takes the top of the area, so the coin moves down by 18. The price loses 36 at its
  // top, which lowers its centre by the same 18, and the two stay level.
  RectTransform& coin = Placed(s, "Coin", area.transform(), {0, 0.5f}, {18, caption.empty() ? 0.f : -18.f}, {58, 58});
  AddImage(coin, "coin", kWhite);
  RectTransform& price = Element(s, "Price", area.transform());
  price.Stretch(84, 0, 10, caption.empty() ? 0.f : 36.f);
  return AddText(price, "0", 50, kWhite);
}

// `index` counts from 0 but names count from 1: index 0 builds "Worker 1" and a button whose name
// is the prefix followed by "1". The finished component is returned through `out`.
void BuildWorkerRow(Scene& s, Transform& panel, float y, int index, WorkerUpgradeButton*& out) {
  const std::string number = std::to_string(index + 1);
  RectTransform& row = Placed(s, "Worker " + number, panel, {0.5f, 1}, {0, y}, {920, 150});
  AddImage(row, "button", {1, 1, 1, 0.75f});
  RectTransform& badge = Placed(s, "Badge", row.transform(), {0, 0.5f}, {20, 0}, {110, 110});
  // The modulo keeps the index within the three colours, so a fourth row would reuse the first
  // one.
  AddImage(badge, "button", kWorkerBadges[index % 3]);
  Label(s, "Number", badge.transform(), {0.5f, 0.5f}, {0, 0}, {110, 110}, number, 60, kWhite);
  Label(s, "Title", row.transform(), {0, 1}, {150, -14}, {340, 60}, "Worker " + number, 44, kInk,
        TextAnchor::MiddleLeft);
  // Made before the two states below, so that whichever price is showing draws over the button.
  // The button belongs to the row itself and stays when the state changes.
  const BuyButton buy = BuildBuyButton(s, std::string(hud::kStorageWorkerPrefix) + number, row.transform());

  // The unlocked and locked states both fill the whole row and are meant to be shown one at a
  // time; together their texts would overlap.
  RectTransform& unlocked = Element(s, "Unlocked", row.transform());
  unlocked.Stretch();
  Text* level =
      Label(s, "Level", unlocked.transform(), {0, 0}, {150, 16}, {120, 60}, "Lv.1", 40, kInk, TextAnchor::MiddleLeft);
  Text* value =
      Label(s, "Value", unlocked.transform(), {0, 0}, {280, 16}, {150, 60}, "100%", 48, kBadge, TextAnchor::MiddleLeft);
  Text* increment = Label(s, "Increment", unlocked.transform(), {0, 0}, {440, 16}, {170, 60}, "(+10%)", 40, kGo,
                          TextAnchor::MiddleLeft);
  Text* unlockedPrice = PriceOn(s, unlocked.transform(), "");

  RectTransform& locked = Element(s, "Locked", row.transform());
  locked.Stretch();
  RectTransform& lock = Placed(s, "Lock", locked.transform(), {0, 0}, {150, 14}, {56, 56});
  AddImage(lock, "lock", kGrey);
  Label(s, "Hint", locked.transform(), {0, 0}, {216, 14}, {380, 60}, "Not hired yet", 38, kGrey,
        TextAnchor::MiddleLeft);
  Text* lockedPrice = PriceOn(s, locked.transform(), "HIRE");

  // Holds the two alternative looks of the row on the same object as the WorkerUpgradeButton. It
  // begins locked, so a worker reads as "Not hired yet" until that changes.
  auto* look = row.gameObject().AddComponent<UnlockableButtonBehaviour>();
  look->lockedState = &locked.gameObject();
  look->unlockedState = &unlocked.gameObject();
  look->locked = true;
  out = row.gameObject().AddComponent<WorkerUpgradeButton>();
  out->button = buy.button;
  // Each state has its own price label, because the locked one sits lower to make room for "HIRE".
  // Both belong to the one button above.
  out->lockedPriceLabel = lockedPrice;
  out->unlockedPriceLabel = unlockedPrice;
  out->levelLabel = level;
  out->valueLabel = value;
  out->percentLabel = increment;
}

StorageCapacityUpgradeButton* BuildCapacityRow(Scene& s, const WorldData& world, Transform& panel, float y) {
  RectTransform& row = Placed(s, "Capacity", panel, {0.5f, 1}, {0, y}, {920, 200});
  AddImage(row, "button", {1, 1, 1, 0.75f});
  Label(s, "Title", row.transform(), {0, 1}, {24, -14}, {300, 60}, "Capacity", 44, kInk, TextAnchor::MiddleLeft);
  Text* level =
      Label(s, "Level", row.transform(), {0, 1}, {24, -74}, {200, 56}, "Lv.1", 40, kInk, TextAnchor::MiddleLeft);
  const BuyButton buy = BuildBuyButton(s, hud::kStorageCapacity, row.transform());
  Text* price = PriceOn(s, row.transform(), "");
  auto* button = row.gameObject().AddComponent<StorageCapacityUpgradeButton>();
  button->button = buy.button;
  // Capacity has no locked look, so both price fields point at the same label and a price written
  // to either one appears in the same place.
  button->lockedPriceLabel = price;
  button->unlockedPriceLabel = price;
  button->levelLabel = level;
  // One column per ore, in the storage's label order: copper ore, coal, iron ore.
  const char* ores[] = {"copper_ore", "coal", "iron_ore"};
  // Tables of pointers to the component's numbered fields let one loop fill all three columns.
  // Entry i here must match ores[i], or a value would appear beside another ore's icon.
  Ref<Text>* values[] = {&button->ore1ValueLabel, &button->ore2ValueLabel, &button->ore3ValueLabel};
  Ref<Text>* increments[] = {&button->ore1PercentLabel, &button->ore2PercentLabel, &button->ore3PercentLabel};
  for (int i = 0; i < 3; ++i) {
    // The id serves as the icon name unless the world has a currency with that id, whose own icon
    // then replaces it. A world without iron ore still gets a glyph in the third column.
    std::string icon = ores[i];
    for (const CurrencyData& c : world.currencies)
      if (c.id == ores[i]) icon = c.icon;
    // Puts the three columns at 250, 390 and 530, to the right of the title and level.
    const float x = 250 + float(i) * 140;
    RectTransform& glyph = Placed(s, "Icon", row.transform(), {0, 1}, {x, -20}, {60, 60});
    AddImage(glyph, icon, kWhite);
    *values[i] =
        Label(s, "Value", row.transform(), {0, 1}, {x + 62, -20}, {90, 60}, "20", 44, kBadge, TextAnchor::MiddleLeft);
    *increments[i] =
        Label(s, "Increment", row.transform(), {0, 1}, {x, -96}, {150, 56}, "(+10)", 38, kGo, TextAnchor::MiddleLeft);
  }
  return button;
}

StoragePopup* BuildStoragePopup(Scene& s, const WorldData& world, Transform& canvas) {
  RectTransform* panel = nullptr;
  // The final false makes the popup non-modal: no backdrop is built and the AdaptivePanel is not
  // centred, so play can go on beside it.
  auto* popup = BuildPopupFrame<StoragePopup>(s, "StoragePopup", canvas, {1000, 870}, "Storage", hud::kStorageClose,
                                              panel, false);
  WorkerUpgradeButton* workers[3] = {};
  // Worker rows start at -130, -296 and -462; at 150 tall with a step of 166 they leave gaps of
  // 16. The last ends at -612, just above the capacity row at -630, which ends at -830 within the
  // 870 card.
  for (int i = 0; i < 3; ++i) BuildWorkerRow(s, panel->transform(), -130 - float(i) * 166, i, workers[i]);
  popup->worker1UpgradeButton = workers[0];
  popup->worker2UpgradeButton = workers[1];
  popup->worker3UpgradeButton = workers[2];
  popup->capacityUpgradeButton = BuildCapacityRow(s, world, panel->transform(), -630);
  return popup;
}

// One row of the settings popup: a caption on the left, an on/off switch on the right.
template <class Toggle>
void BuildSwitchRow(Scene& s, Transform& panel, float y, std::string_view caption, std::string_view name) {
  Label(s, caption, panel, {0, 0.5f}, {70, y}, {360, 120}, caption, 62, kInk, TextAnchor::MiddleLeft);
  RectTransform& toggle = Placed(s, name, panel, {1, 0.5f}, {-70, y}, {280, 130});
  // The button has no image of its own: the On and Off images below both take touches, so a tap
  // lands whichever of them is showing.
  auto* button = toggle.gameObject().AddComponent<Button>();
  RectTransform& on = Element(s, "On", toggle.transform());
  on.Stretch();
  Image* onImage = AddImage(on, "button", kGo, true);
  RectTransform& off = Element(s, "Off", toggle.transform());
  off.Stretch();
  Image* offImage = AddImage(off, "button", kGrey, true);
  // Each state has its own icon and word: a tick and "ON", a cross and "OFF".
  RectTransform& check = Placed(s, "Check", toggle.transform(), {0, 0.5f}, {24, 0}, {84, 84});
  // The tick and the cross share one place, as do the two words and the two backgrounds. They are
  // alternatives, and the toggle component gets both of each pair to choose from.
  Image* checkImage = AddImage(check, "check", kWhite);
  RectTransform& cross = Placed(s, "Cross", toggle.transform(), {0, 0.5f}, {24, 0}, {84, 84});
  Image* crossImage = AddImage(cross, "cross", kWhite);
  Text* onWord = Label(s, "On Word", toggle.transform(), {1, 0.5f}, {-24, 0}, {150, 100}, "ON", 56, kWhite);
  Text* offWord = Label(s, "Off Word", toggle.transform(), {1, 0.5f}, {-24, 0}, {150, 100}, "OFF", 56, kWhite);
  // Toggle may be any component that has these seven fields; one that lacks a field fails to
  // compile here. That lets sound and vibration share a layout.
  auto* sw = toggle.gameObject().AddComponent<Toggle>();
  sw->button = button;
  sw->toggleOn = onImage;
  sw->toggleOff = offImage;
  sw->iconOn = checkImage;
  sw->iconOff = crossImage;
  sw->labelOn = onWord;
  sw->labelOff = offWord;
}

SettingsPopup* BuildSettingsPopup(Scene& s, Transform& canvas) {
  RectTransform* panel = nullptr;
  auto* popup =
      BuildPopupFrame<SettingsPopup>(s, "SettingsPopup", canvas, {820, 600}, "Settings", hud::kSettingsClose, panel);
  // These rows hang from the card's middle, not its top. At 130 tall and 170 apart they leave a
  // gap of 40, and both sit below the title.
  BuildSwitchRow<SoundToggleButton>(s, panel->transform(), 10, "Sound", hud::kSoundToggle);
  BuildSwitchRow<HapticsToggleButton>(s, panel->transform(), -160, "Vibration", hud::kHapticsToggle);
  return popup;
}

// Over everything, along the bottom edge (clear of the level area and the
// amounts at the top): what the player must know about their progress.
void BuildNoticeBanner(Scene& s, Transform& canvas) {
  RectTransform& root = Placed(s, "Notice", canvas, {0.5f, 0}, {0, 40}, {1040, 150});
  // The component sits on the root and the visible bar is its child, so switching the bar off
  // leaves the banner's own object active.
  auto* banner = root.gameObject().AddComponent<IdleFramework::NoticeBanner>();
  RectTransform& bar = Element(s, "Notice Bar", root.transform());
  bar.Stretch();
  AddImage(bar, "panel", kClose);
  RectTransform& text = Element(s, "Notice Text", bar.transform());
  text.Stretch(30, 14, 30, 14);
  Text* label = AddText(text, "", 40, kWhite);
  // Long notices wrap and then shrink from size 40 to no less than 22, so that they stay inside
  // the bar.
  label->wrap = true;
  label->overflow = TextOverflow::Shrink;
  label->minFontSize = 22;
  banner->bar = &bar.gameObject();
  banner->label = label;
  bar.gameObject().SetActive(false);
}

// While fast-forward runs: a ">>" badge under the top band and a light wash
// over the screen (no raycast target: play goes on through it).
void BuildFastForwardBadge(Scene& s, Transform& canvas) {
  RectTransform& tintRect = Element(s, "FastForward Tint", canvas);
  tintRect.Stretch();
  AddImage(tintRect, "white", {1.0f, 0.92f, 0.55f, 0.10f});
  auto* tint = tintRect.gameObject().AddComponent<CanvasGroup>();
  // The tint covers the whole screen, so a group that blocked touches would stop the joystick and
  // every button while fast-forward runs.
  tint->blocksRaycasts = false;
  RectTransform& badgeRect =
      Placed(s, "FastForward Badge", canvas, {1, 1}, {-32, -(kMargin + kLevelHeight + kRowGap)}, {170, 96});
  AddImage(badgeRect, "button", kLevelUp);
  Label(s, "Caption", badgeRect.transform(), {0.5f, 0.5f}, {0, 0}, {170, 96}, ">>", 64, kWhite);
  auto* badge = badgeRect.gameObject().AddComponent<CanvasGroup>();
  badge->blocksRaycasts = false;
  // Sits on the canvas and not on the badge or the tint, so fading either group does not touch the
  // object that drives them.
  auto* shown = canvas.gameObject().AddComponent<FastForwardBadge>();
  shown->badge = badge;
  shown->tint = tint;
}

}  // namespace

// Takes `economy` by const reference but hands its pointers to components that outlast the call,
// so the objects behind them must live as long as the HUD does.
Hud BuildHud(Scene& s, const WorldData& world, const Economy& economy) {
  Hud out;
  s.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* canvasObject = s.CreateGameObject("HUD Canvas");
  canvasObject->SetLayer(Layers::NameToLayer("UI"));
  canvasObject->AddComponent<Canvas>();
  auto* scaler = canvasObject->AddComponent<CanvasScaler>();
  // A square reference: TopBand matches the shorter side of the screen to it.
  scaler->referenceResolution = {hud::kReferenceWidth, hud::kReferenceWidth};
  // 0 matches the canvas to the screen's width, which suits a portrait screen; TopBand is given
  // the scaler below to adjust it.
  scaler->matchWidthOrHeight = 0;
  Transform& canvas = canvasObject->transform();
  auto* tap = canvasObject->AddComponent<IdleFramework::TapToFastForward>();
  tap->tapTimeout = world.player.tapTimeout;

  const Joystick joystick = BuildJoystick(s, world, canvas);
  out.joystick = joystick.root;
  out.ring = joystick.ring;
  out.thumbstick = joystick.knob;
  // Under the HUD's bars and popups, so they stay readable wherever it points.
  out.guideArrow = BuildGuideArrow(s, canvas);

  const LevelArea top = BuildTop(s, canvas);
  top.levelUp->gameObject().AddComponent<Pulse>();  // it breathes while it waits
  // Added after BuildTop, which makes the badge it points at, and before the level-up popup, whose
  // rows dereference it.
  out.feedback = canvasObject->AddComponent<FeedbackBurst>();
  out.feedback->canvas = canvasObject;
  out.feedback->levelBadge = top.badge;
  auto* manager = canvasObject->AddComponent<IdleFramework::InterfaceManager>();
  manager->mainCanvas = canvasObject;
  manager->levelText = top.level;
  manager->levelProgress = top.fill;
  manager->levelProgressText = top.progress;
  manager->levelInfo = top.info;
  manager->levelUpButton = top.levelUp;
  manager->settingsButton = top.settings;
  manager->currencyParticleTemplate = CurrencyParticlePrefab();
  manager->levelManager = economy.levels;
  out.interfaceManager = manager;

  // The currency row: below the level area on a portrait screen, beside it on a landscape one.
  const glm::vec2 below{kMargin, -(kMargin + kLevelHeight + kRowGap)};
  // Gives x = 32 + 600 + 32 = 664 and y = -(32 + 16) = -48: half the difference between 128 and 96
  // centres the row on the level area. The portrait place above is x = 32, y = -176.
  const glm::vec2 beside{kMargin + kLevelWidth + kRowGap * 2, -(kMargin + (kLevelHeight - kRowHeight) * 0.5f)};
  RectTransform& column =
      Placed(s, "Currencies", canvas, {0, 1}, below, {hud::kReferenceWidth - 2 * kMargin, kRowHeight});
  auto* stack = column.gameObject().AddComponent<HorizontalLayoutGroup>();
  stack->m_Spacing = 12;
  // With size control and forced expansion off, the layout group just sets the pills side by side,
  // 12 apart, and they keep their own widths of 260 and 170.
  stack->m_ChildControlWidth = false;
  stack->m_ChildControlHeight = false;
  stack->m_ChildForceExpandWidth = false;
  stack->m_ChildForceExpandHeight = false;
  auto* band = canvasObject->AddComponent<TopBand>();
  band->scaler = scaler;
  band->row = &column;
  band->portraitPosition = below;
  band->landscapePosition = beside;
  // The first currency is treated as money: it gets the wide pill and goes to manager->money, not
  // into manager->currencies. That list is therefore one shorter than the world's, and its entry 0
  // is the world's entry 1.
  for (size_t i = 0; i < world.currencies.size(); ++i) {
    const CurrencyRow row = BuildCurrencyRow(s, world.currencies[i], column.transform(), i == 0);
    auto* display = AddDisplay(row, world.currencies[i].id);
    if (i == 0)
      manager->money = display;
    else
      manager->currencies.push_back(display);
  }

  // Popups last: they draw over the HUD; the modal ones over the storage
  // panel, which may stay open beneath them.
  BuildStoragePopup(s, world, canvas);
  manager->levelUpPopup = BuildLevelUpPopup(s, world, economy, canvas, *out.feedback);
  manager->settingsPopup = BuildSettingsPopup(s, canvas);
  // Made after the popups so that a notice still shows while one of them is open.
  BuildNoticeBanner(s, canvas);
  BuildFastForwardBadge(s, canvas);
  return out;
}

}  // namespace oreworks
