// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/run_entry.h"

#include <exception>

namespace vexo {

void probeRunEntry(const RunRegistryFactory& registry, const std::function<void()>& checkBox)
{
    std::unique_ptr<RunRegistry> key = registry();
    // A user who may not change the machine-wide key sees the box unchecked even when the entry is
    // there: the probe asks for the same access that the click handler needs.
    if (!key->openKey())
        return;
    // Checking the box runs its click handler right here, which opens the key a second time
    // through its own object and rewrites the entry with the path of the executable now running.
    if (key->valueExists(kRunValueName))
        checkBox();
    key->closeKey();
}

void runEntryClick(const RunRegistryFactory& registry, bool checked,
    std::string_view executablePath, const std::function<void(const std::string&)>& showMessage)
{
    try {
        std::unique_ptr<RunRegistry> key = registry();
        if (!key->openOrCreateKey())
            return; // Without the rights to the key nothing changes, and the user is not told.
        if (checked) {
            std::string data;
            data.reserve(executablePath.size() + 2);
            data += '"';
            data += executablePath;
            data += '"';
            key->writeString(kRunValueName, data);
        } else {
            // An entry that is already gone is what the user asked for.
            key->deleteValue(kRunValueName);
        }
        key->closeKey();
    } catch (const std::exception&) {
        // The reason is not shown: the user can only learn that the option did not take effect.
        // The registry object is released before the message appears.
        showMessage("Cann't write to registry");
    }
}

} // namespace vexo
