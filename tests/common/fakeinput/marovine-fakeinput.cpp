// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Real input for kwin_wayland's virtual backend, which has no input device of its own: the events
// go in through kwin's fake-input protocol, as a remote-input client's do, and kwin handles them
// as a device's. kwin's seat has a pointer only while a fake-input client is connected, so this one
// stays for the whole test: it reads steps from its standard input, a line at a time, sends each
// line's steps at once, and answers "ok" once kwin has taken them ("error" otherwise):
//   move X Y          the pointer to a point of the output
//   button CODE 1|0   a button (Linux's code) down or up
//   key CODE 1|0      a key (Linux's code) down or up

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

org_kde_kwin_fake_input *fakeInput = nullptr;

void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        fakeInput = static_cast<org_kde_kwin_fake_input *>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void globalRemove(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener { global, globalRemove };

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "marovine-fakeinput: no Wayland display\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::fprintf(stderr, "marovine-fakeinput: the compositor offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "Marovine tests", "input of the test");

    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        std::istringstream steps(buffer);
        std::string step;
        bool good = true;
        long a = 0;
        long b = 0;
        while (good && steps >> step) {
            good = bool(steps >> a >> b);
            if (!good) {
                break;
            } else if (step == "move") {
                org_kde_kwin_fake_input_pointer_motion_absolute(
                        fakeInput, wl_fixed_from_int(int(a)), wl_fixed_from_int(int(b)));
            } else if (step == "button") {
                org_kde_kwin_fake_input_button(fakeInput, uint32_t(a), uint32_t(b));
            } else if (step == "key") {
                org_kde_kwin_fake_input_keyboard_key(fakeInput, uint32_t(a), uint32_t(b));
            } else {
                good = false;
            }
        }
        // Taken once kwin has answered a round trip after them.
        good = good && wl_display_roundtrip(display) >= 0;
        std::printf(good ? "ok\n" : "error\n");
        std::fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
