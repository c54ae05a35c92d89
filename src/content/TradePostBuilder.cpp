/*
 * Assembles one trade post under a root object: a wooden stall, a tilted sign above it and a
 * trigger zone in front. BuildTradePost turns each recipe's currency ids into currencies through
 * the economy and stores them on a TradeController on the root, which the zone's trigger points
 * to. The sign starts with an empty stack of rows; the controller gets that stack as its container
 * and a row prefab as its template. Sizes on the sign are in canvas units, and dividing by
 * kSignUnitsPerWorld turns them into world units for the board and TradeSignRows.
 */
#include "content/TradePostBuilder.h"

#include <algorithm>
#include <string>

#include "content/Shapes.h"
#include "economy/CurrencyController.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "platform/physics.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "ui/TradeSignRows.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"
#include "world/TradeController.h"
#include "world/TradeItemController.h"
#include "world/TradeItemCurrencyController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kPlank{0.66f, 0.46f, 0.28f, 1};
constexpr glm::vec4 kDarkWood{0.45f, 0.30f, 0.18f, 1};
constexpr glm::vec4 kAwningA{0.92f, 0.30f, 0.25f, 1};
constexpr glm::vec4 kAwningB{0.98f, 0.95f, 0.88f, 1};
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.22f, 1};

// The stall stands on the post's origin, facing south (-Z, towards the camera).
void BuildStall(Scene& s, Transform* at) {
  Shape(s, "Floor", Meshes::Cube(), kDarkWood, {0, 0.1f, 0}, {3.4f, 0.2f, 2.2f}, at);
  for (int i = 0; i < 4; ++i) {
    // The low bit of i picks the side and i / 2 the depth, so 0 to 3 give the four corners: i = 2
    // stands at x -1.5, z 0.9.
    const float x = i % 2 ? 1.5f : -1.5f, z = i / 2 ? 0.9f : -0.9f;
    Shape(s, "Post", Meshes::Cube(), kPlank, {x, 1.3f, z}, {0.16f, 2.4f, 0.16f}, at);
  }
  Shape(s, "Counter", Meshes::Cube(), kPlank, {0, 0.65f, -0.75f}, {3.2f, 1.0f, 0.5f}, at);
  Shape(s, "CounterTop", Meshes::Cube(), kDarkWood, {0, 1.18f, -0.75f}, {3.4f, 0.08f, 0.7f}, at);
  // Five stripes of 0.72 with centres from -1.44 to 1.44 meet edge to edge and make a roof 3.6
  // wide, a little wider than the floor's 3.4. A change of stripe width must also change the start
  // and the step.
  for (int i = 0; i < 5; ++i) {
    GameObject* stripe = Shape(s, "Awning", Meshes::Cube(), i % 2 ? kAwningB : kAwningA,
                               {-1.44f + float(i) * 0.72f, 2.65f, 0}, {0.72f, 0.12f, 2.6f}, at);
    stripe->transform().SetLocalEulerAngles({-12, 0, 0});
  }
  // Each coin is 0.25 further right and 0.06 higher than the last, less than its 0.32 width, so
  // they overlap like a fanned pile.
  for (int i = 0; i < 3; ++i)
    Shape(s, "Coins", Meshes::Cylinder(10), kGold, {0.7f + 0.25f * float(i), 1.26f + 0.06f * float(i), -0.72f},
          {0.32f, 0.07f, 0.32f}, at);
  // The crate's underside is at 1.45 - 0.225 = 1.225, just above the counter top's upper face at
  // 1.22.
  Shape(s, "Crate", Meshes::Cube(), kDarkWood, {-0.9f, 1.45f, -0.7f}, {0.55f, 0.45f, 0.45f}, at);
  // One box from the ground to height 2 stands in for the whole stall in collisions.
  GameObject* blocker = Child(s, "Blocker", at, {0, 1, 0});
  blocker->AddComponent<BoxCollider>(glm::vec3(kStallWidth, 2, kStallDepth));
}

// --- the sign: a world-space canvas, one row per recipe ---------------------

// Sized for a phone at arm's length: its letters at least 14 px at 540 wide.
constexpr float kRowHeight = 120;  // canvas units
constexpr float kSignWidth = 460;  // canvas units
// A row of 120 units is therefore 1.2 world units high.
constexpr float kSignUnitsPerWorld = 100;
constexpr float kSignFont = 80;
constexpr float kSignBottom = 2.6f;    // world units: the rows' lower edge, clear of the awning
constexpr float kSignPadding = 0.35f;  // world units of board around the rows

// One cell: icon and amount, with a plus sign after it.
TradeItemCurrencyController* BuildCell(Scene& s, Transform& parent) {
  // Positions are offsets from the cell's centre: the icon spans -93 to -3 and the amount -2 to
  // 98. The plus is centred at 115, past the cell's half width of 95, so it adds nothing to the
  // width a layout group sees.
  RectTransform& cell = UiElement(s, "Cell", parent, {190, kRowHeight});
  RectTransform& icon = UiElement(s, "Icon", cell.transform(), {90, 90});
  icon.SetAnchoredPosition({-48, 0});
  auto* image = icon.gameObject().AddComponent<Image>();
  image->raycastTarget = false;
  RectTransform& amount = UiElement(s, "Amount", cell.transform(), {100, kRowHeight});
  amount.SetAnchoredPosition({48, 0});
  Text* label = UiText(amount, "", kSignFont);
  RectTransform& plus = UiElement(s, "Plus", cell.transform(), {40, kRowHeight});
  plus.SetAnchoredPosition({115, 0});
  UiText(plus, "+", kSignFont);
  auto* c = cell.gameObject().AddComponent<TradeItemCurrencyController>();
  c->icon = image;
  c->label = label;
  c->plus = &plus.gameObject();
  return c;
}

// `inputs`: the most inputs of any recipe of the post. A single input needs
// no layout group (the UI pass rebuilds every group each frame).
Prefab SignRowPrefab(size_t inputs) {
  // The count is captured by value because the builder runs after this function has returned. Both
  // builders dereference their parent, so a row or cell needs a non-null one.
  return {"TradeRow", [inputs](Scene& s, Transform* parent) {
            RectTransform& row = UiElement(s, "TradeRow", *parent, {kSignWidth, kRowHeight});
            RectTransform& from = UiElement(s, "From", row.transform(), {200, kRowHeight});
            // With one input the row fills its 460 units without overlap: From spans -225 to -25,
            // the arrow -25 to 35 and the result cell 35 to 225.
            from.SetAnchoredPosition({-125, 0});
            if (inputs > 1) {
              auto* cells = from.gameObject().AddComponent<HorizontalLayoutGroup>();
              // The cells keep the width and height BuildCell gave them; the group only places
              // them side by side around the middle.
              cells->m_ChildControlWidth = false;
              cells->m_ChildControlHeight = false;
              cells->m_ChildForceExpandWidth = false;
              cells->m_ChildAlignment = TextAnchor::MiddleCenter;
            }
            RectTransform& arrow = UiElement(s, "Arrow", row.transform(), {60, kRowHeight});
            arrow.SetAnchoredPosition({5, 0});
            UiText(arrow, ">", kSignFont);
            TradeItemCurrencyController* to = BuildCell(s, row.transform());
            RectTransform::Of(to->gameObject()).SetAnchoredPosition({130, 0});
            // The result is a single cell with nothing after it, so its plus is turned off. This
            // needs the plus field BuildCell has already set.
            to->ShowPlusIcon(false);
            auto* item = row.gameObject().AddComponent<TradeItemController>();
            item->fromContainer = &from.gameObject();
            // Input cells come from this template, while the one result cell is built with the
            // row.
            item->currencyTemplate = {"TradeCell",
                                      [](Scene& s2, Transform* p) { return &BuildCell(s2, *p)->gameObject(); }};
            item->toCurrency = to;
            return &row.gameObject();
          }};
}

struct Sign {
  GameObject* rows;
  GameObject* board;
};

// Makes the board and the canvas for the given number of rows, without the rows themselves. Three
// rows give a height of 3.6 and a centre at 2.6 + 1.8 = 4.4, before the tilt.
Sign BuildSign(Scene& s, Transform* content, size_t rows) {
  const float height = float(rows) * kRowHeight / kSignUnitsPerWorld;
  const float centre = kSignBottom + height * 0.5f;
  GameObject* board = Shape(s, "Board", Meshes::Cube(), kDarkWood, {0, centre, 0.9f},
                            {kSignWidth / kSignUnitsPerWorld + 0.3f, height + kSignPadding, 0.1f}, content);
  board->transform().SetLocalEulerAngles({35, 0, 0});
  GameObject* canvasObject = s.CreateGameObject("Sign", content);
  canvasObject->SetLayer(Layers::NameToLayer("UI"));
  // The canvas shares the board's centre height and tilt but sits 0.08 nearer the camera. Across
  // the 35 degree tilt that is about 0.066, more than the board's half thickness of 0.05, so the
  // text is not buried in the wood. Change both tilts together.
  canvasObject->transform().SetLocalPosition({0, centre, 0.82f});
  canvasObject->transform().SetLocalEulerAngles({35, 0, 0});
  auto* canvas = canvasObject->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  const glm::vec2 units{kSignWidth, float(rows) * kRowHeight};
  // The same rectangle in both units: 460 by 360 units for three rows becomes 4.6 by 3.6 in the
  // world.
  canvas->SetWorldSize(units, units / kSignUnitsPerWorld);
  RectTransform& list = UiElement(s, "Rows", canvasObject->transform(), units);
  auto* stack = list.gameObject().AddComponent<VerticalLayoutGroup>();
  stack->m_ChildControlWidth = false;
  stack->m_ChildControlHeight = false;
  stack->m_ChildForceExpandWidth = false;
  stack->m_ChildForceExpandHeight = false;
  stack->m_ChildAlignment = TextAnchor::LowerCenter;  // the rows shown sit on the board's lower edge
  return {&list.gameObject(), board};
}

}  // namespace

TradeController* BuildTradePost(Scene& scene, const WorldData& world, const Economy& economy, const TradePostData& post,
                                TileController* tile, Transform* parent) {
  // The offset is a ground plane vector, so its y moves the post along world z.
  const glm::vec3 at = world.TileCenter(post.tile) + glm::vec3(post.offset.x, 0, post.offset.y);
  GameObject* root =
      Child(scene, "Trade " + std::to_string(post.tile.x) + "," + std::to_string(post.tile.y), parent, at);
  // Stall, sign and zone all hang below Content, so they show and hide together with the tile's
  // feature; the controllers on the root stay outside it.
  GameObject* content = Child(scene, "Content", &root->transform());
  auto* feature = root->AddComponent<TileFeatureController>();
  feature->tile = tile;
  feature->content = content;
  BuildStall(scene, &content->transform());

  GameObject* zone = Child(scene, "Zone", &content->transform(), {0, 0, kTradeZoneForward});
  auto* sphere = zone->AddComponent<SphereCollider>(kTradeZoneRadius);
  // As a trigger the sphere reports the player without blocking the way to the counter.
  sphere->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->interactionType = InteractionType::Trade;
  auto* trade = root->AddComponent<TradeController>();
  trade->interactionType = InteractionType::Trade;
  trade->minTransactions = post.minTransactions;
  trade->maxTransactions = post.maxTransactions;
  for (const RecipeData& r : post.recipes) {
    FromToAmmount recipe;
    // Inputs keep the order in which the recipe lists them.
    for (const auto& [id, amount] : r.from) recipe.fromAmmounts.push_back({economy.Currency(id), amount});
    recipe.toAmmount = {economy.Currency(r.to.first), r.to.second};
    trade->fromToAmmounts.push_back(recipe);
  }
  const Sign sign = BuildSign(scene, &content->transform(), post.recipes.size());
  trade->itemsContainer = sign.rows;
  auto* rows = root->AddComponent<TradeSignRows>();
  rows->trade = trade;
  rows->board = sign.board;
  // TradeSignRows gets world units, 1.2 per row, with the same padding BuildSign used for the
  // board.
  rows->rowHeight = kRowHeight / kSignUnitsPerWorld;
  rows->padding = kSignPadding;
  // Starts at 1 so a post without recipes still gets a valid row prefab. One recipe with several
  // inputs gives every row of this post the layout group.
  size_t inputs = 1;
  for (const RecipeData& r : post.recipes) inputs = std::max(inputs, r.from.size());
  trade->itemTemplate = SignRowPrefab(inputs);
  trigger->controller = trade;
  GameObject* ring = Child(scene, "Ring", &zone->transform());
  // The disc takes a diameter, hence twice the radius; the ring, the sphere and the shape
  // controller must all share this radius so that the zone seen matches the zone that reacts.
  Disc(scene, "Disc", kTradeZoneRadius * 2, {kGold.r, kGold.g, kGold.b, 0.4f}, &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = kTradeZoneRadius;
  shape->minScale = 0.9f;
  shape->ring = ring;
  shape->collider = sphere;
  return trade;
}

}  // namespace oreworks
