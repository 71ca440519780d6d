// The headless programs of a Windows build (tests) have no icon of their own. The core refers to
// the icon weakly, but a weak reference that nothing defines does not link into a Windows
// program, so an empty one (size 0, which the core leaves unshown) stands here.
#include <cstdint>

extern "C" const uint32_t kit_app_icon[1] = {0};
extern "C" const int kit_app_icon_size = 0;
