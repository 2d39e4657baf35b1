#pragma once

namespace tvl {

// Drops every GLib log message and every g_print/g_printerr text, so that
// nothing but the program's own lines reaches standard output or standard
// error. Call before anything else touches GLib; later calls do nothing.
void silenceGlib();

}  // namespace tvl
