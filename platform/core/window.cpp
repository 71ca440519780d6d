// The window and the frame, in terms of the backend's calls.
#include "kit/window.h"

#include "backend.h"
#include "core/internal.h"
#include "core/replay.h"
#include "kit/app.h"
#include "kit/draw.h"

// The program's icon, size x size pixels 0xAARRGGBB, where its build rendered one into the
// program (tools/icons: add_app_icon); both are absent (null) otherwise, or on Windows an empty
// icon of size 0 in a headless program (headless/no_icon_windows.cpp).
extern "C" [[gnu::weak]] const uint32_t kit_app_icon[];
extern "C" [[gnu::weak]] const int kit_app_icon_size;

namespace kit {

namespace {

int width = 0, height = 0;
bool close_request = false;
std::string title;
bool title_set = false;

}  // namespace

void set_app_title(const std::string& new_title) {
    title = new_title;
    title_set = true;
    backend::set_window_title(title);
}

const std::string& app_title() {
    if (!title_set) {
        title = backend::program_name();
        title_set = true;
    }
    return title;
}

bool open_graphics(int w, int h, int /*depth*/, int /*hz*/, int /*flags*/) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    // Without a window the game would run unseen (or, unpaced, spin): it ends here instead.
    std::string why = backend::open_window(w, h, app_title());
    if (!why.empty()) stop_with_message(app_title() + ": no window could be opened: " + why);
    if (kit_app_icon && &kit_app_icon_size && kit_app_icon_size > 0)
        backend::set_window_icon(kit_app_icon, kit_app_icon_size);
    width = w;
    height = h;
    detail::allocate_back_buffer(w, h);
    return true;
}

void present() {
    if (detail::replay_frame())
        backend::present_frame(detail::frame_with_note(back_buffer(), width, height), width,
                               height);
    detail::end_if_requested();
}

bool close_requested() {
    backend::read_events();
    return close_request;
}

int graphics_width() {
    return width;
}
int graphics_height() {
    return height;
}

namespace detail {

void request_close() {
    close_request = true;
    // A player who closes the window means to quit: the program ends as a kill ends it, through
    // the normal end, so what the game keeps is saved.
    request_end(0);
}

void present_waiting_note() {
    if (width > 0 && height > 0)
        backend::present_frame(frame_with_note(back_buffer(), width, height), width, height);
    else
        backend::wait_for_events();
}

void reset_window() {
    width = height = 0;
    close_request = false;
    title.clear();
    title_set = false;
}

}  // namespace detail

}  // namespace kit
