/*
 * Defines the one global call object that other files share.
 */
#include "call/CallState.h"

CallState call;
