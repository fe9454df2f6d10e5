/*
 * Defines the absolute paths of the settings file and the list file.
 */
#include "SettingsPaths.h"

const char* const TobrelConfigFile = "/boot/home/config/settings/tobrel.config";
const char* const TobrelWufferList = "/boot/home/config/settings/wuffer.lst";
