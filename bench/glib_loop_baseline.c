/* The floor of a GLib program that does what an idle tracking pass must:
 * a main loop woken every 2 s by a timeout that looks at one file's stamp.
 * Idle tracking is measured against it beside the bare timer.
 *   tovelin_glib_loop_baseline FILE */
#include <glib.h>
#include <sys/stat.h>

static gboolean tick(gpointer file) {
    struct stat status;
    (void)stat(file, &status);
    return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    GMainLoop* loop = g_main_loop_new(NULL, FALSE);
    g_timeout_add(2000, tick, argv[1]);
    g_main_loop_run(loop);
    return 0;
}
