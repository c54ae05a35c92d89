/*
 * Builds a small showcase scene in code: a checkered tile field with a few shapes, smoke and a
 * sign, and over it a HUD with a button, a label and a bar. A press on the button calls
 * DemoHud::Tap, which raises the count, stores it in the prefs and redraws the label and the bar.
 * The next start reads the stored count back, so counting goes on from there. Colours, tile sizes
 * and the button's name come from the demo constants.
 */
#include "app/DemoScene.h"

#include <string>

#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/sprites.h"
#include "platform/ui.h"

namespace oreworks::app {

using namespace platform;

namespace {

constexpr int kTapsPerFill = 10;

// Turns its object about the world's up axis.
class DemoSpin : public Component {
 public:
  float degreesPerSecond = 45;
  void Update() override {
    Component::Update();
    // Scaling by deltaTime keeps the speed independent of the frame rate: 45 degrees a second is a
    // full turn in 8 seconds, or 0.75 degrees in a frame of 1/60 s.
    transform().Rotate({0, degreesPerSecond * time().deltaTime, 0});
  }
};

// Counts taps on the button: fills the bar, updates the label, keeps the count.
class DemoHud : public Component {
 public:
  // Both are set by BuildHud as it makes the elements; Show skips whichever is unset.
  Ref<Image> fill;
  Ref<Text> label;

  // Picks up the stored count, or 0 when there is none, and shows it at once so that label and bar
  // are right before the first tap.
  void Start() override {
    Component::Start();
    taps_ = prefs().GetInt("demo_taps", 0);
    Show();
  }
  // The tap count isn't written here, because Tap hands it to the prefs on every tap and so
  // doesn't depend on this handler.
  void OnApplicationQuit() override {
    Component::OnApplicationQuit();
    prefs().SetInt("demo_quit_frame", int(time().frameCount));
  }
  void Tap() {
    ++taps_;
    prefs().SetInt("demo_taps", taps_);
    Show();
  }

 private:
  void Show() {
    // Steps through elevenths and is never quite empty or full: 0 taps give 1/11, 9 taps give
    // 10/11, and the 10th starts again at 1/11. The floats matter, since an integer division would
    // give 0 each time.
    if (fill) fill->fillAmount = float(taps_ % kTapsPerFill + 1) / float(kTapsPerFill + 1);
    if (label) label->SetText("Taps: " + std::to_string(taps_));
  }
  int taps_ = 0;
};

// Position and scale are local, so under a parent they are relative to it. The returned object
// belongs to the scene; callers use the pointer only to adjust it further.
GameObject* Shape(Scene& s, const char* name, std::shared_ptr<const Mesh> mesh, glm::vec4 color, glm::vec3 position,
                  glm::vec3 scale, Transform* parent = nullptr) {
  GameObject* go = s.CreateGameObject(name, parent);
  go->AddComponent<MeshRenderer>(std::move(mesh), color);
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalScale(scale);
  return go;
}

void BuildWorld(Scene& s) {
  RenderSettings& look = RenderSettings::Of(s);
  look.skyColor = demo::kSkyColor;
  look.ambientColor = demo::kAmbientColor;

  GameObject* cameraObject = s.CreateGameObject("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<Camera>();
  cameraObject->transform().SetPosition({0, 10, -8});
  // LookAt aims from where the camera stands, so the position has to be set first.
  cameraObject->transform().LookAt({0, 0, 3.5f});

  GameObject* sunObject = s.CreateGameObject("Sun");
  auto* sun = sunObject->AddComponent<DirectionalLight>();
  sun->color = demo::kSunColor;
  sun->intensity = demo::kSunIntensity;
  sunObject->transform().SetRotation(Euler(demo::kSunEuler));

  GameObject* ground = s.CreateGameObject("Tiles");
  // Soil under the grid, so the seams between tiles read as ground, not sky.
  const float width = demo::kTileColumns * demo::kTileSpacing, depth = demo::kTileRows * demo::kTileSpacing;
  // With a cube of edge 1, the soil's top lies 0.2 below the tiles' tops. Its near edge is at z =
  // -2.975 whatever the number of rows, just beyond the first row's edge at -2.95, so the constant
  // 3 goes with the -2 in the tile positions below.
  Shape(s, "Soil", Meshes::Cube(), {0.45f, 0.33f, 0.22f, 1}, {0, demo::kTileTop - 0.7f, depth / 2 - 3},
        {width - 0.05f, 1, depth - 0.05f}, &ground->transform());
  for (int c = 0; c < demo::kTileColumns; ++c)
    for (int r = 0; r < demo::kTileRows; ++r) {
      const std::string name = "Tile " + std::to_string(c) + "," + std::to_string(r);
      // Tiles that share an edge differ by one in c + r, so the two colours form a checkerboard:
      // 0,0 gets A, 0,1 and 1,0 get B.
      const glm::vec4 color = (c + r) % 2 ? demo::kTileColorB : demo::kTileColorA;
      // Column 2 lies on x = 0 and row 0 on z = -2. The centre is half the 0.4 thickness below
      // kTileTop, which puts the upper face at kTileTop.
      const glm::vec3 at{(float(c) - 2) * demo::kTileSpacing, demo::kTileTop - 0.2f, float(r) * demo::kTileSpacing - 2};
      Shape(s, name.c_str(), Meshes::Cube(), color, at, {1.9f, 0.4f, 1.9f}, &ground->transform());
    }

  Shape(s, "Rock", Meshes::Rock(7), {0.55f, 0.53f, 0.50f, 1}, {-2, 0.6f, 4}, {1.6f, 1.3f, 1.6f});
  Shape(s, "Copper", Meshes::IcoSphere(1), {0.85f, 0.48f, 0.25f, 1}, {1.6f, 0.45f, 2}, {0.9f, 0.9f, 0.9f});
  Shape(s, "Trunk", Meshes::Cylinder(8), {0.45f, 0.30f, 0.18f, 1}, {3, 0.6f, 6}, {0.35f, 1.2f, 0.35f});
  Shape(s, "Crown", Meshes::Cone(7), {0.20f, 0.50f, 0.25f, 1}, {3, 1.9f, 6}, {1.6f, 1.8f, 1.6f});
  GameObject* glass =
      Shape(s, "Glass", Meshes::Cube(), {0.35f, 0.65f, 1.0f, 0.45f}, {-1, 0.75f, 7.5f}, {1.5f, 1.5f, 1.5f});
  // The box is see-through, with an alpha of 0.45, so it shouldn't throw the shadow of a solid
  // one.
  glass->GetComponent<MeshRenderer>()->material.castShadows = false;
  GameObject* gem = Shape(s, "Gem", Meshes::Cube(), {1.0f, 0.82f, 0.25f, 1}, {0.3f, 1.4f, 4.5f}, {0.8f, 0.8f, 0.8f});
  gem->GetComponent<MeshRenderer>()->material.emission = 0.35f;
  // DemoSpin rotates from the current pose, so this tilt is where the spin starts and isn't
  // overwritten by it.
  gem->transform().SetLocalEulerAngles({35, 0, 45});
  gem->AddComponent<DemoSpin>();

  GameObject* chimney =
      Shape(s, "Chimney", Meshes::Cylinder(8), {0.6f, 0.35f, 0.3f, 1}, {-3.5f, 1, 9}, {0.6f, 2, 0.6f});
  GameObject* smokeObject = s.CreateGameObject("Smoke", &chimney->transform());
  // A child of the chimney, so its offset is scaled too: 0.55 times the height scale of 2 is 1.1
  // above the chimney's centre at y = 1, a world height of 2.1.
  smokeObject->transform().SetLocalPosition({0, 0.55f, 0});
  auto* smoke = smokeObject->AddComponent<ParticleSystem>();
  smoke->shape = ParticleShape::Cone;
  smoke->shapeRadius = 0.2f;
  smoke->coneAngle = 12;
  // At 14 a second, each living 2.2 to 3 seconds, roughly 31 to 42 puffs are in the air at once.
  // Raising the rate or the lifetime raises that number in proportion.
  smoke->rateOverTime = 14;
  smoke->startLifetime = {2.2f, 3};
  smoke->startSpeed = {0.9f, 1.4f};
  smoke->startSize = {0.3f, 0.45f};
  smoke->startColor = {0.85f, 0.85f, 0.88f, 0.75f};
  smoke->sizeOverLifetimeEnd = 2.5f;
  // An end alpha of 0 lets each puff fade away instead of vanishing at the end of its life.
  smoke->colorOverLifetimeEnd = {1, 1, 1, 0};
  smoke->randomSeed = 11;

  GameObject* sign = s.CreateGameObject("Sign");
  // Same x and z as the rock, so the sign hangs above it; move both together.
  sign->transform().SetPosition({-2, 2.4f, 4});
  auto* text = sign->AddComponent<WorldText>();
  text->SetText("Oreworks");
  text->fontSize = 0.8f;
  text->faceCamera = true;
  text->color = {1, 1, 1, 1};
}

// Makes an empty UI element under the parent, on the UI layer like the canvas. The reference
// points into the new object, which the scene owns.
RectTransform& Element(Scene& s, const char* name, Transform& parent) {
  GameObject* go = s.CreateGameObject(name, &parent);
  go->SetLayer(Layers::NameToLayer("UI"));
  return RectTransform::Of(*go);
}

void BuildHud(Scene& s) {
  s.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* canvasObject = s.CreateGameObject("Canvas");
  canvasObject->SetLayer(Layers::NameToLayer("UI"));
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<CanvasScaler>();  // reference 1080×1920, following the width
  auto* hud = canvasObject->AddComponent<DemoHud>();
  Transform& root = canvasObject->transform();

  RectTransform& title = Element(s, "Taps", root);
  // The anchors span the whole top edge, so a width delta of 0 means full width; the strip is 120
  // high and starts 60 below the edge.
  title.SetAnchors({0, 1}, {1, 1});
  title.SetPivot({0.5f, 1});
  title.SetSizeDelta({0, 120});
  title.SetAnchoredPosition({0, -60});
  auto* label = title.gameObject().AddComponent<Text>();
  label->fontSize = 64;
  label->fontStyle = FontStyle::Bold;
  label->alignment = TextAnchor::MiddleCenter;
  hud->label = label;

  RectTransform& bar = Element(s, "Bar", root);
  bar.SetAnchors({0.5f, 0}, {0.5f, 0});
  bar.SetPivot({0.5f, 0});
  bar.SetSizeDelta({700, 56});
  // The button further down reaches from 170 to 330 above the bottom edge, which leaves a gap of
  // 50 under the bar.
  bar.SetAnchoredPosition({0, 380});
  auto* back = bar.gameObject().AddComponent<Image>();
  back->sprite = Sprites::Get("white");
  back->color = {0.1f, 0.12f, 0.18f, 0.55f};
  back->raycastTarget = false;
  RectTransform& fillRect = Element(s, "Fill", bar.transform());
  // An inset of 8 on each side of the 700 by 56 bar leaves 684 by 40 for the fill, with the dark
  // back showing as a frame.
  fillRect.Stretch(8, 8, 8, 8);
  auto* fill = fillRect.gameObject().AddComponent<Image>();
  fill->sprite = Sprites::Get("white");
  // The Filled type is what makes the fillAmount set by DemoHud visible as a width.
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->color = {0.35f, 0.86f, 0.42f, 1};
  fill->raycastTarget = false;
  hud->fill = fill;

  RectTransform& buttonRect = Element(s, demo::kButtonName, root);
  buttonRect.SetAnchors({0.5f, 0}, {0.5f, 0});
  buttonRect.SetPivot({0.5f, 0});
  buttonRect.SetSizeDelta({520, 160});
  buttonRect.SetAnchoredPosition({0, 170});
  auto* face = buttonRect.gameObject().AddComponent<Image>();
  face->sprite = Sprites::Get("button");
  face->type = Image::Type::Sliced;
  face->color = demo::kButtonColor;
  auto* button = buttonRect.gameObject().AddComponent<Button>();
  // The listener keeps a Ref and tests it on each press, so it does nothing once the HUD component
  // is gone.
  button->onClick.AddListener([target = Ref<DemoHud>(hud)] {
    if (target) target->Tap();
  });
  RectTransform& caption = Element(s, "Label", buttonRect.transform());
  caption.Stretch(0, 12, 0, 0);
  auto* captionText = caption.gameObject().AddComponent<Text>();
  captionText->SetText("Tap me");
  captionText->fontSize = 64;
  captionText->fontStyle = FontStyle::Bold;
  captionText->alignment = TextAnchor::MiddleCenter;
  captionText->color = {0.25f, 0.12f, 0.02f, 1};
  // The caption covers nearly the whole button, so it must let presses through to the button's
  // face.
  captionText->raycastTarget = false;
}

}  // namespace

void BuildDemoScene(Scene& scene) {
  scene.Build([](Scene& s) {
    BuildWorld(s);
    BuildHud(s);
  });
}

}  // namespace oreworks::app
