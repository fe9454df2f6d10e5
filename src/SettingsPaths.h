// Where the two settings files live.
#ifndef SETTINGS_PATHS_H
#define SETTINGS_PATHS_H

// The settings file: which applications are watched, and whether watching
// starts at launch.
extern const char* const TobrelConfigFile;
// The list file: the window rules.
extern const char* const TobrelWufferList;

#endif // SETTINGS_PATHS_H
