#pragma once
// AbstractUpgradeModel: an optional data asset that replaces an upgrade's
// built-in price curve. The game ships no concrete model; this is the
// extension point. Shared by the upgrades that use it (std::shared_ptr).
namespace IdleFramework {

class UpgradeController;

class AbstractUpgradeModel {
 public:
  virtual ~AbstractUpgradeModel() = default;
  // Price (money, 32-bit float) of `upgrade` at `level` (effective level).
  virtual float GetPriceAtLevel(const UpgradeController& upgrade, int level) const = 0;
};

}  // namespace IdleFramework
