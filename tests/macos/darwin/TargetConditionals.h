// Which Apple system a file is compiled for, as GoogleTest asks when
// __APPLE__ is defined: macOS, not iOS.
#pragma once

#define TARGET_OS_MAC 1
#define TARGET_OS_OSX 1
#define TARGET_OS_IPHONE 0
