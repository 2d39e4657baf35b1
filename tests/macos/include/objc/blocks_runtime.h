// Debian's GNUstep asks for this header; Debian ships the blocks runtime's
// declarations as <Block.h>.
#pragma once
#include <Block.h>
