// Stands in for GCC's <objc/runtime.h>, which Debian's GNUstep headers
// include. Its inline object_getClass reads object->class_pointer, and clang
// will not take a member of `id`. The macro renames that one definition and
// gives it a parameter clang can read through; the rest of the header is used
// as it stands, and object_getClass is declared again as the runtime exports it.
#pragma once

#define object_getClass(ignored) tvl_gcc_inline_object_getClass(struct objc_object* object)
#include_next <objc/runtime.h>
#undef object_getClass

#ifdef __cplusplus
extern "C" {
#endif
Class object_getClass(id object);
#ifdef __cplusplus
}
#endif
