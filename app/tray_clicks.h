// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <vector>

// What a StatusNotifierItem host sends for the mouse over the bell: `Activate`,
// `SecondaryActivate` and `ContextMenu`, one per click on most hosts.
enum class TrayActivation { Primary, Secondary, Context };
enum class TrayAction { Click, Restore };

// Turns a host's activations into the clicks and restores that the same mouse would give on an
// XEmbed tray, where a double click is: a click on the first release, the restore, a click on
// the second release. Plain C++ over the times the caller gives, so tests set them.
class TrayClicks {
public:
    explicit TrayClicks(std::chrono::milliseconds doubleClickInterval)
        : m_interval(doubleClickInterval)
    {
    }

    // GNOME Shell's AppIndicator extension sends `Activate` only for a double click of the left
    // button (and a single one the very first time an item is clicked): there one activation
    // stands for the whole double click.
    void setActivateIsDoubleClick(bool on) { m_activateIsDoubleClick = on; }
    bool activateIsDoubleClick() const { return m_activateIsDoubleClick; }

    std::vector<TrayAction> activate(TrayActivation kind, std::chrono::milliseconds now);
    // A double click that the platform reported as one (XEmbed): no pair is left half made.
    void forgetPending() { m_pending = false; }

private:
    bool secondOfPair(TrayActivation kind, std::chrono::milliseconds now);

    std::chrono::milliseconds m_interval;
    bool m_activateIsDoubleClick = false;
    bool m_pending = false;
    TrayActivation m_lastKind = TrayActivation::Primary;
    std::chrono::milliseconds m_lastAt {};
};
