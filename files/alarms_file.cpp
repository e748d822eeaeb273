// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/alarms_file.h"

#include "files/path.h"

#include <cerrno>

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
    // A file that the next start would refuse to load is no save: the old one stays.
    if (bytes.size() > kMaxFileSize)
        throw FileError("cannot save " + path + ": the list is larger than "
                + std::to_string(kMaxFileSize >> 20) + " MiB, more than a load takes in",
            EFBIG);
    ReplaceOptions options;
    if (keepOldAside)
        options.keepOldAs = kKeptAsideSuffix;
    return replaceWholeFile(path, bytes, options);
}

} // namespace vexo
