// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexo {

// The value name of the start-with-the-system entry.
inline constexpr std::string_view kRunValueName = "Vexo alarm";

// A refused write of a registry value.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operations on the machine-wide Run key that the start-with-the-system option needs.
// One object per use; it closes the key when it goes away.
class RunRegistry {
public:
    virtual ~RunRegistry() = default;
    // Open the Run key with full access without creating it.
    virtual bool openKey() = 0;
    // Open the Run key with full access, creating it when it is missing.
    virtual bool openOrCreateKey() = 0;
    virtual bool valueExists(std::string_view name) = 0;
    // Throws ERegistryException("Failed to set data for '<name>'") when the write fails.
    virtual void writeString(std::string_view name, std::string_view data) = 0;
    // A value that is not there is no error; the result is only informative.
    virtual bool deleteValue(std::string_view name) = 0;
    virtual void closeKey() = 0;
};

using RunRegistryFactory = std::function<std::unique_ptr<RunRegistry>()>;

// At start: when the Run key opens with full access and the entry exists, checks the box through
// setChecked (which runs the box's click handler when the state changes). Never unchecks, never
// reports.
void probeRunEntry(const RunRegistryFactory& registry, const std::function<void()>& checkBox);

// The check box's click handler: writes the quoted executable path when checked, deletes the
// entry when unchecked; nothing when the key cannot be opened or created; a failed write shows
// "Cann't write to registry" through showMessage.
void runEntryClick(const RunRegistryFactory& registry, bool checked,
    std::string_view executablePath, const std::function<void(const std::string&)>& showMessage);

} // namespace vexo
