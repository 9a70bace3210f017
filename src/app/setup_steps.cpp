#include "app/setup_steps.h"

#include "transfer/device_id.h"

namespace nuvel {

SetupSteps app_setup_steps() {
  SetupSteps steps;
  steps.load_device_id = transfer::load_device_id;
  return steps;
}

}  // namespace nuvel
