// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray_clicks.h"

std::vector<TrayAction> TrayClicks::activate(TrayActivation kind, std::chrono::milliseconds now)
{
    if (kind == TrayActivation::Primary && m_activateIsDoubleClick) {
        m_pending = false;
        return { TrayAction::Click, TrayAction::Restore, TrayAction::Click };
    }
    const bool second = secondOfPair(kind, now);
    if (kind == TrayActivation::Primary) {
        if (second)
            return { TrayAction::Restore, TrayAction::Click };
        return { TrayAction::Click };
    }
    // The right and middle buttons' double clicks arrive as two single activations; their single
    // clicks do nothing.
    if (second)
        return { TrayAction::Restore };
    return {};
}

// True for the second of two activations of one kind within the double-click interval; the pair
// is then used up, so a third starts a new one. Two of different kinds are two single clicks.
bool TrayClicks::secondOfPair(TrayActivation kind, std::chrono::milliseconds now)
{
    if (m_pending && m_lastKind == kind && now - m_lastAt <= m_interval) {
        m_pending = false;
        return true;
    }
    m_pending = true;
    m_lastKind = kind;
    m_lastAt = now;
    return false;
}
