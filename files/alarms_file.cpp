/*
 * Places the alarms file beside the executable and leaves reading and replacing it to the
 * whole-file functions.
 */
#include "files/alarms_file.h"

#include "files/path.h"

namespace vexo {

std::string alarmsFilePath(std::string_view executablePath)
{
    return folderOf(executablePath) + "Alarms.alm";
}

std::string loadAlarmsFile(const std::string& path)
{
    return readWholeFile(path);
}

bool saveAlarmsFile(const std::string& path, std::string_view bytes, bool keepOldAside)
{
    ReplaceOptions options;
    // Left empty, the option makes replaceWholeFile keep nothing and return false.
    if (keepOldAside)
        options.keepOldAs = kKeptAsideSuffix;
    return replaceWholeFile(path, bytes, options);
}

} // namespace vexo
