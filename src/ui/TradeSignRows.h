#pragma once
// TradeSignRows: a trade post's sign lists only the recipes whose ore the
// player has held during this run (the first recipe always), so a new
// player's market shows what they can sell now rather than ores they will
// not see for minutes. The board behind the rows grows upwards with them, its
// bottom edge staying where it is.
//
// Lives beside the TradeController; its rows are the children of the
// controller's itemsContainer, one per recipe in recipe order (made in the
// controller's Awake). A row's ore is its recipe's first input.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TradeController;

class TradeSignRows : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<TradeController> trade;
  platform::Ref<platform::GameObject> board;  // sized for every row when built
  float rowHeight = 1;                        // world units of one row on the board
  float padding = 0.35f;                      // world units of board around the rows

  int Shown() const { return shown_; }  // rows shown now

  void Start() override;   // the board's bottom edge, then the first rows
  void Update() override;  // rows of newly held ores appear

 private:
  std::vector<bool> seen_;
  glm::vec3 bottom_{0, 0, 0};  // the board's bottom edge centre, local
  int shown_ = -1;
};

}  // namespace oreworks
