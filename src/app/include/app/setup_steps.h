#pragma once
// The start-up steps of the subsystems, handed to setup_core by every
// program that starts the native side (the app, the dev host, the tests).
#include "core/setup.h"

namespace nuvel {

SetupSteps app_setup_steps();

}  // namespace nuvel
