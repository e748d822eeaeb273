// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Real pointer input on a KWin Wayland session, as a user's mouse gives it, through KWin's
// fake-input interface (granted only to a client whose desktop file names it).
// Usage: fake_input STEP...  with steps "move X Y", "press BUTTON", "release BUTTON", "wait MS";
// BUTTON 1 is the left button, 2 the middle one, 3 the right one.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static struct org_kde_kwin_fake_input* input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
    uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
        input = wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = { global, global_remove };

// KWin 5.27 ends a pointer frame for its clients only with a relative motion: an absolute one or
// a button alone would wait in the client's queue until the pointer next moves. A step there and
// back ends it, where it is.
static void endFrame(struct wl_display* display)
{
    wl_display_roundtrip(display);
    org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_int(1), 0);
    wl_display_roundtrip(display);
    org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_int(-1), 0);
}

// Linux's button codes (BTN_LEFT, BTN_MIDDLE, BTN_RIGHT).
static uint32_t code(const char* button)
{
    switch (atoi(button)) {
    case 2:
        return 0x112;
    case 3:
        return 0x111;
    default:
        return 0x110;
    }
}

int main(int argc, char** argv)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!input) {
        fprintf(stderr, "fake_input: the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "Vexo alarm's tests", "clicks as a user");
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "move") == 0 && i + 2 < argc) {
            org_kde_kwin_fake_input_pointer_motion_absolute(
                input, wl_fixed_from_int(atoi(argv[i + 1])), wl_fixed_from_int(atoi(argv[i + 2])));
            endFrame(display);
            i += 2;
        } else if ((strcmp(argv[i], "press") == 0 || strcmp(argv[i], "release") == 0)
            && i + 1 < argc) {
            org_kde_kwin_fake_input_button(input, code(argv[i + 1]),
                strcmp(argv[i], "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                              : WL_POINTER_BUTTON_STATE_RELEASED);
            endFrame(display);
            ++i;
        } else if (strcmp(argv[i], "wait") == 0 && i + 1 < argc) {
            wl_display_roundtrip(display);
            const long ms = atol(argv[++i]);
            const struct timespec pause = { ms / 1000, (ms % 1000) * 1000000L };
            nanosleep(&pause, NULL);
            continue;
        } else {
            fprintf(stderr, "fake_input: cannot read step %s\n", argv[i]);
            return 2;
        }
        wl_display_roundtrip(display);
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
