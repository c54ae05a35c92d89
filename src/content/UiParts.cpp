/*
 * Makes the UI elements the screens are assembled from. Element creates an object on the UI layer
 * and Placed anchors one, while the Add functions put components on an element that already
 * exists, so a caller makes the rectangle first and dresses it afterwards. Label and CaptionButton
 * chain both steps.
 */
#include "content/UiParts.h"

namespace oreworks {

using namespace platform;

RectTransform& Element(Scene& s, std::string_view name, Transform& parent) {
  GameObject* go = s.CreateGameObject(name, &parent);
  go->SetLayer(Layers::NameToLayer("UI"));
  return RectTransform::Of(*go);
}

RectTransform& Placed(Scene& s, std::string_view name, Transform& parent, glm::vec2 anchor, glm::vec2 position,
                      glm::vec2 size) {
  RectTransform& r = Element(s, name, parent);
  // Anchor and pivot are the same point, so the position is an inset: anchor {1, 1} with position
  // {-20, -20} keeps the element's {1, 1} corner 20 units inside the parent's on both axes.
  r.SetAnchors(anchor, anchor);
  r.SetPivot(anchor);
  r.SetSizeDelta(size);
  r.SetAnchoredPosition(position);
  return r;
}

Image* AddImage(RectTransform& r, std::string_view sprite, glm::vec4 color, bool raycast) {
  auto* image = r.gameObject().AddComponent<Image>();
  // With an empty name the component keeps its own default sprite.
  if (!sprite.empty()) image->sprite = Sprites::Get(sprite);
  if (sprite == "panel" || sprite == "button") image->type = Image::Type::Sliced;
  image->color = color;
  image->raycastTarget = raycast;
  return image;
}

Text* AddText(RectTransform& r, std::string_view text, float size, glm::vec4 color, TextAnchor alignment, bool bold) {
  auto* label = r.gameObject().AddComponent<Text>();
  label->SetText(text);
  label->fontSize = size;
  label->color = color;
  label->alignment = alignment;
  label->SetBold(bold);
  label->wrap = false;
  label->raycastTarget = false;
  return label;
}

Text* Label(Scene& s, std::string_view name, Transform& parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
            std::string_view text, float fontSize, glm::vec4 color, TextAnchor alignment) {
  return AddText(Placed(s, name, parent, anchor, position, size), text, fontSize, color, alignment);
}

Button* AddButton(RectTransform& r, glm::vec4 color, std::string_view sprite) {
  // The pointer hits this image; a caption laid over it does not take the hit, since AddText turns
  // raycastTarget off.
  AddImage(r, sprite, color, true);
  return r.gameObject().AddComponent<Button>();
}

Button* CaptionButton(Scene& s, std::string_view name, Transform& parent, glm::vec2 anchor, glm::vec2 position,
                      glm::vec2 size, glm::vec4 color, std::string_view caption, float fontSize) {
  RectTransform& r = Placed(s, name, parent, anchor, position, size);
  Button* b = AddButton(r, color);
  RectTransform& text = Element(s, "Caption", r.transform());
  text.Stretch();
  AddText(text, caption, fontSize, kWhite);
  return b;
}

}  // namespace oreworks
