/* A keyboard and a pointer for a headless Wayland compositor (sway under
 * WLR_BACKENDS=headless has no input devices, so its seat offers clients
 * neither, and a game would never see a click or a key). Made through the
 * compositor's virtual-device protocols, they stay while this program runs:
 * the pointer gives the seat its pointer, which `swaymsg seat - cursor ...`
 * then moves and clicks; keys are typed from standard input.
 *
 *   wl_input            (WAYLAND_DISPLAY names the compositor)
 *
 * Prints "ready" once both devices exist and the keymap is sent. Each line
 * read is "key <evdev code>" (1 Escape, 87 F11), pressed and released, then
 * "typed" printed; end of input ends the program.
 *
 * The two protocols are wlroots' own, not in the Wayland library: their
 * interfaces are declared here, the requests this program sends and the
 * rest in order so the opcodes are right.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

/* zwlr_virtual_pointer_v1: motion, motion_absolute, button, axis, frame,
 * axis_source, axis_stop, axis_discrete, destroy. */
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", NULL},   {"motion_absolute", "uuuuu", NULL},
    {"button", "uuu", NULL},   {"axis", "uuf", NULL},
    {"frame", "", NULL},       {"axis_source", "u", NULL},
    {"axis_stop", "uu", NULL}, {"axis_discrete", "uufi", NULL},
    {"destroy", "", NULL},
};
static const struct wl_interface pointer_interface = {"zwlr_virtual_pointer_v1", 1, 9,
                                                      pointer_requests,          0, NULL};

static const struct wl_interface* create_pointer_types[] = {&wl_seat_interface, &pointer_interface};
/* zwlr_virtual_pointer_manager_v1 at version 1: create_virtual_pointer, destroy. */
static const struct wl_message pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", create_pointer_types},
    {"destroy", "", NULL},
};
static const struct wl_interface pointer_manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, pointer_manager_requests, 0, NULL};

/* zwp_virtual_keyboard_v1: keymap, key, modifiers, destroy. */
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", NULL},
    {"key", "uuu", NULL},
    {"modifiers", "uuuu", NULL},
    {"destroy", "", NULL},
};
static const struct wl_interface keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                       keyboard_requests,         0, NULL};

static const struct wl_interface* create_keyboard_types[] = {&wl_seat_interface,
                                                             &keyboard_interface};
/* zwp_virtual_keyboard_manager_v1: create_virtual_keyboard. */
static const struct wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", create_keyboard_types},
};
static const struct wl_interface keyboard_manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, keyboard_manager_requests, 0, NULL};

enum { kKeymap = 0, kKey = 1 };

/* A US keyboard; the compositor compiles it from its own XKB files. */
static const char kKeymapText[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

static struct wl_seat* seat;
static struct wl_proxy* pointer_manager;
static struct wl_proxy* keyboard_manager;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, "wl_seat") == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, pointer_manager_interface.name) == 0)
        pointer_manager = wl_registry_bind(registry, name, &pointer_manager_interface, 1);
    else if (strcmp(interface, keyboard_manager_interface.name) == 0)
        keyboard_manager = wl_registry_bind(registry, name, &keyboard_manager_interface, 1);
}

static void GlobalRemoved(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {Global, GlobalRemoved};

static uint32_t NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wl_input: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !pointer_manager || !keyboard_manager) {
        fprintf(stderr, "wl_input: the compositor offers no seat or no virtual devices\n");
        return 1;
    }
    struct wl_proxy* pointer =
        wl_proxy_marshal_constructor(pointer_manager, 0, &pointer_interface, seat, NULL);
    struct wl_proxy* keyboard =
        wl_proxy_marshal_constructor(keyboard_manager, 0, &keyboard_interface, seat, NULL);
    (void)pointer;

    // The keymap goes to the compositor as a file it maps: an unnamed one of our own.
    FILE* keymap = tmpfile();
    if (!keymap || fwrite(kKeymapText, 1, sizeof kKeymapText, keymap) != sizeof kKeymapText ||
        fflush(keymap) != 0) {
        fprintf(stderr, "wl_input: cannot write the keymap\n");
        return 1;
    }
    const int fd = fileno(keymap);
    wl_proxy_marshal(keyboard, kKeymap, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                     (uint32_t)sizeof kKeymapText);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "wl_input: the compositor refused the devices\n");
        return 1;
    }
    fclose(keymap);
    printf("ready\n");
    fflush(stdout);

    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        unsigned code = 0;
        if (sscanf(line, "key %u", &code) != 1) {
            fprintf(stderr, "wl_input: not understood: %s", line);
            continue;
        }
        wl_proxy_marshal(keyboard, kKey, NowMs(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
        usleep(50 * 1000);  // a few of the game's frames see the key held
        wl_proxy_marshal(keyboard, kKey, NowMs(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "wl_input: the compositor went away\n");
            return 1;
        }
        printf("typed\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
