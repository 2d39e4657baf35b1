#pragma once
/* Follows Thunar's windows into the shared window table: the folder each shows, from the active tab and pane. */

/* Starts following every window the application has now and every one it adds later. Called on Thunar's main
   thread whenever Thunar has called into the module; does nothing once started, or while there is no application
   yet (the next call tries again). Never blocks. */
void thunar_window_follower_start(void);
