/*
 * Defines the single call record that the header declares extern.
 */
#include "state/CallState.h"

CallState call;
