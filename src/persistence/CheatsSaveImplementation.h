#pragma once
// CheatsSaveImplementation: the debug panel's save manager, the document
// CheatsSaveData under "cheats_save_data". The panel loads it at its
// creation; nothing marks it dirty, so the game never writes the key.
#include <string_view>

#include "persistence/CheatsSaveData.h"
#include "persistence/SaveManager.h"

namespace oreworks {

class CheatsSaveImplementation : public SaveManager<CheatsSaveData> {
 public:
  std::string_view SaveKey() const override { return "cheats_save_data"; }

 protected:
  void OnInit() override {}
  void OnSaveData(CheatsSaveData&) override {}
  void OnLoadData(CheatsSaveData&) override {}
  void OnFixData(CheatsSaveData&) override {}
  bool KeepsBackup() const override { return false; }  // only read: no backup, nothing written back
};

}  // namespace oreworks
