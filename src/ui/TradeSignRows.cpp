/*
 * Reveals a trade post's rows as their ores are first held and resizes the board to the number
 * shown. Start records the board's bottom edge before the first Update, because every later resize
 * is placed from that point.
 */
#include "ui/TradeSignRows.h"

#include <glm/gtc/quaternion.hpp>

#include "economy/CurrencyController.h"
#include "world/TradeController.h"

namespace oreworks {

void TradeSignRows::Start() {
  Component::Start();
  if (platform::GameObject* b = board.Get()) {
    const platform::Transform& t = b->transform();
    // Half the board's height below its centre, turned by its rotation so a tilted board works
    // too.
    bottom_ = t.localPosition() - t.localRotation() * glm::vec3(0, t.localScale().y * 0.5f, 0);
  }
  Update();
}

void TradeSignRows::Update() {
  Component::Update();
  const TradeController* post = trade.Get();
  platform::GameObject* rows = post ? post->itemsContainer.Get() : nullptr;
  if (!rows) return;
  const auto& children = rows->transform().children();
  // Growing keeps the flags already set and adds new recipes as unseen.
  seen_.resize(post->fromToAmmounts.size(), false);
  int shown = 0;
  for (size_t i = 0; i < children.size() && i < seen_.size(); ++i) {
    if (!seen_[i]) {
      const auto& inputs = post->fromToAmmounts[i].fromAmmounts;
      const IdleFramework::CurrencyController* ore = inputs.empty() ? nullptr : inputs.front().currency.Get();
      // Once true the flag is not tested again, so spending the ore down to 0 does not hide its
      // row. A recipe without an input ore shows at once.
      seen_[i] = i == 0 || !ore || ore->CurrentAmmount() > 0;
    }
    platform::GameObject& row = children[i]->gameObject();
    if (row.activeSelf() != seen_[i]) row.SetActive(seen_[i]);
    shown += seen_[i];
  }
  if (shown == shown_) return;
  shown_ = shown;
  if (platform::GameObject* b = board.Get()) {
    platform::Transform& t = b->transform();
    // With the default sizes, 3 rows give 3 * 1 + 0.35 = 3.35, and the centre goes 1.675 above the
    // bottom edge.
    const float height = float(shown) * rowHeight + padding;
    const glm::vec3 scale = t.localScale();
    t.SetLocalScale({scale.x, height, scale.z});
    t.SetLocalPosition(bottom_ + t.localRotation() * glm::vec3(0, height * 0.5f, 0));
  }
}

}  // namespace oreworks
