// controls_page.h -- the Controls page of the options screen: for players 1
// to 4, each action with its key and pad button; choosing one waits for the
// next key or pad button (Escape cancels), and "Reset to defaults".
//
// Depends on the options screen's page runner and the rebinding actions.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/rebinding.h"

void runControlsPage();

// The line that tells what a binding did ("Jump 2 now has L"), empty when
// it changed nothing else and was kept.
std::string bindingNote(const BindingChange& change);
