// Keyboard and focus events of the page, as the kit's virtual keys: keys by their place on the
// keyboard (KeyboardEvent.code, as SDL's scancodes), letters as the layout prints them.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <string>

#include "backend.h"
#include "web/web_backend.h"

namespace kit::detail {

namespace {

struct Named {
    const char* code;
    int key;
};

// Keys other than letters, the digit row and the function keys, by KeyboardEvent.code.
constexpr Named by_code[] = {
    {"Backspace", 8},
    {"Tab", 9},
    {"NumpadClear", 12},
    {"Enter", 13},
    {"NumpadEnter", 13},
    {"Pause", 19},
    {"CapsLock", 20},
    {"Escape", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"ArrowLeft", 37},
    {"ArrowUp", 38},
    {"ArrowRight", 39},
    {"ArrowDown", 40},
    {"Select", 41},
    {"PrintScreen", 44},
    {"Insert", 45},
    {"Delete", 46},
    {"Help", 47},
    {"MetaLeft", 91},
    {"OSLeft", 91},
    {"MetaRight", 92},
    {"OSRight", 92},
    {"ContextMenu", 93},
    {"Sleep", 95},
    {"NumpadMultiply", 106},
    {"NumpadAdd", 107},
    {"NumpadComma", 108},
    {"NumpadSubtract", 109},
    {"NumpadDecimal", 110},
    {"NumpadDivide", 111},
    {"NumLock", 144},
    {"ScrollLock", 145},
    {"ShiftLeft", 160},
    {"ShiftRight", 161},
    {"ControlLeft", 162},
    {"ControlRight", 163},
    {"AltLeft", 164},
    {"AltRight", 165},
    {"BrowserBack", 166},
    {"BrowserForward", 167},
    {"BrowserRefresh", 168},
    {"BrowserStop", 169},
    {"BrowserSearch", 170},
    {"BrowserFavorites", 171},
    {"BrowserHome", 172},
    {"AudioVolumeMute", 173},
    {"AudioVolumeDown", 174},
    {"AudioVolumeUp", 175},
    {"MediaTrackNext", 176},
    {"MediaTrackPrevious", 177},
    {"MediaStop", 178},
    {"MediaPlayPause", 179},
    {"LaunchMail", 180},
    {"MediaSelect", 181},
    {"Semicolon", 186},
    {"Equal", 187},
    {"Comma", 188},
    {"Minus", 189},
    {"Period", 190},
    {"Slash", 191},
    {"Backquote", 192},
    {"BracketLeft", 219},
    {"Backslash", 220},
    {"BracketRight", 221},
    {"Quote", 222},
    {"IntlBackslash", 226},
};

bool starts_with(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The number after prefix when the rest is all digits (1 to 2 of them), else -1.
int number_after(const std::string& text, const char* prefix) {
    size_t at = std::strlen(prefix);
    if (!starts_with(text, prefix) || text.size() <= at || text.size() > at + 2) return -1;
    int n = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// Keys the page itself would act on (scrolling, moving the focus, the browser's menu and full
// screen): kept from it while the game runs. Everything else (reload, the browser's own
// shortcuts) stays the browser's.
bool page_would_use(int key) {
    return key == 8 || key == 9 || key == 32 || (key >= 33 && key <= 40) || key == 121 ||
           key == 122 || key == 164 || key == 165;
}

// F11 (and Alt+Enter): the game's stage fills the screen, or leaves it. Browsers allow this only
// while a key or click is being handled, which is where it is called from.
// clang-format off
EM_JS(void, kit_web_toggle_fullscreen, (), {
    const stage = Module.canvas && (Module.canvas.closest('.stage') || Module.canvas);
    if (!stage || !document.fullscreenEnabled) return;
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
    } else {
        stage.requestFullscreen().catch(e => console.warn('no full screen: ' + e.message));
    }
});
// The page's touch controls (kit-web.js) press and release keys through Module.kitTouchKey, and a
// finger lifted anywhere is a gesture that lets the sound start (a touch's start is not one).
EM_JS(void, kit_web_listen_for_touch, (), {
    const live = () => Module.kitExitCode === undefined;  // no calls once the program has ended
    Module.kitTouchKey = (key, down) => { if (live()) _kit_web_touch_key(key, down ? 1 : 0); };
    const lifted = () => { if (live()) _kit_web_touch_lifted(); };
    window.addEventListener('pointerup', lifted, true);
    window.addEventListener('touchend', lifted, true);
});
// clang-format on

bool away = false;  // see web_page_away

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* /*user*/) {
    away = false;  // a key the page is told of means the page has the focus
    int key = web_virtual_key(event->code, event->key, event->keyCode, event->location);
    if (key <= 0 || key > 255) return EM_FALSE;
    bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (down) web_sound_gesture();
    if (down && event->repeat) return page_would_use(key);
    WindowKey command = key_event(key, down);
    if (command == WindowKey::Fullscreen) kit_web_toggle_fullscreen();
    run_comfort_key(command);
    // NextSize (F10) has nothing to do here: the page already shows the largest whole size.
    return page_would_use(key);
}

EM_BOOL on_blur(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*user*/) {
    away = true;
    keys_focus_changed();
    return EM_FALSE;
}

// Keys are cleared as the focus or the page comes back, not when the held game next looks, so a
// key pressed in between counts.
EM_BOOL on_focus(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* /*user*/) {
    away = false;
    keys_focus_changed();
    return EM_FALSE;
}

EM_BOOL on_visibility(int /*type*/, const EmscriptenVisibilityChangeEvent* /*event*/,
                      void* /*user*/) {
    keys_focus_changed();
    return EM_FALSE;
}

}  // namespace

// A touch control's or a page button's key, pressed or released: the same key event as the
// keyboard's.
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_touch_key(int key, int down) {
    away = false;
    if (key <= 0 || key >= 256) return;
    WindowKey command = key_event(key, down != 0);
    if (command == WindowKey::Fullscreen) kit_web_toggle_fullscreen();
    run_comfort_key(command);
}

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_touch_lifted() {
    away = false;
    web_sound_gesture();
}

int web_virtual_key(const std::string& code, const std::string& key, unsigned long key_code,
                    unsigned long location) {
    // Letters as the layout prints them, like SDL's key symbols; other layouts' letter keys by
    // their place.
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
        return key[0] & ~0x20;
    if (code.size() == 4 && starts_with(code, "Key") && code[3] >= 'A' && code[3] <= 'Z')
        return code[3];
    // The digit row gives 48..57 whatever the layout prints on it.
    if (code.size() == 6 && starts_with(code, "Digit") && code[5] >= '0' && code[5] <= '9')
        return code[5];
    if (int n = number_after(code, "Numpad"); n >= 0 && n <= 9) return 96 + n;
    if (int n = number_after(code, "F"); n >= 1 && n <= 24) return 111 + n;
    for (const Named& named : by_code)
        if (code == named.code) return named.key;
    if (!code.empty() && code != "Unidentified") return 0;
    // Browsers that give no code: the legacy key number, with the side of Shift, Ctrl and Alt
    // from the key's location (2: right).
    if (key_code >= 16 && key_code <= 18) return 160 + int(key_code - 16) * 2 + (location == 2);
    return key_code < 256 ? int(key_code) : 0;
}

bool web_page_away() {
    return away;
}

void web_listen_for_keys() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, on_key);
    emscripten_set_blur_callback(window, nullptr, EM_TRUE, on_blur);
    emscripten_set_focus_callback(window, nullptr, EM_TRUE, on_focus);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on_visibility);
    kit_web_listen_for_touch();
}

}  // namespace kit::detail
