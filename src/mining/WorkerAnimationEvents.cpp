/*
 * Passes the mining clip's event to the worker's Mine(); other event names go on to the base
 * component.
 */
#include "mining/WorkerAnimationEvents.h"

#include "mining/WorkerController.h"

namespace oreworks {

void WorkerAnimationEvents::Mine() {
  if (WorkerController* worker = GetComponentInParent<WorkerController>()) worker->Mine();
}

bool WorkerAnimationEvents::OnAnimationEvent(std::string_view name) {
  if (name != kMineEvent) return Component::OnAnimationEvent(name);
  Mine();
  return true;
}

}  // namespace oreworks
