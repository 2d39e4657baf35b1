#pragma once

#include "platform/activation_token.hpp"

namespace tvl {

// The token this start of the program came with, from the environment:
// XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID, each only when it holds a
// token. Both are taken out of the environment: they are this start's, and
// no program started later may inherit them. Changes the environment, so only
// before any other thread runs.
ActivationToken takeStartActivationToken();

}  // namespace tvl
