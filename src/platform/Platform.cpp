/*
 * Defines the one shared table of device pointers, each null until set.
 */
#include "platform/Platform.h"

Platform platform;
