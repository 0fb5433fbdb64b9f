#pragma once

#include "platform/Int21.h"

// The DESQview version, 0 when it is absent: major plus minor / 100.
float DesqviewVersion();

// The version from the registers the installation check returned.
float DecodeDesqviewVersion(const Registers& answer);
